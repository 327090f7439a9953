#pragma once
// PackageFetch: the package updater's own GET on libcurl, run on the updater's worker.
//
// The engine's HTTP client hands back whole bodies only; the updater wants the package's
// progress on the way and its bytes on disk rather than in memory, so it fetches through this.
// The protections are the client's: http and https only (an https start never follows a
// redirect to plain http), certificates checked, a connect, a stall and a total time-out, and
// the body capped while it arrives, whatever the server declares.
//
// One fetch object serves one update: get() runs on one worker thread at a time, abort() may
// come from any thread and wakes a transfer that waits on a quiet socket.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace engine {

class PackageFetch {
public:
    enum class Result {
        kOk,           // a whole 2xx answer arrived
        kFailed,       // no answer, a time-out, a non-2xx status or a refused address
        kTooBig,       // the body (or its declared length) passed the cap
        kWriteFailed,  // the sink refused the bytes
        kAborted,      // abort() was called
    };
    struct Options {
        int connectSeconds = 10;
        // Less than one byte a second for this long ends the transfer.
        int stallSeconds = 15;
        int totalSeconds = 60;
        std::size_t maxBytes = 0;
    };
    // Takes the body's bytes as they come; false stops the transfer (kWriteFailed).
    using Sink = std::function<bool(const char* data, std::size_t size)>;
    // Bytes so far and the declared total (0 when the server declared none).
    using Progress = std::function<void(uint64_t received, uint64_t total)>;

    // Main thread: sets libcurl up on first use.
    PackageFetch();
    PackageFetch(const PackageFetch&) = delete;
    PackageFetch& operator=(const PackageFetch&) = delete;

    Result get(const std::string& url, const Options& options, const Sink& sink,
               const Progress& progress);
    // The running get() returns soon with kAborted; later ones return it at once.
    void abort();

private:
    std::mutex mutex_;
    bool aborted_ = false;
    // The multi handle of the running transfer (opaque CURLM*), for abort() to wake.
    void* running_ = nullptr;
};

}  // namespace engine
