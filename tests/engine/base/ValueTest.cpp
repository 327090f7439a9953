#include "engine/base/Value.h"

#include <gtest/gtest.h>

using engine::Value;
using engine::ValueArray;
using engine::ValueDict;

TEST(Value, HoldsEachTypeAndConvertsLeniently) {
    struct Case {
        Value v;
        Value::Type type;
        int asInt;
        double asDouble;
        std::string asString;
        bool asBool;
    };
    const Case cases[] = {
        {Value(), Value::Type::Null, 0, 0.0, "", false},
        {Value(true), Value::Type::Bool, 1, 1.0, "true", true},
        {Value(-7), Value::Type::Int, -7, -7.0, "-7", true},
        {Value(0.5f), Value::Type::Float, 0, 0.5, "0.5", true},
        {Value(0.01), Value::Type::Double, 0, 0.01, "0.01", true},
        {Value("12"), Value::Type::String, 12, 12.0, "12", true},
        {Value("abc"), Value::Type::String, 0, 0.0, "abc", true},
        {Value(1e12), Value::Type::Double, INT32_MAX, 1e12, "1000000000000", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asString);
        EXPECT_EQ(c.v.type(), c.type);
        EXPECT_EQ(c.v.asInt(), c.asInt);
        EXPECT_DOUBLE_EQ(c.v.asDouble(), c.asDouble);
        EXPECT_EQ(c.v.asString(), c.asString);
        EXPECT_EQ(c.v.asBool(), c.asBool);
    }
    // A text pointer must not turn into a boolean.
    EXPECT_TRUE(Value("x").isString());
}

TEST(Value, ContainersCopyDeeplyAndMissingMembersReadAsNull) {
    Value dict(ValueDict{{"a", Value(ValueArray{Value(1), Value("two")})}, {"b", Value(true)}});
    Value copy = dict;
    copy.dictionary()["b"] = Value(false);
    copy.dictionary()["a"].array().push_back(Value(3));

    EXPECT_TRUE(dict["b"].asBool());
    EXPECT_EQ(dict["a"].size(), 2u);
    EXPECT_EQ(copy["a"].size(), 3u);
    EXPECT_EQ(dict["a"].at(1).asString(), "two");
    EXPECT_TRUE(dict["missing"].isNull());
    EXPECT_TRUE(dict["a"].at(9).isNull());
    EXPECT_TRUE(Value(5)["a"].isNull());
    EXPECT_NE(dict, copy);

    Value moved = std::move(copy);
    EXPECT_TRUE(copy.isNull());  // NOLINT: a moved-from value is null by contract
    EXPECT_EQ(moved["a"].size(), 3u);
}
