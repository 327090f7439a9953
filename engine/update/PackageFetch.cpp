/*
 * Runs one HTTP GET on the calling thread and hands the body to a sink piece by piece. get()
 * points libcurl's write and progress callbacks at a Transfer on its stack, then drives the
 * transfer until it ends or an abort is seen. A callback can only tell libcurl to stop, so it
 * leaves the reason in the Transfer for get() to turn into a Result. The mutex guards aborted_ and
 * running_, which get() and abort() share.
 */
#include "engine/update/PackageFetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace engine {

namespace {

struct Transfer {
    const PackageFetch::Sink* sink = nullptr;
    const PackageFetch::Progress* progress = nullptr;
    std::size_t cap = 0;
    std::size_t received = 0;
    bool tooBig = false;
    bool writeFailed = false;
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Comparing with the room left avoids overflow in received + n. With a cap of 100 and 90
    // received, 10 more bytes pass and 11 are refused; a cap of 0 refuses any body byte.
    if (n > t->cap - std::min(t->cap, t->received)) {
        t->tooBig = true;
        return 0;  // anything short of n stops libcurl with CURLE_WRITE_ERROR
    }
    if (!(*t->sink)(data, n)) {
        t->writeFailed = true;
        return 0;
    }
    t->received += n;
    return n;
}

int onProgress(void* user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t,
               curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // A declared length over the cap is refused before its bytes are fetched.
    if (downloadTotal > 0 && static_cast<uint64_t>(downloadTotal) > t->cap) {
        t->tooBig = true;
        return 1;
    }
    if (*t->progress) {
        (*t->progress)(static_cast<uint64_t>(std::max<curl_off_t>(0, downloaded)),
                       static_cast<uint64_t>(std::max<curl_off_t>(0, downloadTotal)));
    }
    return 0;
}

bool startsWithHttps(const std::string& url) {
    static const std::string kHttps = "https://";
    if (url.size() < kHttps.size()) return false;
    return std::equal(kHttps.begin(), kHttps.end(), url.begin(),
                      [](char a, char b) { return a == (b | 0x20); });
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
    void operator()(CURLM* h) const { curl_multi_cleanup(h); }
};

}  // namespace

PackageFetch::PackageFetch() {
    // Not thread-safe in this libcurl, hence on the main thread and not on the worker.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

void PackageFetch::abort() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Nothing resets this flag, so an aborted object cannot fetch again.
    aborted_ = true;
    if (running_) curl_multi_wakeup(static_cast<CURLM*>(running_));
}

PackageFetch::Result PackageFetch::get(const std::string& url, const Options& options,
                                       const Sink& sink, const Progress& progress) {
    if (url.empty() || url.find_first_of("\r\n") != std::string::npos) return Result::kFailed;
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) return Result::kFailed;

    Transfer t;
    t.sink = &sink;
    t.progress = &progress;
    t.cap = options.maxBytes;

    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // An https start stays on https through every redirect.
    const char* protocols = startsWithHttps(url) ? "https" : "http,https";
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    // An error page is not the package: it fails before its body reaches the sink.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    // At least 1 second for each time-out, since libcurl reads 0 as its default connect time-out
    // or as no total limit.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(std::max(1, options.connectSeconds)));
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(std::max(1, options.totalSeconds)));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(std::max(1, options.stallSeconds)));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "tarnwick");

    {
        // Checking and publishing under one lock leaves no gap: an earlier abort() is seen here, a
        // later one finds the handle to wake.
        std::lock_guard<std::mutex> lock(mutex_);
        if (aborted_) return Result::kAborted;
        running_ = multi.get();
    }
    curl_multi_add_handle(multi.get(), h);

    bool aborted = false;
    int stillRunning = 1;
    while (stillRunning) {
        if (curl_multi_perform(multi.get(), &stillRunning) != CURLM_OK) break;
        // A transfer that has just ended leaves before aborted_ is read, so its own result stands.
        if (!stillRunning) break;
        // Sleeps up to a second unless a socket stirs or abort() wakes it; a wake-up sent before
        // the poll makes it return at once.
        curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
        std::lock_guard<std::mutex> lock(mutex_);
        if (aborted_) {
            aborted = true;
            break;
        }
    }

    // Stays in place when the loop broke off with no completion message, which then counts as a
    // failure.
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
        if (msg->msg == CURLMSG_DONE) result = msg->data.result;
    }
    curl_multi_remove_handle(multi.get(), h);
    {
        // Cleared before the handle dies, so abort() never wakes a freed handle.
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = nullptr;
    }

    if (aborted) return Result::kAborted;
    // The flags come before the CURLcode, which shows only that a callback stopped the transfer.
    if (t.tooBig) return Result::kTooBig;
    if (t.writeFailed) return Result::kWriteFailed;
    if (result != CURLE_OK) return Result::kFailed;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // CURLOPT_FAILONERROR covers 400 and up; a 3xx that is not followed, such as 304, ends as
    // CURLE_OK and is refused here.
    return status >= 200 && status <= 299 ? Result::kOk : Result::kFailed;
}

}  // namespace engine
