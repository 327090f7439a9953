#pragma once
// HttpRequestScope: the requests of one owner, whose call-backs end when the owner does.
//
// Keep one as a member of a screen or dialog and send through it; its destruction cancels the
// call-back of everything sent through it, so a screen torn down before its answer arrived
// runs nothing. Main loop only, like the client.

#include <atomic>
#include <memory>

#include "engine/net/HttpRequest.h"

namespace engine {

class HttpRequestScope {
public:
    HttpRequestScope();
    ~HttpRequestScope();
    HttpRequestScope(const HttpRequestScope&) = delete;
    HttpRequestScope& operator=(const HttpRequestScope&) = delete;

    // HttpClient::send, with the request tied to this scope.
    void send(HttpRequest request);
    // Drops the call-backs of what was sent so far; later sends through the scope answer again.
    void cancel();
    // For requests built elsewhere: put this into HttpRequest::cancelled.
    HttpRequest::CancelFlag flag() const { return flag_; }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

}  // namespace engine
