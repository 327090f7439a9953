#pragma once
// Value: the engine's one boxed value (null, bool, int32, float, double, text, array, dictionary).
//
// Models, the player record, request payloads and notification objects are built of Values.
// "Null" is a value in its own right: a failed request posts Value(). Values copy deeply and
// move cheaply. Reading a value as another type converts leniently (a text "12" reads as 12)
// and never fails; the is*() tests tell what a value really holds.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Value;
using ValueArray = std::vector<Value>;
// Ordered by key so that anything written from a dictionary comes out the same every time.
using ValueDict = std::map<std::string, Value, std::less<>>;

class Value {
public:
    enum class Type { Null, Bool, Int, Float, Double, String, Array, Dictionary };

    Value() = default;
    Value(bool v) : type_(Type::Bool) { u_.b = v; }
    Value(int32_t v) : type_(Type::Int) { u_.i = v; }
    Value(float v) : type_(Type::Float) { u_.f = v; }
    Value(double v) : type_(Type::Double) { u_.d = v; }
    Value(const char* v) : Value(std::string(v ? v : "")) {}
    Value(std::string v);
    Value(std::string_view v) : Value(std::string(v)) {}
    Value(ValueArray v);
    Value(ValueDict v);
    // Other integer types are stored as the 32-bit integer the game works with.
    template <class T, class = std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                                !std::is_same_v<T, int32_t>>>
    Value(T v) : Value(static_cast<int32_t>(v)) {}

    Value(const Value& o);
    Value(Value&& o) noexcept;
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept;
    ~Value();

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isBool() const { return type_ == Type::Bool; }
    bool isInt() const { return type_ == Type::Int; }
    bool isFloat() const { return type_ == Type::Float; }
    bool isDouble() const { return type_ == Type::Double; }
    bool isNumber() const {
        return type_ == Type::Int || type_ == Type::Float || type_ == Type::Double;
    }
    bool isString() const { return type_ == Type::String; }
    bool isArray() const { return type_ == Type::Array; }
    bool isDictionary() const { return type_ == Type::Dictionary; }

    bool asBool() const;
    int32_t asInt() const;
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;

    // Empty containers when the value is not of that type.
    const ValueArray& asArray() const;
    const ValueDict& asDictionary() const;
    // Mutable access turns the value into an (empty) container of that type first if needed.
    ValueArray& array();
    ValueDict& dictionary();

    // Dictionary member, or a null value when absent or not a dictionary.
    const Value& operator[](std::string_view key) const;
    // Array element, or a null value when out of range or not an array.
    const Value& at(size_t index) const;
    bool has(std::string_view key) const;
    size_t size() const;

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    static const Value& null();

private:
    void destroy();
    void copyFrom(const Value& o);

    Type type_ = Type::Null;
    union {
        bool b;
        int32_t i;
        float f;
        double d;
        std::string* s;
        ValueArray* a;
        ValueDict* m;
    } u_{};
};

}  // namespace engine
