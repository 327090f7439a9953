/*
 * Ties each request to one shared flag; setting it, on destruction or cancel, makes the client
 * drop the answer.
 */
#include "engine/net/HttpRequestScope.h"

#include "engine/net/HttpClient.h"

namespace engine {

HttpRequestScope::HttpRequestScope() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

HttpRequestScope::~HttpRequestScope() {
    flag_->store(true);
}

void HttpRequestScope::send(HttpRequest request) {
    request.cancelled = flag_;
    HttpClient::getInstance()->send(std::move(request));
}

void HttpRequestScope::cancel() {
    flag_->store(true);
    // Requests already sent keep the old flag, which stays true.
    flag_ = std::make_shared<std::atomic<bool>>(false);
}

}  // namespace engine
