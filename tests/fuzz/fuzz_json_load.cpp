// The JSON loader on any text. Whatever it accepts, the game's writer must write in a form the
// loader reads back to the same text: a second load and write changes nothing.

#include <rapidjson/document.h>

#include "data/JSONLoad.h"
#include "data/JSONUtils.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

std::string written(const engine::Value& value) {
    if (value.isDictionary())
        return JSONUtils::JSONStringFromParamsDictionary(value.asDictionary());
    if (value.isArray()) return JSONUtils::JSONStringFromParamsArray(value.asArray());
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rapidjson::Document document;
    if (!JSONLoad::parse(fuzz::text(data, size), document)) {
        fuzz::check(document.IsNull(), "a refused text left a value behind");
        return 0;
    }
    const engine::Value value = JSONLoad::toValue(document);
    const std::string first = written(value);
    if (first.empty()) return 0;  // a scalar: the writer only writes objects and arrays

    rapidjson::Document again;
    fuzz::check(JSONLoad::parse(first, again), "the loader refuses what the writer wrote", first);
    const engine::Value reloaded = JSONLoad::toValue(again);
    fuzz::check(reloaded.type() == value.type(), "the root changed its kind", first);
    fuzz::check(written(reloaded) == first, "a second load and write changed the text", first);
    return 0;
}
