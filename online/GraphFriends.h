#pragma once
// GraphFriends: the desktop's friend lists and invitations, against the configured graph
// service, with the same environment token as GraphLogin.
//
// The graph service answers (each a JSON object; anything else, or no token, is the failure
// form, null):
//   GET  /me/friends?access_token=T                  {"data": [{"id": "..."}, ...]}
//        (the friends who play) -> the reply {"data": ["id", ...]}
//   GET  /me/invitable_friends?access_token=T[&after=C]
//        {"data": [{"name", "token", "url"}, ...], "after": "C2"} (no "after": the last page)
//        -> the same shape, entries without a token dropped
//   POST /me/invitations?access_token=T   body "tokens=a,b&message=..."   {"success": true}
//        -> {"success": "true" | "false"}
// The token is never logged; it and every value are percent-encoded into the query and body.

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Value.h"

class GraphFriends {
public:
    using TokenSource = std::function<std::string()>;
    using Answer = std::function<void(engine::Value)>;

    struct Calls {
        // `invitable`: the friends who do not play yet, from page `after` ("" the first).
        std::function<void(bool invitable, std::string after, Answer answer)> friends;
        std::function<void(std::vector<std::string> tokens, std::string message, Answer answer)>
            invite;
    };

    // `graphUrl`: scheme and host, no trailing slash. `token` defaults to the environment
    // (GraphLogin::kTokenVariable). Runs on the main loop; answers come back there.
    static Calls make(std::string graphUrl, TokenSource token = {});
};
