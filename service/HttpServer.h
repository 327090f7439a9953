#pragma once
// HttpServer: carries GameService's requests and answers over HTTP (cpp-httplib, a pool of
// worker threads), with the body size cap and the time-outs a public port needs.
//
// listen() binds (port 0: a free one) and returns the address; run() serves on the calling
// thread until stop() (from any thread), and returns once the requests in flight are answered.

#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace service {

class GameService;

class HttpServer {
public:
    static constexpr size_t kMaxBodyBytes = 2u << 20;

    // `logRequests`: one line on stderr per request, "METHOD PATH STATUS MILLISECONDS"; the
    // path goes without its query, where tokens travel.
    HttpServer(GameService& service, int threads, bool logRequests = false);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // "http://HOST:PORT", or empty when the address cannot be bound.
    std::string listen(const std::string& host, int port);
    void run();
    void stop();

private:
    GameService& service_;
    std::unique_ptr<httplib::Server> server_;
    std::string url_;
};

}  // namespace service
