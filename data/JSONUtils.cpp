/*
 * Writes engine dictionaries and arrays as compact JSON text. Both public functions hand their
 * root container to write(), which keeps a stack of open containers and appends to one string, so
 * deep nesting costs heap memory and not C stack. Values that JSON cannot express are left out by
 * isWritable() before anything of them is written. Each finished value is followed by a comma, and
 * close() relies on that when it ends a container.
 */
#include "data/JSONUtils.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace JSONUtils {

namespace {

using engine::Value;

// Escapes only what JSON requires. Bytes from 0x80 up pass through unchanged, so UTF-8 text stays
// UTF-8 and invalid bytes are not repaired.
void writeString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 0x0f]);
                } else {
                    out.push_back(ch);
                }
        }
    }
    out.push_back('"');
}

// "%f" without the locale: a decimal comma would break the JSON.
void writeFixed(std::string& out, double d) {
    char buf[400];  // the largest double has 309 digits before the point
    // A sign, 309 digits, the point and 6 decimals make 317 characters, so the buffer cannot run
    // out and the error code needs no check.
    auto result = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 6);
    out.append(buf, result.ptr);
}

// NaN and the infinities have no JSON form and are skipped like null. In a dictionary the key goes
// too; in an array later elements move up, so 1, null, 2 is written as [1,2].
bool isWritable(const Value& v) {
    switch (v.type()) {
        case Value::Type::Bool:
        case Value::Type::Int:
        case Value::Type::String:
        case Value::Type::Array:
        case Value::Type::Dictionary:
            return true;
        case Value::Type::Float:
        case Value::Type::Double:
            return std::isfinite(v.asDouble());
        case Value::Type::Null:
            return false;
    }
    return false;
}

// One open container; the writer walks nested values with its own stack, not the C stack.
struct Frame {
    // Exactly one of dict and array is set.
    const engine::ValueDict* dict = nullptr;
    // Both pointers are borrowed: the containers must stay alive and unchanged until write()
    // returns.
    const engine::ValueArray* array = nullptr;
    engine::ValueDict::const_iterator nextKey;
    size_t nextIndex = 0;
};

Frame frameFor(const engine::ValueDict* dict, const engine::ValueArray* array) {
    Frame f;
    f.dict = dict;
    f.array = array;
    if (dict) f.nextKey = dict->begin();
    return f;
}

void close(std::string& out, char bracket) {
    // The last comma turns into the bracket: "[1,2," becomes "[1,2]". The opening bracket is
    // already in the text, so back() has a character to read.
    if (out.back() == ',') {
        out.back() = bracket;
    } else {
        out.push_back(bracket);  // nothing was written: "{}" or "[]"
    }
}

std::string write(const engine::ValueDict* rootDict, const engine::ValueArray* rootArray) {
    std::string out;
    std::vector<Frame> stack;
    stack.push_back(frameFor(rootDict, rootArray));
    out.push_back(rootDict ? '{' : '[');
    // Each round writes one value of the innermost container or closes it. For {"a":[1]} the text
    // grows from { to {"a":[ to {"a":[1, to {"a":[1], and ends as {"a":[1]}.
    while (!stack.empty()) {
        Frame& top = stack.back();
        const Value* next = nullptr;
        if (top.dict) {
            while (top.nextKey != top.dict->end() && !isWritable(top.nextKey->second))
                ++top.nextKey;
            if (top.nextKey != top.dict->end()) {
                writeString(out, top.nextKey->first);
                out.push_back(':');
                next = &top.nextKey->second;
                // Must advance before a nested container is pushed: the push may move the frames
                // and leave top dangling. next stays valid, as it points into the container and
                // not into the frame.
                ++top.nextKey;
            }
        } else {
            while (top.nextIndex < top.array->size() && !isWritable((*top.array)[top.nextIndex])) {
                ++top.nextIndex;
            }
            if (top.nextIndex < top.array->size()) next = &(*top.array)[top.nextIndex++];
        }
        if (!next) {
            close(out, top.dict ? '}' : ']');
            stack.pop_back();
            // The root gets no comma, since the stack is empty once it is popped.
            if (!stack.empty()) out.push_back(',');
            continue;
        }
        switch (next->type()) {
            case Value::Type::Bool:
                out += next->asBool() ? "true" : "false";
                break;
            case Value::Type::Int:
                out += std::to_string(next->asInt());
                break;
            case Value::Type::Float:
            case Value::Type::Double:
                writeFixed(out, next->asDouble());
                break;
            case Value::Type::String:
                writeString(out, next->asString());
                break;
            case Value::Type::Dictionary:
                out.push_back('{');
                stack.push_back(frameFor(&next->asDictionary(), nullptr));
                continue;  // the comma follows when the container closes
            case Value::Type::Array:
                out.push_back('[');
                stack.push_back(frameFor(nullptr, &next->asArray()));
                continue;
            case Value::Type::Null:
                break;  // never: isWritable() skipped it
        }
        out.push_back(',');
    }
    return out;
}

}  // namespace

// A dictionary with nothing writable in it gives "{}", not an empty text.
std::string JSONStringFromParamsDictionary(const engine::ValueDict& dictionary) {
    return write(&dictionary, nullptr);
}

std::string JSONStringFromParamsArray(const engine::ValueArray& array) {
    return write(nullptr, &array);
}

}  // namespace JSONUtils
