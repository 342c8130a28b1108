// A JSON-shaped dynamic value: what reflection, level data and automation exchange.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "math.h"

namespace engine {

/// The one rule for an integer read from JSON (preferences, automation, replays' counts): a
/// number with no fraction, however it is written (100, 100.0, 1e2), at most 2^53 either side;
/// nullopt for anything else (1.5, 1e300, NaN).
std::optional<std::int64_t> wholeNumber(double d);

/// null, bool, integer, number, string, array or object (keys kept in order).
class Value {
public:
    using Array = std::vector<Value>;
    using Object = std::vector<std::pair<std::string, Value>>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v(b) {}
    Value(int i) : v(static_cast<std::int64_t>(i)) {}
    Value(std::int64_t i) : v(i) {}
    Value(double d) : v(d) {}
    Value(float f) : v(static_cast<double>(f)) {}
    Value(const char* s) : v(std::string(s)) {}
    Value(std::string s) : v(std::move(s)) {}
    Value(Array a) : v(std::move(a)) {}
    Value(Object o) : v(std::move(o)) {}
    Value(Vec3 p) : v(Array{p.x, p.y, p.z}) {}

    bool isNull() const { return v.index() == 0; }
    bool isBool() const { return v.index() == 1; }
    bool isInt() const { return v.index() == 2; }
    bool isNumber() const { return v.index() == 2 || v.index() == 3; }
    bool isString() const { return v.index() == 4; }
    bool isArray() const { return v.index() == 5; }
    bool isObject() const { return v.index() == 6; }
    /// Three numbers.
    bool isVec3() const;

    bool asBool() const { return std::get<bool>(v); }
    std::int64_t asInt() const { return isInt() ? std::get<std::int64_t>(v) : static_cast<std::int64_t>(std::get<double>(v)); }
    double asNumber() const { return isInt() ? static_cast<double>(std::get<std::int64_t>(v)) : std::get<double>(v); }
    const std::string& asString() const { return std::get<std::string>(v); }
    const Array& asArray() const { return std::get<Array>(v); }
    Array& asArray() { return std::get<Array>(v); }
    const Object& asObject() const { return std::get<Object>(v); }
    Object& asObject() { return std::get<Object>(v); }
    Vec3 asVec3() const;

    /// Member of an object, or nullptr.
    const Value* find(std::string_view key) const;
    /// Sets (or adds) a member; turns null into an object.
    Value& set(std::string key, Value val);
    /// "null", "bool", "int", "number", "string", "array" or "object".
    const char* typeName() const;

    bool operator==(const Value& o) const { return v == o.v; }

    /// Compact JSON text.
    std::string dump() const;

    /// Where this value started in the text it was parsed from (1-based; 0 when not parsed).
    int line = 0, column = 0;

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Array, Object> v;
};

/// Outcome of parsing JSON text; on failure `error` says what and line:column where.
/// Every parsed value carries its own line and column, so later checks can point at it too.
struct JsonParse {
    std::optional<Value> value;
    std::string error;
    int line = 0, column = 0;
};
JsonParse parseJson(std::string_view text);

}  // namespace engine
