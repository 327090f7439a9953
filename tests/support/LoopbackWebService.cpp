/*
 * Answers GET and POST requests on a server thread from a table of handlers keyed by path, and
 * logs each request before answering it. The test's thread and the server's threads share the
 * handlers, the log and the stop flag under one mutex, and one condition variable announces both
 * new requests and the shutdown.
 */
#include "tests/support/LoopbackWebService.h"

#include <gtest/gtest.h>
#include <httplib.h>

namespace testsupport {

LoopbackWebService::LoopbackWebService() : server_(std::make_unique<httplib::Server>()) {
    auto serve = [this](const httplib::Request& in, httplib::Response& out) {
        Request seen;
        seen.method = in.method;
        seen.path = in.path;
        // "/a?x=1" is logged as path "/a" and query "x=1"; the query is cut from the raw target
        // and not decoded.
        const auto q = in.target.find('?');
        if (q != std::string::npos) seen.query = in.target.substr(q + 1);
        seen.body = in.body;

        // Copied under the lock but called after it is released: a handler may then call handle()
        // or requests() itself, which would deadlock if the mutex were still held.
        Handler handler;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(seen);
            auto it = handlers_.find(seen.path);
            if (it != handlers_.end()) handler = it->second;
        }
        changed_.notify_all();
        if (!handler) {
            out.status = 404;
            return;
        }
        const Reply r = handler(seen);
        if (r.delaySeconds > 0) {
            // The wait gives up the mutex, and its predicate looks only at stopping_, so the
            // notice of another request does not shorten the delay.
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait_for(lock, std::chrono::duration<double>(r.delaySeconds),
                              [this] { return stopping_; });
        }
        out.status = r.status;
        for (const auto& [name, value] : r.headers) out.set_header(name, value);
        out.set_content(r.body, r.contentType.c_str());
    };
    server_->Get(".*", serve);
    server_->Post(".*", serve);
    server_->set_keep_alive_max_count(1);

    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        ADD_FAILURE() << "loopback web service: no free port on 127.0.0.1";
        return;
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // The socket already listens; this only waits for the accept loop to be up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

LoopbackWebService::~LoopbackWebService() {
    {
        // Set under the lock, so a delayed answer cannot check the flag, miss the notice and sleep
        // its full delay.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

void LoopbackWebService::handle(const std::string& path, Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handlers_[path] = std::move(handler);
}

void LoopbackWebService::reply(const std::string& path, Reply reply) {
    handle(path, [reply](const Request&) { return reply; });
}

std::string LoopbackWebService::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<LoopbackWebService::Request> LoopbackWebService::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

// Counts the requests since construction, those answered 404 included, so it returns at once when
// enough are already logged.
bool LoopbackWebService::waitForRequests(std::size_t count,
                                         std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

}  // namespace testsupport
