/*
 * Builds two callables that turn a friend-list or invitation request into an HTTP request to the
 * graph service and reduce the JSON answer to a small Value. Both share one address and one token
 * source, and ask for the token on each call, so a missing token is answered at once and nothing
 * is sent. Otherwise the answer comes from the HTTP callback after the body's shape is checked:
 * null for a failed list, "success" as "false" for a failed invitation.
 */
#include "online/GraphFriends.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include "data/GameUtils.h"
#include "engine/net/HttpClient.h"
#include "online/GraphLogin.h"
#include "online/ServiceAnswer.h"

using engine::Value;
using engine::ValueArray;
using engine::ValueDict;

namespace {

// getenv gives null for an unset variable, and a std::string must not be built from null; unset
// and empty both become "", which the calls take as no token.
std::string tokenFromEnvironment() {
    const char* token = std::getenv(GraphLogin::kTokenVariable);
    return token ? token : "";
}

// A missing or non-string field reads as "", so callers need a single emptiness test.
std::string text(const Value& v) {
    return v.isString() ? v.asString() : "";
}

// The friends who play: their ids.
Value playingFriends(const Value& answer) {
    ValueArray ids;
    for (const Value& entry : answer["data"].asArray()) {
        // Entries without a non-empty string id are skipped: [{"id": "7"}, {"id": 7}, "x"] gives
        // ["7"].
        if (entry.isDictionary() && !text(entry["id"]).empty()) ids.push_back(entry["id"]);
    }
    return Value(ValueDict{{"data", Value(std::move(ids))}});
}

Value invitableFriends(const Value& answer) {
    ValueArray friends;
    for (const Value& entry : answer["data"].asArray()) {
        if (!entry.isDictionary() || text(entry["token"]).empty()) continue;
        friends.push_back(Value(ValueDict{{"name", Value(text(entry["name"]))},
                                          {"token", entry["token"]},
                                          {"url", Value(text(entry["url"]))}}));
    }
    ValueDict page{{"data", Value(std::move(friends))}};
    // The key is left out rather than set to "", so its absence marks the last page.
    if (!text(answer["after"]).empty()) page["after"] = answer["after"];
    return Value(std::move(page));
}

}  // namespace

GraphFriends::Calls GraphFriends::make(std::string graphUrl, TokenSource token) {
    // Calling an empty std::function throws, so the default is put in before the lambdas capture
    // it.
    if (!token) token = tokenFromEnvironment;
    auto shared = std::make_shared<std::pair<std::string, TokenSource>>(std::move(graphUrl),
                                                                        std::move(token));
    Calls calls;
    calls.friends = [shared](bool invitable, std::string after, Answer answer) {
        const std::string accessToken = shared->second();
        if (accessToken.empty()) {
            answer(Value());
            return;
        }
        engine::HttpRequest request;
        request.url = shared->first + (invitable ? "/me/invitable_friends" : "/me/friends") +
                      "?access_token=" + GameUtils::urlencode(accessToken);
        if (invitable && !after.empty()) request.url += "&after=" + GameUtils::urlencode(after);
        request.callback = [answer, invitable](const engine::HttpResponse& response) {
            const auto body = ServiceAnswer::received(response);
            // The converters call asArray without testing, so this check has to come before them.
            if (!body || !body->isDictionary() || !(*body)["data"].isArray()) {
                answer(Value());
                return;
            }
            answer(invitable ? invitableFriends(*body) : playingFriends(*body));
        };
        engine::HttpClient::getInstance()->send(std::move(request));
    };
    calls.invite = [shared](std::vector<std::string> tokens, std::string message, Answer answer) {
        const std::string accessToken = shared->second();
        if (accessToken.empty() || tokens.empty()) {
            answer(Value(ValueDict{{"success", Value("false")}}));
            return;
        }
        // Each token encoded on its own, so a comma inside one cannot split it.
        std::string list;
        // Commas go between the encoded tokens: "a,b" and "c" become "a%2Cb,c".
        for (const std::string& t : tokens) {
            list += (list.empty() ? "" : ",") + GameUtils::urlencode(t);
        }
        engine::HttpRequest request;
        request.method = engine::HttpRequest::Method::Post;
        request.url =
            shared->first + "/me/invitations?access_token=" + GameUtils::urlencode(accessToken);
        request.body = "tokens=" + list + "&message=" + GameUtils::urlencode(message);
        request.callback = [answer](const engine::HttpResponse& response) {
            const auto body = ServiceAnswer::received(response);
            // The body is tested before it is dereferenced; no body, a wrong shape and a refusal
            // all end as "false".
            const bool sent =
                body && body->isDictionary() && ServiceAnswer::isTrue((*body)["success"]);
            answer(Value(ValueDict{{"success", Value(sent ? "true" : "false")}}));
        };
        engine::HttpClient::getInstance()->send(std::move(request));
    };
    return calls;
}
