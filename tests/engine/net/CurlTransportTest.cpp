#include "engine/net/CurlTransport.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/LoopbackWebService.h"

namespace {

using testsupport::LoopbackWebService;
namespace fs = std::filesystem;

// A throwaway self-signed certificate for 127.0.0.1, valid 2000-2999, made for this test only.
constexpr char kCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBTzCB9qADAgECAhRs16vK+DSOUs7Yy7X6Dy85Qif0qTAKBggqhkjOPQQDAjAU
MRIwEAYDVQQDDAkxMjcuMC4wLjEwIBcNMDAwMTAxMDAwMDAwWhgPMjk5OTEyMzEw
MDAwMDBaMBQxEjAQBgNVBAMMCTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49
AwEHA0IABIjKy3HTTXpIj4/n0n7RNtGNnX6Of1InZqvsKgEOlmFW0eDneR3J6LTg
h8MUUtHfxIrEY6/PQ8LN1Wq1SW9uVZGjJDAiMA8GA1UdEQQIMAaHBH8AAAEwDwYD
VR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNIADBFAiB4sWt1KqxR81e+pTL5SZ12
4eXa7AUv3WUCJdCvzPxcswIhAMEc7ELnyMo6VAk18BSPCw4+/yZtE6/15HpqI6mr
N//i
-----END CERTIFICATE-----
)";
constexpr char kPrivateKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgcY+/e0NWdjl6vZ53
Qh10+hnJrKunZrDJAnqSFtgYwQ2hRANCAASIystx0016SI+P59J+0TbRjZ1+jn9S
J2ar7CoBDpZhVtHg53kdyei04IfDFFLR38SKxGOvz0PCzdVqtUlvblWR
-----END PRIVATE KEY-----
)";

// An https server on 127.0.0.1 that answers each path with a redirect or a fixed body.
class TlsLoopback {
public:
    explicit TlsLoopback(const fs::path& folder) {
        const fs::path cert = folder / "cert.pem", key = folder / "key.pem";
        std::ofstream(cert) << kCertificate;
        std::ofstream(key) << kPrivateKey;
        server_ = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
        if (!server_->is_valid()) {
            ADD_FAILURE() << "https loopback: the certificate did not load";
            return;
        }
        server_->Get(".*", [this](const httplib::Request& in, httplib::Response& out) {
            std::lock_guard<std::mutex> lock(mutex_);
            paths_.push_back(in.path);
            auto it = redirects_.find(in.path);
            if (it != redirects_.end()) {
                out.status = 302;
                out.set_header("Location", it->second);
            } else {
                out.set_content("secure landing", "text/plain");
            }
        });
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            ADD_FAILURE() << "https loopback: no free port on 127.0.0.1";
            return;
        }
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~TlsLoopback() {
        if (server_) server_->stop();
        if (thread_.joinable()) thread_.join();
    }

    // Set up before the first request.
    void redirect(const std::string& path, const std::string& location) {
        std::lock_guard<std::mutex> lock(mutex_);
        redirects_[path] = location;
    }
    std::string url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::vector<std::string> paths() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return paths_;
    }

private:
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = -1;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> redirects_;
    std::vector<std::string> paths_;
};

LoopbackWebService::Reply redirectTo(const std::string& location) {
    LoopbackWebService::Reply r;
    r.status = 302;
    r.headers = {{"Location", location}};
    return r;
}

class CurlTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("tarnwick-tls-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    engine::HttpResponse get(const std::string& url) {
        engine::HttpRequest request;
        request.url = url;
        engine::HttpLimits limits;
        limits.totalSeconds = 10;
        return transport_.perform(request, limits);
    }

    fs::path folder_;
    engine::CurlTransport transport_{kCertificate};
};

// Once a request is on https, no redirect may carry it (or what it sends) back to plain http,
// however many hops later; plain requests may move up to https.
TEST_F(CurlTransportTest, RedirectsNeverLeaveHttpsForPlainHttp) {
    LoopbackWebService plain;
    TlsLoopback secure(folder_);
    plain.reply("/landing", [] {
        LoopbackWebService::Reply r;
        r.body = "plain landing";
        r.contentType = "text/plain";
        return r;
    }());
    plain.reply("/to-secure", redirectTo(secure.url("/landing")));
    secure.redirect("/to-plain", plain.url("/landing"));
    secure.redirect("/to-secure", secure.url("/landing"));
    secure.redirect("/hop", secure.url("/to-plain"));

    struct Case {
        const char* name;
        std::string url;
        bool followed;
        std::string body;
    };
    const std::string upperCase = "HTTPS" + secure.url("/to-plain").substr(5);
    const std::vector<Case> cases = {
        {"https to http", secure.url("/to-plain"), false, ""},
        {"scheme in capitals", upperCase, false, ""},
        {"https to https to http", secure.url("/hop"), false, ""},
        {"https to https", secure.url("/to-secure"), true, "secure landing"},
        {"http to https", plain.url("/to-secure"), true, "secure landing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::HttpResponse r = get(c.url);
        EXPECT_EQ(r.succeeded, c.followed) << r.error;
        EXPECT_EQ(r.body, c.body);
        if (c.followed) {
            EXPECT_EQ(r.statusCode, 200);
        } else {
            EXPECT_EQ(r.statusCode, 302);
            EXPECT_FALSE(r.error.empty());
        }
    }
    for (const auto& seen : plain.requests()) EXPECT_NE(seen.path, "/landing");
}

}  // namespace
