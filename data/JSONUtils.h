#pragma once
// JSONUtils: writes engine values as JSON text, for request payloads and the local save; also
// the home of the UTF-8 text helpers under the names the list screens use.
//
// The form is fixed because the web service and older saves read it: no spaces; integers as
// "%d"; floats and doubles as "%f" (six decimals, 1.0 is 1.000000); booleans as true and false;
// keys and strings as JSON strings, escaping only the quote, the backslash and control
// characters, every other byte (UTF-8 or not) copied. Values of other kinds (null) are left out
// with their key, and so are floats and doubles that are not finite, which JSON cannot write.

#include <string>

#include "data/GameUtils.h"
#include "engine/base/Value.h"

namespace JSONUtils {

// "{...}" of a dictionary, keys in the dictionary's order; "{}" when nothing is written.
std::string JSONStringFromParamsDictionary(const engine::ValueDict& dictionary);
// "[...]" of an array; "[]" when nothing is written.
std::string JSONStringFromParamsArray(const engine::ValueArray& array);

// The same helpers as GameUtils: one implementation under both names.
using GameUtils::StringUTF8Length;
using GameUtils::subStringUTF8;
using GameUtils::truncateStringByLength;

}  // namespace JSONUtils
