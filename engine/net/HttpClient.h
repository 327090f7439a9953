#pragma once
// HttpClient: the engine's one HTTP client; requests go out at once, answers come back on the
// main loop.
//
// send() starts each request on a worker thread of its own (nothing is queued behind a slow
// answer) and returns. The answer is handed to the main loop through the director's queue and
// the request's call-back runs at the start of a frame, never on a worker and never while no
// frames run. Time-outs and the size cap apply to requests sent after they change.
//
// Ending call-backs with their owner: a screen keeps an HttpRequestScope member and sends
// through it. When the screen dies the scope dies, and nothing of the screen runs later, even
// if its answer is already waiting for the next frame. Cancelling drops call-backs only; the
// request itself still completes, so an upload sent just before leaving a screen still lands.
//
// Workers never touch the director: they leave answers with the client, and one delivery run
// that the client keeps in the director's queue while answers are owed hands them out. If
// that director ends first, its owed call-backs are dropped rather than run in the next one.
//
// All calls belong to the main loop. destroyInstance() aborts the transfers, joins the workers
// and drops every pending call-back; nothing of the old client runs after it.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <thread>

#include "engine/net/HttpLimits.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/net/HttpTransport.h"

namespace engine {

class HttpClient {
public:
    // Created on first use with the libcurl transport.
    static HttpClient* getInstance();
    // Replaces the running client (destroying it first) with one on `transport`.
    static HttpClient* createInstance(std::unique_ptr<HttpTransport> transport);
    static void destroyInstance();

    // Starts the request now. A call-back runs at most once, on the main loop; a request that
    // fails before it leaves (bad header, no worker thread) also answers there, as a failure.
    void send(HttpRequest request);

    // Drops the call-back of every request sent so far, answered or not; sending again works.
    void cancelAll();

    // Whole seconds, 1 or more; defaults 10 and 10. A time-out ends the request as a failure.
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const { return limits_.connectSeconds; }
    // The longest quiet spell while waiting for the answer or between its bytes.
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead() const { return limits_.readSeconds; }
    // The whole exchange; default 60.
    void setTimeoutForTotal(int seconds);
    int getTimeoutForTotal() const { return limits_.totalSeconds; }
    // Bytes of answer body; default 4 MiB. A longer answer fails.
    void setMaxBodySize(std::size_t bytes) { limits_.maxBodyBytes = bytes; }
    std::size_t getMaxBodySize() const { return limits_.maxBodyBytes; }

    // Requests whose transfer has not finished yet (answered ones waiting for a frame are not
    // counted).
    std::size_t getRunningCount() const;

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    struct Shared;
    struct Worker;
    struct PumpTicket;

    explicit HttpClient(std::unique_ptr<HttpTransport> transport);
    ~HttpClient();

    void reapWorkers();
    // Keeps one delivery run in the director's queue while answers are owed.
    static void postPump(const std::shared_ptr<Shared>& shared);
    static void pump(const std::shared_ptr<Shared>& shared);

    std::unique_ptr<HttpTransport> transport_;
    std::shared_ptr<Shared> shared_;
    std::list<Worker> workers_;
    HttpLimits limits_;
    uint64_t nextId_ = 1;
};

}  // namespace engine
