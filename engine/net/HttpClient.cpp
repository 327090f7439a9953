#include "engine/net/HttpClient.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/net/CurlTransport.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {

HttpClient* g_client = nullptr;

// The one failure form, and the status and body rules every transport's answer goes through.
void judge(HttpResponse& r) {
    if (r.succeeded) {
        if (r.statusCode < 200 || r.statusCode > 299) {
            r.succeeded = false;
            r.error = "HTTP status " + std::to_string(r.statusCode);
        } else if (r.body.empty()) {
            r.succeeded = false;
            r.error = "empty answer";
        }
    } else if (r.error.empty()) {
        r.error = "request failed";
    }
    if (!r.succeeded) r.body.clear();
}

}  // namespace

// What the workers, the delivery runs and the client share. Workers only touch the part under
// the mutex; the rest belongs to the main loop.
struct HttpClient::Shared {
    std::mutex mutex;
    std::vector<std::pair<uint64_t, HttpResponse>> answered;
    std::size_t running = 0;
    bool closed = false;

    struct Pending {
        HttpRequest::Callback callback;
        HttpRequest::CancelFlag cancelled;
    };
    // Call-backs stay here, on the main loop, so that whatever they hold is let go there too.
    std::unordered_map<uint64_t, Pending> pending;
    bool pumpPosted = false;
};

struct HttpClient::Worker {
    std::thread thread;
    std::atomic<bool> done{false};
};

// One delivery run in the director's queue. If the director goes away with the run still
// queued, the main loop those call-backs belonged to is over: they are dropped, not carried
// into the next director's frames.
struct HttpClient::PumpTicket {
    std::weak_ptr<Shared> shared;
    bool ran = false;

    explicit PumpTicket(std::weak_ptr<Shared> s) : shared(std::move(s)) {}
    ~PumpTicket() {
        if (ran) return;
        if (auto s = shared.lock()) {
            s->pumpPosted = false;
            s->pending.clear();
        }
    }
    void run() {
        ran = true;
        if (auto s = shared.lock()) HttpClient::pump(s);
    }
};

HttpClient* HttpClient::getInstance() {
    if (!g_client) g_client = new HttpClient(std::make_unique<CurlTransport>());
    return g_client;
}

HttpClient* HttpClient::createInstance(std::unique_ptr<HttpTransport> transport) {
    destroyInstance();
    g_client = new HttpClient(std::move(transport));
    return g_client;
}

void HttpClient::destroyInstance() {
    // Unreachable first, so a call-back dropped during the teardown cannot reach the old one.
    HttpClient* client = std::exchange(g_client, nullptr);
    delete client;
}

HttpClient::HttpClient(std::unique_ptr<HttpTransport> transport)
    : transport_(std::move(transport)), shared_(std::make_shared<Shared>()) {}

HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->closed = true;
        shared_->answered.clear();
    }
    shared_->pending.clear();
    transport_->abortAll();
    for (auto& w : workers_) {
        if (w.thread.joinable()) w.thread.join();
    }
}

void HttpClient::send(HttpRequest request) {
    reapWorkers();
    const uint64_t id = nextId_++;
    if (request.callback) {
        shared_->pending.emplace(
            id, Shared::Pending{std::move(request.callback), std::move(request.cancelled)});
    }
    request.callback = nullptr;
    request.cancelled.reset();

    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        ++shared_->running;
    }
    const std::string tag = request.tag;
    Worker& worker = workers_.emplace_back();
    try {
        worker.thread =
            std::thread([shared = shared_, transport = transport_.get(),
                         request = std::move(request), limits = limits_, id, done = &worker.done] {
                HttpResponse r;
                try {
                    r = transport->perform(request, limits);
                } catch (...) {
                    r = HttpResponse();
                    r.error = "transport failure";
                }
                r.tag = request.tag;
                judge(r);
                {
                    std::lock_guard<std::mutex> lock(shared->mutex);
                    if (!shared->closed) shared->answered.emplace_back(id, std::move(r));
                    --shared->running;
                }
                done->store(true);
            });
    } catch (const std::system_error&) {
        workers_.pop_back();
        HttpResponse r;
        r.error = "no thread for the request";
        r.tag = tag;
        std::lock_guard<std::mutex> lock(shared_->mutex);
        --shared_->running;
        shared_->answered.emplace_back(id, std::move(r));
    }
    if (!shared_->pumpPosted) {
        Director::getInstance();  // answers need a main loop to arrive on
        postPump(shared_);
    }
}

void HttpClient::cancelAll() {
    shared_->pending.clear();
}

void HttpClient::setTimeoutForConnect(int seconds) {
    limits_.connectSeconds = std::max(1, seconds);
}
void HttpClient::setTimeoutForRead(int seconds) {
    limits_.readSeconds = std::max(1, seconds);
}
void HttpClient::setTimeoutForTotal(int seconds) {
    limits_.totalSeconds = std::max(1, seconds);
}

std::size_t HttpClient::getRunningCount() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->running;
}

void HttpClient::reapWorkers() {
    workers_.remove_if([](Worker& w) {
        if (!w.done.load()) return false;
        w.thread.join();  // the worker has done its last write; this only waits for its exit
        return true;
    });
}

void HttpClient::postPump(const std::shared_ptr<Shared>& shared) {
    Director* director = Director::current();
    if (shared->pumpPosted || !director) return;
    shared->pumpPosted = true;
    auto ticket = std::make_shared<PumpTicket>(shared);
    director->performInMainThread([ticket] { ticket->run(); });
}

void HttpClient::pump(const std::shared_ptr<Shared>& s) {
    s->pumpPosted = false;
    std::vector<std::pair<uint64_t, HttpResponse>> answered;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        answered.swap(s->answered);
    }
    for (auto& [id, response] : answered) {
        // A call-back may cancel others, send more or even destroy the client.
        if (s->closed) return;
        auto it = s->pending.find(id);
        if (it == s->pending.end()) continue;
        Shared::Pending p = std::move(it->second);
        s->pending.erase(it);
        if (p.cancelled && p.cancelled->load()) continue;
        p.callback(response);
    }
    if (s->closed) return;
    if (g_client && g_client->shared_ == s) g_client->reapWorkers();
    bool owed = false;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        owed = s->running > 0 || !s->answered.empty();
    }
    if (owed) postPump(s);
}

}  // namespace engine
