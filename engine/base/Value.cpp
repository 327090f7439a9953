/*
 * Implements a variant that holds null, a bool, a number, a string, an array or a dictionary.
 * type_ tells which member of the union u_ is valid; strings and containers sit on the heap, each
 * owned by one Value, so copying is deep and moving hands the pointer over. The const readers
 * convert where they can and otherwise give zero, false or something empty, while array() and
 * dictionary() change the value itself into that container.
 */
#include "engine/base/Value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {
const ValueArray kEmptyArray;
const ValueDict kEmptyDict;

// Reads the longest numeric start of the text and ignores the rest: "12abc" gives 12, and text
// that starts with no number gives 0.
double parseNumber(const std::string& s) {
    const char* begin = s.c_str();
    char* end = nullptr;
    double d = std::strtod(begin, &end);
    if (end == begin) return 0.0;
    return d;
}

int32_t clampToInt(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(d);
}

std::string formatDouble(double d) {
    char buf[64];
    // Whole numbers read as whole numbers ("1000000000000", not "1e+12").
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return buf;
    }
    // NaN equals nothing, itself included, so no attempt in the loop below matches and this text
    // is the one returned.
    std::snprintf(buf, sizeof buf, "%.17g", d);
    // Prefer the shortest text that reads back as the same number.
    for (int prec = 1; prec <= 17; ++prec) {
        char shortBuf[64];
        std::snprintf(shortBuf, sizeof shortBuf, "%.*g", prec, d);
        if (std::strtod(shortBuf, nullptr) == d) return shortBuf;
    }
    return buf;
}

// The text is tested by reading it back as a float, not as a double. So 0.1f gives "0.1" at the
// first precision, although its exact value differs from the double 0.1. Nine digits are enough to
// tell any two floats apart.
std::string formatFloat(float f) {
    if (std::isfinite(f) && f == std::floor(f) && std::fabs(f) < 1e7f) return formatDouble(f);
    for (int prec = 1; prec <= 9; ++prec) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*g", prec, static_cast<double>(f));
        if (std::strtof(buf, nullptr) == f) return buf;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
    return buf;
}
}  // namespace

Value::Value(std::string v) : type_(Type::String) {
    u_.s = new std::string(std::move(v));
}
Value::Value(ValueArray v) : type_(Type::Array) {
    u_.a = new ValueArray(std::move(v));
}
Value::Value(ValueDict v) : type_(Type::Dictionary) {
    u_.m = new ValueDict(std::move(v));
}

Value::Value(const Value& o) {
    copyFrom(o);
}
Value::Value(Value&& o) noexcept : type_(o.type_), u_(o.u_) {
    // The source must forget the pointer, or both destructors would delete the same object.
    o.type_ = Type::Null;
    o.u_ = {};
}
Value& Value::operator=(const Value& o) {
    if (this != &o) {
        // The copy is complete before the old content goes, so a failed allocation leaves this
        // value unchanged, and `o` may be an element inside this value's own container.
        Value copy(o);
        *this = std::move(copy);
    }
    return *this;
}
Value& Value::operator=(Value&& o) noexcept {
    if (this != &o) {
        destroy();
        type_ = o.type_;
        u_ = o.u_;
        o.type_ = Type::Null;
        o.u_ = {};
    }
    return *this;
}
Value::~Value() {
    destroy();
}

void Value::destroy() {
    switch (type_) {
        case Type::String:
            delete u_.s;
            break;
        case Type::Array:
            delete u_.a;
            break;
        case Type::Dictionary:
            delete u_.m;
            break;
        default:
            break;
    }
    // Back to Null, so a second destroy() finds nothing to delete.
    type_ = Type::Null;
    u_ = {};
}

// Overwrites u_ without freeing it, so it may only run on a value that owns nothing, as in the
// copy constructor.
void Value::copyFrom(const Value& o) {
    type_ = o.type_;
    switch (o.type_) {
        case Type::String:
            u_.s = new std::string(*o.u_.s);
            break;
        case Type::Array:
            u_.a = new ValueArray(*o.u_.a);
            break;
        case Type::Dictionary:
            u_.m = new ValueDict(*o.u_.m);
            break;
        default:
            u_ = o.u_;
            break;
    }
}

bool Value::asBool() const {
    switch (type_) {
        case Type::Bool:
            return u_.b;
        case Type::Int:
            return u_.i != 0;
        case Type::Float:
            return u_.f != 0.0f;
        case Type::Double:
            return u_.d != 0.0;
        case Type::String:
            // Exact, case-sensitive matches: "False" and "0.0" are true, although asInt() reads
            // both as 0.
            return !(*u_.s == "0" || *u_.s == "false" || u_.s->empty());
        default:
            return false;
    }
}

int32_t Value::asInt() const {
    switch (type_) {
        case Type::Bool:
            return u_.b ? 1 : 0;
        case Type::Int:
            return u_.i;
        case Type::Float:
            return clampToInt(u_.f);
        case Type::Double:
            return clampToInt(u_.d);
        case Type::String:
            return clampToInt(parseNumber(*u_.s));
        default:
            return 0;
    }
}

float Value::asFloat() const {
    // A stored float is returned as it is; other types go through double and are rounded, so the
    // Int 16777217 becomes 16777216.
    return type_ == Type::Float ? u_.f : static_cast<float>(asDouble());
}

double Value::asDouble() const {
    switch (type_) {
        case Type::Bool:
            return u_.b ? 1.0 : 0.0;
        case Type::Int:
            return u_.i;
        case Type::Float:
            return u_.f;
        case Type::Double:
            return u_.d;
        case Type::String:
            return parseNumber(*u_.s);
        default:
            return 0.0;
    }
}

std::string Value::asString() const {
    switch (type_) {
        case Type::Bool:
            return u_.b ? "true" : "false";
        case Type::Int:
            return std::to_string(u_.i);
        case Type::Float:
            return formatFloat(u_.f);
        case Type::Double:
            return formatDouble(u_.d);
        case Type::String:
            return *u_.s;
        default:
            return {};
    }
}

// On any other type this is a shared empty array, so callers can loop without checking. A
// reference to a real array lasts only as long as this value keeps it.
const ValueArray& Value::asArray() const {
    return type_ == Type::Array ? *u_.a : kEmptyArray;
}
const ValueDict& Value::asDictionary() const {
    return type_ == Type::Dictionary ? *u_.m : kEmptyDict;
}

ValueArray& Value::array() {
    // Content of another type is discarded here; an existing array is kept as it is.
    if (type_ != Type::Array) *this = Value(ValueArray{});
    return *u_.a;
}
ValueDict& Value::dictionary() {
    if (type_ != Type::Dictionary) *this = Value(ValueDict{});
    return *u_.m;
}

// A missing key gives the shared null value, and indexing that gives null again, so chained
// lookups need no checks in between.
const Value& Value::operator[](std::string_view key) const {
    if (type_ != Type::Dictionary) return null();
    auto it = u_.m->find(key);
    return it == u_.m->end() ? null() : it->second;
}

const Value& Value::at(size_t index) const {
    if (type_ != Type::Array || index >= u_.a->size()) return null();
    return (*u_.a)[index];
}

bool Value::has(std::string_view key) const {
    return type_ == Type::Dictionary && u_.m->find(key) != u_.m->end();
}

size_t Value::size() const {
    // Counts elements only: a string has size 0 whatever its length.
    if (type_ == Type::Array) return u_.a->size();
    if (type_ == Type::Dictionary) return u_.m->size();
    return 0;
}

bool Value::operator==(const Value& o) const {
    // Types are not converted for comparison, so the Int 1 and the Double 1.0 differ.
    if (type_ != o.type_) return false;
    switch (type_) {
        case Type::Null:
            return true;
        case Type::Bool:
            return u_.b == o.u_.b;
        case Type::Int:
            return u_.i == o.u_.i;
        case Type::Float:
            return u_.f == o.u_.f;
        case Type::Double:
            return u_.d == o.u_.d;
        case Type::String:
            return *u_.s == *o.u_.s;
        case Type::Array:
            return *u_.a == *o.u_.a;
        case Type::Dictionary:
            return *u_.m == *o.u_.m;
    }
    return false;
}

const Value& Value::null() {
    static const Value kNull;
    return kNull;
}

}  // namespace engine
