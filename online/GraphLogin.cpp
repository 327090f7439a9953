/*
 * Builds a login callable that reads the token afresh at each start, asks the graph service who it
 * belongs to, and answers with the account and that token. A missing token is answered with null
 * inside the call itself; other outcomes arrive later, from the HTTP callback.
 */
#include "online/GraphLogin.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include "data/GameUtils.h"
#include "engine/net/HttpClient.h"
#include "online/ServiceAnswer.h"

using engine::Value;
using engine::ValueDict;

namespace {

std::string tokenFromEnvironment() {
    const char* token = std::getenv(GraphLogin::kTokenVariable);
    return token ? token : "";
}

}  // namespace

GraphLogin::Login GraphLogin::make(std::string graphUrl, TokenSource token) {
    if (!token) token = tokenFromEnvironment;
    return [graphUrl = std::move(graphUrl), token = std::move(token)](Answer answer) {
        const std::string accessToken = token();
        if (accessToken.empty()) {
            answer(Value());
            return;
        }
        engine::HttpRequest request;
        request.url =
            graphUrl + "/me?fields=id,name,email&access_token=" + GameUtils::urlencode(accessToken);
        // The token is captured by value, so the answer carries the one this request used even if
        // the source has changed since.
        request.callback = [answer, accessToken](const engine::HttpResponse& response) {
            const auto account = ServiceAnswer::received(response);
            const Value& id = account ? (*account)["id"] : Value::null();
            // With no account the id is null and this returns, so the dereferences below have an
            // account.
            if (!id.isString() || id.asString().empty()) {
                answer(Value());
                return;
            }
            answer(Value(ValueDict{{"id", id},
                                   {"name", Value((*account)["name"].asString())},
                                   {"email", Value((*account)["email"].asString())},
                                   {"token", Value(accessToken)}}));
        };
        engine::HttpClient::getInstance()->send(std::move(request));
    };
}
