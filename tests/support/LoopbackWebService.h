#pragma once
// LoopbackWebService: a real HTTP server on 127.0.0.1, inside the test process.
//
// It listens on a free port from construction to destruction. A test says what each path
// answers (status, body, extra headers, an optional delay before the answer) and reads back
// every request the server received, in arrival order. Paths without a handler answer 404.
// Delayed answers wake up early when the service is destroyed, so tear-down never waits.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace testsupport {

class LoopbackWebService {
public:
    struct Request {
        std::string method;
        std::string path;   // without the query
        std::string query;  // the raw text after "?", empty when none
        std::string body;
    };
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        std::vector<std::pair<std::string, std::string>> headers;
        double delaySeconds = 0.0;
    };
    // Runs on a server thread.
    using Handler = std::function<Reply(const Request&)>;

    LoopbackWebService();
    ~LoopbackWebService();
    LoopbackWebService(const LoopbackWebService&) = delete;
    LoopbackWebService& operator=(const LoopbackWebService&) = delete;

    // Answers `path` (exact, query excluded) for any method.
    void handle(const std::string& path, Handler handler);
    // The same answer every time.
    void reply(const std::string& path, Reply reply);

    int port() const { return port_; }
    // "http://127.0.0.1:PORT" + path (path may carry a query).
    std::string url(const std::string& path) const;

    std::vector<Request> requests() const;
    // Waits until `count` requests have arrived (true) or `timeout` passed (false).
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = -1;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::map<std::string, Handler> handlers_;
    std::vector<Request> requests_;
};

}  // namespace testsupport
