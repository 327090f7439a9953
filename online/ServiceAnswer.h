#pragma once
// ServiceAnswer: reading what the game's web service and the graph service answer.
//
// An answer counts as received only when the HTTP client says it succeeded, the status is 200,
// the body is not empty and it parses as JSON; everything else is the one failure. The readers
// below never take one type for another beyond what the service is known to send.

#include <cstdint>
#include <optional>

#include "engine/base/Value.h"
#include "engine/net/HttpResponse.h"

namespace ServiceAnswer {

// The answer's JSON as an engine value (an object, an array or a scalar), or nothing when it
// does not count as received.
std::optional<engine::Value> received(const engine::HttpResponse& response);

// A number the service sends either as decimal text ("1200") or as a JSON number; 0 for
// anything else.
int32_t number(const engine::Value& value);

// A JSON true; anything else (the text "true" included) is false.
bool isTrue(const engine::Value& value);

// The rows the ranking screens read, "score" (a number), "name" and "image", from the
// service's entries; `scoreKey`, `nameKey` and `imageKey` name its fields. Entries that are
// not objects are skipped.
engine::Value rankingRows(const engine::Value& entries, const char* scoreKey, const char* nameKey,
                          const char* imageKey);

}  // namespace ServiceAnswer
