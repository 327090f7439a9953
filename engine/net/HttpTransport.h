#pragma once
// HttpTransport: the backend that moves bytes for the HTTP client.
//
// The client runs perform() on its worker threads, one call per request, several at a time.
// The real backend is CurlTransport; tests may hand the client another one.

#include "engine/net/HttpLimits.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"

namespace engine {

class HttpTransport {
public:
    virtual ~HttpTransport() = default;

    // Blocks until the exchange is over and never throws. Sets `succeeded` when a whole answer
    // arrived within `limits`, whatever its status; the client judges status and body. The
    // request's call-back is already taken out: a transport never sees it.
    virtual HttpResponse perform(const HttpRequest& request, const HttpLimits& limits) = 0;

    // Thread-safe: every running perform() returns soon with a failure, and later ones fail at
    // once. Used when the client shuts down.
    virtual void abortAll() = 0;
};

}  // namespace engine
