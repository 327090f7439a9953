#pragma once
// CurlTransport: the HTTP transport of the desktop backend, on libcurl.
//
// Each exchange gets its own easy handle inside its own multi handle, so that abortAll() can
// wake a transfer that is waiting on a quiet socket instead of letting it sit out a time-out.
// Only http and https are spoken, also after a redirect, and a request that starts on https
// stays on https through every redirect; certificates and host names are checked; the answer
// body is capped while it arrives.

#include <mutex>
#include <set>
#include <string>

#include "engine/net/HttpTransport.h"

namespace engine {

class CurlTransport : public HttpTransport {
public:
    // Must be made on the main thread before any worker runs: it sets libcurl up.
    CurlTransport();
    // Trusts only the certificates in trustedRootsPem, not the system's: for a test's own https
    // server, whose certificate nobody else would vouch for.
    explicit CurlTransport(std::string trustedRootsPem);
    ~CurlTransport() override;

    HttpResponse perform(const HttpRequest& request, const HttpLimits& limits) override;
    void abortAll() override;

private:
    const std::string trustedRootsPem_;
    std::mutex mutex_;
    bool aborted_ = false;
    // The multi handles of the exchanges now running (opaque CURLM*).
    std::set<void*> running_;
};

}  // namespace engine
