#pragma once
// What a GameService handler works with, shared by the files of GameService.

#include <optional>
#include <string>

#include "engine/base/Value.h"
#include "service/GameService.h"

namespace service {

struct GameService::Context {
    const ServiceRequest& request;
    // The frame's object for framed requests; the query's (or a form's) fields otherwise.
    engine::Value body;
    Transaction& tx;
    // A handler that answers with something other than its returned JSON sets this.
    std::optional<ServiceReply> raw;
};

// Thrown by a handler to refuse a request: the transaction rolls back and the answer is
// {"status": false, "error": message} under `status`.
struct Refusal {
    int status;
    std::string message;
};

namespace fields {

// The field as text when it is one, else a refusal naming it.
std::string text(const engine::Value& body, const char* name, size_t maxBytes = 256);
// Like text(), but a missing field is "".
std::string optionalText(const engine::Value& body, const char* name, size_t maxBytes = 512);
// An account id: 1 to 64 of letters, digits, "-", "_", ".".
std::string accountId(const engine::Value& body, const char* name);
// A whole number sent as a JSON number or as decimal text, within [lo, hi].
int64_t number(const engine::Value& body, const char* name, int64_t lo, int64_t hi);

}  // namespace fields

}  // namespace service
