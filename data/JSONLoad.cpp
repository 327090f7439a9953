#include "data/JSONLoad.h"

#include <cfloat>
#include <cstring>

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "data/GameUtils.h"

namespace JSONLoad {

namespace {

using rapidjson::SizeType;

// Passes the parser's events on to the document, refusing to open more than kMaxDepth levels.
class DepthLimitedBuilder {
public:
    explicit DepthLimitedBuilder(rapidjson::Document& doc) : doc_(doc) {}

    bool Null() { return doc_.Null(); }
    bool Bool(bool b) { return doc_.Bool(b); }
    bool Int(int i) { return doc_.Int(i); }
    bool Uint(unsigned u) { return doc_.Uint(u); }
    bool Int64(int64_t i) { return doc_.Int64(i); }
    bool Uint64(uint64_t u) { return doc_.Uint64(u); }
    bool Double(double d) { return doc_.Double(d); }
    bool RawNumber(const char* s, SizeType n, bool copy) { return doc_.RawNumber(s, n, copy); }
    bool String(const char* s, SizeType n, bool copy) { return doc_.String(s, n, copy); }
    bool Key(const char* s, SizeType n, bool copy) { return doc_.Key(s, n, copy); }
    bool StartObject() { return ++depth_ <= kMaxDepth && doc_.StartObject(); }
    bool EndObject(SizeType members) {
        --depth_;
        return doc_.EndObject(members);
    }
    bool StartArray() { return ++depth_ <= kMaxDepth && doc_.StartArray(); }
    bool EndArray(SizeType elements) {
        --depth_;
        return doc_.EndArray(elements);
    }

private:
    rapidjson::Document& doc_;
    size_t depth_ = 0;
};

// The text as a stream that ends with the text, not at a terminating zero.
struct ParseRun {
    std::string_view text;
    bool ok = false;

    bool operator()(rapidjson::Document& doc) {
        DepthLimitedBuilder builder(doc);
        rapidjson::MemoryStream stream(text.data(), text.size());
        // 1024 bytes of working stack to start with; it grows on the heap, never the C stack.
        rapidjson::Reader reader(nullptr, 1024);
        ok = !reader.Parse<rapidjson::kParseIterativeFlag>(stream, builder).IsError();
        return ok;
    }
};

float toFloat(double d) {
    // Out of range the conversion is undefined; keep such numbers finite, at the float limits.
    if (d > FLT_MAX) return FLT_MAX;
    if (d < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(d);
}

std::string_view nameOf(const rapidjson::Value& name) {
    return {name.GetString(), name.GetStringLength()};
}

// The last member of that name (a later duplicate overrides), or null when there is none.
const rapidjson::Value* findMember(const rapidjson::Value& value, std::string_view name) {
    if (!value.IsObject()) return nullptr;
    const rapidjson::Value* found = nullptr;
    for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
        if (nameOf(it->name) == name) found = &it->value;
    }
    return found;
}

// Sets `tooDeep` and gives up on anything nested beyond kMaxDepth, so that a document built by
// other means cannot exhaust the stack here.
engine::Value convert(const rapidjson::Value& value, size_t depth, bool& tooDeep) {
    if (tooDeep) return {};
    switch (value.GetType()) {
        case rapidjson::kNullType:
            return {};
        case rapidjson::kFalseType:
            return engine::Value(false);
        case rapidjson::kTrueType:
            return engine::Value(true);
        case rapidjson::kStringType:
            return engine::Value(std::string(value.GetString(), value.GetStringLength()));
        case rapidjson::kNumberType:
            if (value.IsInt()) return engine::Value(static_cast<int32_t>(value.GetInt()));
            return engine::Value(toFloat(value.GetDouble()));
        case rapidjson::kObjectType: {
            if (depth >= kMaxDepth) {
                tooDeep = true;
                return {};
            }
            engine::ValueDict dict;
            for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
                std::string key(nameOf(it->name));
                if (it->value.IsNull()) {
                    dict.erase(key);  // a later null also hides an earlier value
                } else {
                    dict.insert_or_assign(std::move(key), convert(it->value, depth + 1, tooDeep));
                }
            }
            return engine::Value(std::move(dict));
        }
        case rapidjson::kArrayType: {
            if (depth >= kMaxDepth) {
                tooDeep = true;
                return {};
            }
            engine::ValueArray array;
            array.reserve(value.Size());
            for (const auto& element : value.GetArray()) {
                if (!element.IsNull()) array.push_back(convert(element, depth + 1, tooDeep));
            }
            return engine::Value(std::move(array));
        }
    }
    return {};
}

engine::Value convertChecked(const rapidjson::Value& value) {
    bool tooDeep = false;
    engine::Value result = convert(value, 0, tooDeep);
    return tooDeep ? engine::Value() : result;
}

}  // namespace

bool parse(std::string_view text, rapidjson::Document& document) {
    document.SetNull();
    // The parser would take a zero byte for the end of the text and accept what came before.
    if (std::memchr(text.data(), '\0', text.size()) != nullptr) return false;
    ParseRun run{text};
    document.Populate(run);
    if (!run.ok) document.SetNull();
    return run.ok;
}

engine::Value toDictionary(const rapidjson::Value& value) {
    return value.IsObject() ? convertChecked(value) : engine::Value();
}

engine::Value toArray(const rapidjson::Value& value) {
    return value.IsArray() ? convertChecked(value) : engine::Value();
}

engine::Value toValue(const rapidjson::Value& value) {
    return convertChecked(value);
}

engine::Value loadDictionary(const rapidjson::Value& value, std::string_view name) {
    const rapidjson::Value* member = findMember(value, name);
    return member ? toDictionary(*member) : engine::Value();
}

engine::Value loadArray(const rapidjson::Value& value, std::string_view name) {
    const rapidjson::Value* member = findMember(value, name);
    return member ? toArray(*member) : engine::Value();
}

std::string loadString(const rapidjson::Value& value, std::string_view name) {
    const rapidjson::Value* member = findMember(value, name);
    if (!member || !member->IsString()) return {};
    return std::string(member->GetString(), member->GetStringLength());
}

int32_t loadInt(const rapidjson::Value& value, std::string_view name) {
    const rapidjson::Value* member = findMember(value, name);
    if (!member) return 0;
    if (member->IsInt()) return member->GetInt();
    if (member->IsString()) {
        return GameUtils::leadingInt({member->GetString(), member->GetStringLength()}).value_or(0);
    }
    return 0;
}

bool loadBool(const rapidjson::Value& value, std::string_view name) {
    const rapidjson::Value* member = findMember(value, name);
    return member && member->IsTrue();
}

float loadFloat(const rapidjson::Value& value, std::string_view name) {
    const rapidjson::Value* member = findMember(value, name);
    return member && member->IsNumber() ? toFloat(member->GetDouble()) : 0.0f;
}

}  // namespace JSONLoad
