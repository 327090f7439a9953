/*
 * Pins the exact text the JSON writer produces, then sends a record through writer,
 * JSONLoad::parse and conversion to see that the same values come back. The second test rests on
 * the fixed forms of the first, above all on floats keeping their decimal point.
 */
#include "data/JSONUtils.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <string>

#include "data/JSONLoad.h"

using engine::Value;
using engine::ValueArray;
using engine::ValueDict;

TEST(JSONUtilsTest, WritesTheGamesFixedForms) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        Value value;
        const char* json;
    } cases[] = {
        {"empty dictionary", Value(ValueDict{}), "{}"},
        {"empty array", Value(ValueArray{}), "[]"},
        {"empty dictionary inside", Value(ValueDict{{"k", Value(ValueDict{})}}), R"({"k":{}})"},
        {"float six decimals", Value(ValueDict{{"k", Value(1.0f)}}), R"({"k":1.000000})"},
        {"float rounds to six", Value(ValueArray{Value(0.1f), Value(-2.5f)}),
         "[0.100000,-2.500000]"},
        {"double", Value(ValueArray{Value(1.005), Value(1e20)}),
         "[1.005000,100000000000000000000.000000]"},
        {"largest float", Value(ValueArray{Value(FLT_MAX)}),
         "[340282346638528859811704183484516925440.000000]"},
        {"integers", Value(ValueArray{Value(0), Value(-7), Value(INT32_MIN)}),
         "[0,-7,-2147483648]"},
        {"booleans", Value(ValueArray{Value(true), Value(false)}), "[true,false]"},
        {"keys in order", Value(ValueDict{{"b", Value(2)}, {"a", Value(1)}}), R"({"a":1,"b":2})"},
        {"nested", Value(ValueDict{{"a", Value(ValueArray{Value(ValueArray{}), Value("x")})}}),
         R"({"a":[[],"x"]})"},
        {"null left out with its key", Value(ValueDict{{"a", Value()}, {"b", Value(1)}}),
         R"({"b":1})"},
        {"only nulls", Value(ValueDict{{"a", Value()}}), "{}"},
        {"null elements left out", Value(ValueArray{Value(), Value(1), Value()}), "[1]"},
        {"not-finite numbers left out",
         Value(ValueDict{{"inf", Value(inf)},
                         {"nan", Value(std::numeric_limits<double>::quiet_NaN())},
                         {"ok", Value(2)}}),
         R"({"ok":2})"},
        {"escapes", Value(ValueDict{{"q\"k\\", Value("a\"b\\c\n\t\r\b\f\x01\x1f/")}}),
         R"({"q\"k\\":"a\"b\\c\n\t\r\b\f\u0001\u001f/"})"},
        {"zero byte", Value(ValueArray{Value(std::string("a\0b", 3))}), R"(["a\u0000b"])"},
        {"UTF-8 and other bytes copied",
         Value(ValueArray{Value("h\xc3\xa9 \xf0\x9f\x92\x8e \xff")}),
         "[\"h\xc3\xa9 \xf0\x9f\x92\x8e \xff\"]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Dictionaries and arrays have separate entry points, so each case needs one of the two as
        // its root.
        std::string json = c.value.isDictionary()
                               ? JSONUtils::JSONStringFromParamsDictionary(c.value.asDictionary())
                               : JSONUtils::JSONStringFromParamsArray(c.value.asArray());
        EXPECT_EQ(json, c.json);
    }
}

// 1.25f is written as 1.250000, and the decimals make it load as a float again; a value such as
// 1e-7f would come back as 0. The record holds no nulls, since the writer drops them and the
// comparison would fail. The id is quoted, so it stays a string.
TEST(JSONUtilsTest, WrittenRecordsLoadBackAsTheSameValues) {
    // A record of the kinds the game saves; floats chosen to survive six decimals.
    ValueDict record{
        {"id", Value("10203")},
        {"name", Value("Jos\xc3\xa9 \"the\" \\ stone")},
        {"life", Value(5)},
        {"dataversion", Value(1.25f)},
        {"tutorial", Value(true)},
        {"items", Value(ValueArray{Value(ValueDict{{"id", Value(1)}, {"value", Value(3)}}),
                                   Value(ValueDict{{"id", Value(2)}, {"value", Value(0)}})})},
        {"board", Value(ValueArray{Value(ValueArray{Value(101), Value(0), Value(-1)})})},
        {"empty", Value(ValueDict{})},
        {"control\x01key", Value("line\nbreak")},
    };
    std::string json = JSONUtils::JSONStringFromParamsDictionary(record);
    rapidjson::Document doc;
    ASSERT_TRUE(JSONLoad::parse(json, doc)) << json;
    EXPECT_EQ(JSONLoad::toDictionary(doc), Value(record));
}
