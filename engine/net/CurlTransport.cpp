/*
 * Performs one blocking HTTP request per call on libcurl, with limits on time and body size. Each
 * perform builds its own easy and multi handle, so calls on different threads share just the
 * mutex, the abort flag and the set of running handles. The transfer is driven through a multi
 * handle because its poll can be woken from another thread, which is how abortAll cuts a wait
 * short. Failures come back as an error text in the response.
 */
#include "engine/net/CurlTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>
#include <utility>

namespace engine {

namespace {

// Collects the body for writeBody; overCap lets perform tell an oversized answer from other write
// errors.
struct Sink {
    std::string body;
    std::size_t cap = 0;
    bool overCap = false;
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    // The room left is computed without adding, so nothing can overflow, and the inner min keeps
    // the subtraction from going below zero. With a cap of 100 and 90 bytes held, a chunk of 10
    // fits and one of 11 is refused whole.
    if (n > sink->cap - std::min(sink->cap, sink->body.size())) {
        sink->overCap = true;
        return 0;  // anything short of n makes libcurl stop with CURLE_WRITE_ERROR
    }
    sink->body.append(data, n);
    return n;
}

bool hasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

// A request that starts on TLS may be sent on over TLS only: libcurl applies the set to every
// hop, so a later hop cannot step down either. Only an address that plainly says http (in any
// case, as libcurl reads schemes) may be redirected to both.
const char* redirectProtocolsFor(const std::string& url) {
    static constexpr std::string_view kPlain = "http://";
    const bool plain =
        url.size() >= kPlain.size() &&
        std::equal(kPlain.begin(), kPlain.end(), url.begin(), [](char want, char have) {
            return want == std::tolower(static_cast<unsigned char>(have));
        });
    return plain ? "http,https" : "https";
}

HttpResponse failure(std::string error) {
    HttpResponse r;
    r.error = std::move(error);
    return r;
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
    void operator()(CURLM* h) const { curl_multi_cleanup(h); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

CurlTransport::CurlTransport() : CurlTransport(std::string()) {}

CurlTransport::CurlTransport(std::string trustedRootsPem)
    : trustedRootsPem_(std::move(trustedRootsPem)) {
    // Not thread-safe in this libcurl, hence here and not lazily on a worker.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

CurlTransport::~CurlTransport() = default;

void CurlTransport::abortAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The flag is not reset here, so later perform calls on this object fail with "aborted" too.
    aborted_ = true;
    // Waking under the lock keeps each handle alive: perform must take the same lock to remove its
    // handle before freeing it.
    for (void* multi : running_) curl_multi_wakeup(static_cast<CURLM*>(multi));
}

HttpResponse CurlTransport::perform(const HttpRequest& request, const HttpLimits& limits) {
    if (request.url.empty() || hasLineBreak(request.url)) return failure("bad address");
    for (const auto& h : request.headers) {
        // A line break inside a header would split it into further header lines in the request.
        if (hasLineBreak(h)) return failure("bad header line");
    }

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) return failure("cannot start a transfer");

    Sink sink;
    sink.cap = limits.maxBodyBytes;
    char errorText[CURL_ERROR_SIZE] = {};

    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, redirectProtocolsFor(request.url));
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without roots of its own the transport leaves libcurl's default certificate store in place.
    if (!trustedRootsPem_.empty()) {
        curl_blob roots{const_cast<char*>(trustedRootsPem_.data()), trustedRootsPem_.size(),
                        CURL_BLOB_COPY};
        curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &roots);
    }
    // Keeps libcurl from using signals for time-outs, which is needed when transfers run on
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(std::max(1, limits.connectSeconds)));
    // At least 1, because libcurl reads 0 as no time limit at all.
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(std::max(1, limits.totalSeconds)));
    // The read time-out: less than one byte a second for that long ends the transfer.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max(1, limits.readSeconds)));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "tarnwick");

    curl_slist* list = nullptr;
    for (const auto& line : request.headers) list = curl_slist_append(list, line.c_str());
    if (request.method == HttpRequest::Method::Post) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // libcurl keeps this pointer and does not copy the body, so the request must stay
        // unchanged until the transfer is over. The explicit size lets the body contain zero
        // bytes.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        // Our server answers at once; waiting for a 100 first only costs a round trip.
        list = curl_slist_append(list, "Expect:");
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }
    std::unique_ptr<curl_slist, ListDeleter> headerList(list);
    if (list) curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);

    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Test and insertion share one lock: an abort either is seen here or finds this handle in
        // the set and wakes it.
        if (aborted_) return failure("aborted");
        running_.insert(multi.get());
    }
    curl_multi_add_handle(multi.get(), h);

    bool aborted = false;
    int stillRunning = 1;
    while (stillRunning) {
        if (curl_multi_perform(multi.get(), &stillRunning) != CURLM_OK) break;
        if (!stillRunning) break;
        // Waits up to a second for network activity; a wakeup ends the wait early and the flag is
        // then read under the lock.
        curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
        std::lock_guard<std::mutex> lock(mutex_);
        if (aborted_) {
            aborted = true;
            break;
        }
    }

    // Stands as the result if the loop ends before libcurl reports the transfer as done.
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
        if (msg->msg == CURLMSG_DONE) result = msg->data.result;
    }
    curl_multi_remove_handle(multi.get(), h);
    {
        // Out of the set before the handle dies, so abortAll never wakes a freed handle.
        std::lock_guard<std::mutex> lock(mutex_);
        running_.erase(multi.get());
    }

    HttpResponse r;
    long status = 0;
    // Read for failed transfers as well; the status stays 0 when no response arrived.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    r.statusCode = status;
    if (aborted) {
        r.error = "aborted";
    } else if (sink.overCap) {
        r.error = "answer larger than the limit";
    } else if (result != CURLE_OK) {
        r.error = errorText[0] ? errorText : curl_easy_strerror(result);
    } else {
        // Success means the transfer completed, whatever the status: a 404 arrives here with its
        // body, so callers must look at statusCode.
        r.succeeded = true;
        r.body = std::move(sink.body);
    }
    return r;
}

}  // namespace engine
