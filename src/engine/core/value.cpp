#include "value.h"

#include <nlohmann/json.hpp>

namespace engine {

bool Value::isVec3() const {
    if (!isArray()) return false;
    auto& a = asArray();
    return a.size() == 3 && a[0].isNumber() && a[1].isNumber() && a[2].isNumber();
}

Vec3 Value::asVec3() const {
    auto& a = asArray();
    return {static_cast<float>(a.at(0).asNumber()), static_cast<float>(a.at(1).asNumber()),
            static_cast<float>(a.at(2).asNumber())};
}

const Value* Value::find(std::string_view key) const {
    if (!isObject()) return nullptr;
    for (auto& [k, val] : asObject())
        if (k == key) return &val;
    return nullptr;
}

Value& Value::set(std::string key, Value val) {
    if (isNull()) v = Object{};
    auto& o = asObject();
    for (auto& [k, existing] : o)
        if (k == key) return existing = std::move(val);
    o.emplace_back(std::move(key), std::move(val));
    return o.back().second;
}

const char* Value::typeName() const {
    static const char* names[] = {"null", "bool", "int", "number", "string", "array", "object"};
    return names[v.index()];
}

namespace {

nlohmann::ordered_json toJson(const Value& v) {
    if (v.isNull()) return nullptr;
    if (v.isBool()) return v.asBool();
    if (v.isInt()) return v.asInt();
    if (v.isNumber()) {
        double d = v.asNumber();
        return std::isfinite(d) ? nlohmann::ordered_json(d) : nlohmann::ordered_json(nullptr);
    }
    if (v.isString()) return v.asString();
    if (v.isArray()) {
        auto j = nlohmann::ordered_json::array();
        for (auto& e : v.asArray()) j.push_back(toJson(e));
        return j;
    }
    auto j = nlohmann::ordered_json::object();
    for (auto& [k, e] : v.asObject()) j[k] = toJson(e);
    return j;
}

Value fromJson(const nlohmann::ordered_json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::boolean: return j.get<bool>();
        case nlohmann::json::value_t::number_integer: return j.get<std::int64_t>();
        case nlohmann::json::value_t::number_unsigned: {
            auto u = j.get<std::uint64_t>();
            return u > static_cast<std::uint64_t>(INT64_MAX) ? Value(static_cast<double>(u)) : Value(static_cast<std::int64_t>(u));
        }
        case nlohmann::json::value_t::number_float: return j.get<double>();
        case nlohmann::json::value_t::string: return j.get<std::string>();
        case nlohmann::json::value_t::array: {
            Value::Array a;
            a.reserve(j.size());
            for (auto& e : j) a.push_back(fromJson(e));
            return a;
        }
        case nlohmann::json::value_t::object: {
            Value::Object o;
            for (auto it = j.begin(); it != j.end(); ++it) o.emplace_back(it.key(), fromJson(it.value()));
            return o;
        }
        default: return nullptr;
    }
}

}  // namespace

std::string Value::dump() const {
    return toJson(*this).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

JsonParse parseJson(std::string_view text) {
    JsonParse r;
    try {
        r.value = fromJson(nlohmann::ordered_json::parse(text.begin(), text.end()));
    } catch (const nlohmann::json::parse_error& e) {
        // Turn the byte offset into line:column for people editing the file.
        std::size_t at = std::min<std::size_t>(e.byte ? e.byte - 1 : 0, text.size());
        r.line = 1;
        r.column = 1;
        for (std::size_t i = 0; i < at; ++i) {
            if (text[i] == '\n') { ++r.line; r.column = 1; } else ++r.column;
        }
        std::string what = e.what();
        auto p = what.find("; ");
        r.error = p != std::string::npos ? what.substr(p + 2) : what;
    }
    return r;
}

}  // namespace engine
