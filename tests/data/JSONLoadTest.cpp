/*
 * Checks the way from JSON text to engine values. JSONLoad::parse fills a rapidjson document; the
 * conversions then turn it, or a part of it, into a Value, while the load functions read one named
 * member as a wanted type. A failed parse leaves a null document, which converts to a null Value,
 * so bad text ends in "nothing" at each later step. Nesting is limited both while parsing and
 * while converting.
 */
#include "data/JSONLoad.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

using engine::Value;
using engine::ValueArray;
using engine::ValueDict;

namespace {

// Uses EXPECT_TRUE because the ASSERT macros return without a value and so can't stand in a
// function that returns one. After a failed parse the document is null and so is the returned
// Value.
Value load(const std::string& text) {
    rapidjson::Document doc;
    EXPECT_TRUE(JSONLoad::parse(text, doc)) << text;
    return JSONLoad::toValue(doc);
}

std::string repeat(const std::string& part, size_t times) {
    std::string out;
    out.reserve(part.size() * times);
    for (size_t i = 0; i < times; ++i) out += part;
    return out;
}

// The innermost array is empty, so the number of brackets is the depth: nested(3) is "[[[]]]". A
// depth of 0 would give an empty text, which does not parse.
std::string nested(size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

}  // namespace

// The way a number is written counts as well as its size: "1.0" stays a float although it is
// whole. 1e300 fits a double, so it parses and is then held at FLT_MAX; 1e400 fits neither and is
// a parse error in a later test.
TEST(JSONLoadTest, NumbersMapToIntegerOrFloat) {
    const struct {
        const char* json;
        Value expected;
    } cases[] = {
        {"0", Value(0)},
        {"-0", Value(0)},
        {"42", Value(42)},
        {"2147483647", Value(INT32_MAX)},
        {"-2147483648", Value(INT32_MIN)},
        // Outside 32 bits, or with a fraction or exponent: single precision.
        {"2147483648", Value(2147483648.0f)},
        {"-2147483649", Value(-2147483649.0f)},
        {"18446744073709551616", Value(18446744073709551616.0f)},
        {"1.0", Value(1.0f)},
        {"0.1", Value(0.1f)},
        {"-2.5", Value(-2.5f)},
        {"1e2", Value(100.0f)},
        {"1E-3", Value(0.001f)},
        // Beyond the float range: held at its limits, so it can still be written as JSON.
        {"1e300", Value(FLT_MAX)},
        {"-1e300", Value(-FLT_MAX)},
        {"1e-300", Value(0.0f)},
        {"true", Value(true)},
        {"false", Value(false)},
        {"\"12\"", Value("12")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        Value v = load(std::string("[") + c.json + "]").at(0);
        // The type is compared separately, so that an integer can't pass for a float of the same
        // size, however == treats mixed kinds.
        EXPECT_EQ(v.type(), c.expected.type());
        EXPECT_EQ(v, c.expected);
    }
}

// Dropping nulls closes the gap, so the 1 in [null,1,null] moves to index 0. Duplicates are
// settled before nulls are dropped: in {"a":1,"a":null} the null wins over the 1 and then goes,
// leaving no "a" at all.
TEST(JSONLoadTest, ContainersDropNullsAndKeepTheLastDuplicate) {
    const struct {
        const char* json;
        Value expected;
    } cases[] = {
        {R"({"a":null,"b":1})", Value(ValueDict{{"b", Value(1)}})},
        {R"([null,1,null])", Value(ValueArray{Value(1)})},
        {R"({"a":1,"a":2})", Value(ValueDict{{"a", Value(2)}})},
        {R"({"a":1,"a":null})", Value(ValueDict{})},
        {R"({"x":{"y":[{"z":"w"},[]]}})",
         Value(ValueDict{
             {"x", Value(ValueDict{{"y", Value(ValueArray{Value(ValueDict{{"z", Value("w")}}),
                                                          Value(ValueArray{})})}})}})},
        {R"({"k\u00e9y\n":"\u0000x"})",
         Value(ValueDict{{"k\xc3\xa9y\n", Value(std::string("\0x", 2))}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(load(c.json), c.expected);
    }
}

// A value of another kind gives a null Value, not an empty container, so a caller can tell "not a
// list" from "a list with nothing in it".
TEST(JSONLoadTest, ConversionsOnlyTakeTheirOwnKind) {
    rapidjson::Document doc;
    // This has to stop the test on failure: rapidjson's operator[] asserts when the member it is
    // asked for does not exist.
    ASSERT_TRUE(JSONLoad::parse(R"({"o":{"a":1},"l":[1],"n":null,"s":"x"})", doc));
    EXPECT_TRUE(JSONLoad::toDictionary(doc).isDictionary());
    EXPECT_TRUE(JSONLoad::toArray(doc).isNull());
    EXPECT_TRUE(JSONLoad::toDictionary(doc["l"]).isNull());
    EXPECT_TRUE(JSONLoad::toArray(doc["l"]).isArray());
    EXPECT_TRUE(JSONLoad::toDictionary(doc["n"]).isNull());
    EXPECT_TRUE(JSONLoad::toDictionary(doc["s"]).isNull());
    EXPECT_TRUE(JSONLoad::toValue(doc["n"]).isNull());
}

// Text is judged by its full length, not up to its first zero byte; otherwise the two cases with a
// zero byte after the root would pass. The very deep cases must come back as false, where a parser
// that recursed for each level could run out of stack.
TEST(JSONLoadTest, BadTextIsAnErrorAndLeavesANullDocument) {
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"unclosed", "{\"a\":1"},
        {"trailing comma", "[1,]"},
        {"bare word", "nul"},
        {"two roots", "{} {}"},
        {"zero byte after the root", std::string("{}\0{}", 5)},
        {"zero byte at the end", std::string("{\"a\":1}\0", 8)},
        {"raw control character in a string", "[\"a\x01\"]"},
        {"number too big", "[1e400]"},
        {"deciphered with a wrong key", "\x8e\xa2\xb7\xca"},
        {"a million open brackets", std::string(1000000, '[')},
        {"a million balanced brackets", nested(1000000)},
        {"200,000 nested objects", repeat("{\"a\":", 200000) + "1" + repeat("}", 200000)},
        {"one level too deep", nested(JSONLoad::kMaxDepth + 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rapidjson::Document doc;
        // Filling the document first proves that the failing parse clears it; a fresh document is
        // null anyway.
        ASSERT_TRUE(JSONLoad::parse("{\"old\":1}", doc));
        EXPECT_FALSE(JSONLoad::parse(c.text, doc));
        EXPECT_TRUE(doc.IsNull());
        EXPECT_TRUE(JSONLoad::toValue(doc).isNull());
    }
}

TEST(JSONLoadTest, NestingUpToTheLimitLoads) {
    Value v = load(nested(JSONLoad::kMaxDepth));
    size_t depth = 0;
    // Goes down through the first elements, counting each array. The innermost one is empty, so
    // the loop must leave before at(0) is asked for an element that isn't there.
    for (const Value* p = &v; p->isArray(); p = &p->at(0)) {
        ++depth;
        if (p->size() == 0) break;
    }
    EXPECT_EQ(depth, JSONLoad::kMaxDepth);
}

TEST(JSONLoadTest, DocumentsParsedElsewhereAreStillHeldToTheDepthLimit) {
    // A document not made by parse() may nest deeper; converting it gives up cleanly.
    rapidjson::Document doc;
    std::string text = "{\"a\":" + nested(100000) + "}";
    // The iterative parser keeps its state off the call stack, so it accepts 100,000 levels and
    // hands the conversion a document far over the limit.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    ASSERT_FALSE(doc.HasParseError());
    // One member that is too deep makes the whole dictionary null; no half-converted tree comes
    // out.
    EXPECT_TRUE(JSONLoad::toDictionary(doc).isNull());
    EXPECT_TRUE(JSONLoad::loadArray(doc, "a").isNull());
}

// Each member is read with each load function, so most reads ask for the wrong type and must give
// 0, "", false or null. Only two conversions are made: an integer reads as a float, and a string
// gives loadInt the number at its start. So "huge", a string, is held at INT32_MAX, while "big", a
// number beyond 32 bits, gives 0, and 2.5 is not cut to 2.
TEST(JSONLoadTest, MembersAreReadOnlyAsTheTypeTheyHave) {
    rapidjson::Document doc;
    ASSERT_TRUE(JSONLoad::parse(R"({
        "int": 7, "neg": -3, "str12": "12abc", "strneg": " -5 lives", "word": "abc",
        "huge": "99999999999", "frac": 2.5, "big": 2147483648, "t": true, "f": false,
        "strtrue": "true", "one": 1, "nul": null, "obj": {"a": 1}, "arr": [1, null, 2],
        "dup": 1, "dup": "two"
    })",
                                doc));

    const struct {
        const char* name;
        int32_t asInt;
        const char* asString;
        bool asBool;
        float asFloat;
        bool isDictionary;
        bool isArray;
    } cases[] = {
        {"int", 7, "", false, 7.0f, false, false},
        {"neg", -3, "", false, -3.0f, false, false},
        {"str12", 12, "12abc", false, 0.0f, false, false},
        {"strneg", -5, " -5 lives", false, 0.0f, false, false},
        {"word", 0, "abc", false, 0.0f, false, false},
        {"huge", INT32_MAX, "99999999999", false, 0.0f, false, false},
        {"frac", 0, "", false, 2.5f, false, false},
        {"big", 0, "", false, 2147483648.0f, false, false},
        {"t", 0, "", true, 0.0f, false, false},
        {"f", 0, "", false, 0.0f, false, false},
        {"strtrue", 0, "true", false, 0.0f, false, false},
        {"one", 1, "", false, 1.0f, false, false},
        {"nul", 0, "", false, 0.0f, false, false},
        {"obj", 0, "", false, 0.0f, true, false},
        {"arr", 0, "", false, 0.0f, false, true},
        {"dup", 0, "two", false, 0.0f, false, false},
        {"missing", 0, "", false, 0.0f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JSONLoad::loadInt(doc, c.name), c.asInt);
        EXPECT_EQ(JSONLoad::loadString(doc, c.name), c.asString);
        EXPECT_EQ(JSONLoad::loadBool(doc, c.name), c.asBool);
        EXPECT_EQ(JSONLoad::loadFloat(doc, c.name), c.asFloat);
        EXPECT_EQ(JSONLoad::loadDictionary(doc, c.name).isDictionary(), c.isDictionary);
        EXPECT_EQ(JSONLoad::loadArray(doc, c.name).isArray(), c.isArray);
        // An array asked for as a dictionary must come back as null, not as the array itself.
        EXPECT_FALSE(JSONLoad::loadDictionary(doc, c.name).isArray());
    }
    EXPECT_EQ(JSONLoad::loadArray(doc, "arr"), Value(ValueArray{Value(1), Value(2)}));

    // Members of something that is not an object: there are none.
    for (const char* root : {"[1,2]", "\"text\"", "5", "null"}) {
        SCOPED_TRACE(root);
        rapidjson::Document other;
        // A bare string, number or null is a valid root, so parse accepts it. Looking up a member
        // in a rapidjson value that is not an object trips an assertion, so the load functions
        // have to check the root first.
        ASSERT_TRUE(JSONLoad::parse(root, other));
        EXPECT_EQ(JSONLoad::loadInt(other, "a"), 0);
        EXPECT_EQ(JSONLoad::loadString(other, "a"), "");
        EXPECT_FALSE(JSONLoad::loadBool(other, "a"));
        EXPECT_EQ(JSONLoad::loadFloat(other, "a"), 0.0f);
        EXPECT_TRUE(JSONLoad::loadDictionary(other, "a").isNull());
        EXPECT_TRUE(JSONLoad::loadArray(other, "a").isNull());
    }
}
