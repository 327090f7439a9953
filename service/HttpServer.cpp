#include "service/HttpServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "service/GameService.h"

namespace service {

namespace {

// The address the client used, when it is a plain host[:port]; absolute links in answers
// (pictures, the package) then work from another machine of the network too.
std::string reachedAs(const httplib::Request& req, const std::string& fallback) {
    const std::string host = req.get_header_value("Host");
    const bool plain =
        !host.empty() && host.size() < 128 && std::all_of(host.begin(), host.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ||
                   c == ':' || c == '[' || c == ']';
        });
    return plain ? "http://" + host : fallback;
}

}  // namespace

HttpServer::HttpServer(GameService& service, int threads, bool logRequests)
    : service_(service), server_(std::make_unique<httplib::Server>()) {
    const size_t n = static_cast<size_t>(std::max(2, threads));
    server_->new_task_queue = [n] { return new httplib::ThreadPool(n); };
    server_->set_payload_max_length(kMaxBodyBytes);
    server_->set_read_timeout(10, 0);
    server_->set_write_timeout(10, 0);
    server_->set_keep_alive_timeout(5);
    server_->set_keep_alive_max_count(1000);
    // An answer goes out as headers and body in two writes; without this the second waits
    // for the client's delayed acknowledgement of the first (tens of milliseconds).
    server_->set_tcp_nodelay(true);

    const auto serve = [this, logRequests](const httplib::Request& req, httplib::Response& res) {
        const auto started = std::chrono::steady_clock::now();
        ServiceRequest request;
        request.method = req.method;
        request.path = req.path;
        for (const auto& [k, v] : req.params) request.query.emplace(k, v);
        request.body = req.body;
        const std::string auth = req.get_header_value("Authorization");
        if (auth.rfind("Bearer ", 0) == 0) request.bearer = auth.substr(7);
        request.client = req.remote_addr;
        request.baseUrl = reachedAs(req, url_);
        const ServiceReply reply = service_.handle(request);
        res.status = reply.status;
        res.set_content(reply.body, reply.contentType.c_str());
        if (logRequests) {
            const auto ms = std::chrono::duration<double, std::milli>(
                                std::chrono::steady_clock::now() - started)
                                .count();
            // One write per line, so the lines of the workers do not mix.
            const std::string line = req.method + " " + req.path + " " +
                                     std::to_string(reply.status) + " " +
                                     std::to_string(ms).substr(0, 6) + "\n";
            std::fwrite(line.data(), 1, line.size(), stderr);
        }
    };
    server_->Get(".*", serve);
    server_->Post(".*", serve);
    // Over-long bodies and the like: httplib has answered 413/400 already; give it the shape.
    server_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) {
            res.set_content("{\"status\":false,\"error\":\"request refused (" +
                                std::to_string(res.status) + ")\"}",
                            "application/json");
        }
    });
}

HttpServer::~HttpServer() = default;

std::string HttpServer::listen(const std::string& host, int port) {
    if (port == 0) {
        port = server_->bind_to_any_port(host);
        if (port < 0) return {};
    } else if (!server_->bind_to_port(host, port)) {
        return {};
    }
    const bool v6 = host.find(':') != std::string::npos;
    url_ = "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
    return url_;
}

void HttpServer::run() {
    server_->listen_after_bind();
}

void HttpServer::stop() {
    server_->stop();
}

}  // namespace service
