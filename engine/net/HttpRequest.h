#pragma once
// HttpRequest: one exchange for the HTTP client to carry out, and where its answer goes.
//
// A plain value: fill it in, hand it to HttpClient::send (or an HttpRequestScope) and forget
// it. The call-back always runs on the main loop, exactly once, unless the request was
// cancelled first; it is never copied to a worker thread, so it may hold handles to nodes.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class HttpResponse;

class HttpRequest {
public:
    enum class Method { Get, Post };
    using Callback = std::function<void(const HttpResponse&)>;
    // Set to true on the main loop when the owner of the request is gone; the call-back is
    // then dropped. Null means nobody can cancel the request but HttpClient::cancelAll.
    using CancelFlag = std::shared_ptr<const std::atomic<bool>>;

    Method method = Method::Get;
    std::string url;
    // Sent as is for a POST ("data=..."), as application/x-www-form-urlencoded; ignored for GET.
    std::string body;
    // Whole header lines ("Name: value"); a line holding CR or LF fails the request unsent.
    std::vector<std::string> headers;
    // Handed back in the answer, for call-backs shared by several requests.
    std::string tag;
    // May be empty: the request is then sent and its answer thrown away.
    Callback callback;
    CancelFlag cancelled;
};

}  // namespace engine
