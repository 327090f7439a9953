#pragma once
// GraphLogin: the desktop's social login, against the configured graph service.
//
// A desktop has no social app to hand out tokens, so the player brings one: the access token
// is read from the environment (TARNWICK_SOCIAL_TOKEN) each time a login starts. The graph
// service's "/me" names the account; the login answers with "id", "name", "email" and the
// token, as a platform's login does. No token, a refused token or an unreachable service
// answers null, the failure form. The token is never logged. The app plugs the login into the
// desktop platform side, so the two never see each other.

#include <functional>
#include <string>

#include "engine/base/Value.h"

class GraphLogin {
public:
    using TokenSource = std::function<std::string()>;
    // Takes the login's answer (null when it failed); may be called from any thread.
    using Answer = std::function<void(engine::Value)>;
    using Login = std::function<void(Answer answer)>;

    // The environment variable the token is read from.
    static constexpr char kTokenVariable[] = "TARNWICK_SOCIAL_TOKEN";

    // `graphUrl`: scheme and host, no trailing slash. `token` defaults to the environment.
    // Runs on the main loop (the bridge hands messages over there); answers come back there.
    static Login make(std::string graphUrl, TokenSource token = {});
};
