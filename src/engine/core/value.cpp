/*
 * Reads JSON text into Value trees and writes them back, and holds the Value members defined
 * outside the header. Each text gets its own Reader, whose cursor moves through advance() alone,
 * so that line and column stay in step with it. Nested values are read by recursion, and each is
 * stamped with the place where it began. A syntax error is thrown as the Reader's private Error,
 * and run() turns it into JsonParse fields. Writing is a second recursion, which appends to one
 * string.
 */
#include "value.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/utf8.h"

namespace engine {

std::optional<std::int64_t> wholeNumber(double d) {
    constexpr double kLimit = 9007199254740992.0;  // 2^53: every integer up to it is exact
    // The range test has to come before the cast, because converting a double that int64 cannot
    // hold is undefined. 1e300 equals its own floor, so the limit is what stops it; 2^53 itself
    // passes.
    if (!std::isfinite(d) || d != std::floor(d) || std::abs(d) > kLimit) return std::nullopt;
    return static_cast<std::int64_t>(d);
}

// Integers and fractions both count, so [1, 2.5, 3] is a vector; two or four numbers are not.
bool Value::isVec3() const {
    if (!isArray()) return false;
    auto& a = asArray();
    return a.size() == 3 && a[0].isNumber() && a[1].isNumber() && a[2].isNumber();
}

Vec3 Value::asVec3() const {
    // Throws std::bad_variant_access when this is no array or an element is no number, and
    // std::out_of_range for fewer than three elements. A fourth element is ignored, so ask
    // isVec3() first where the shape matters.
    auto& a = asArray();
    return {static_cast<float>(a.at(0).asNumber()), static_cast<float>(a.at(1).asNumber()),
            static_cast<float>(a.at(2).asNumber())};
}

// A linear search in which the first match wins. Parsing keeps repeated names, so {"a":1,"a":2}
// finds 1. The pointer goes stale once set() adds a member, since the vector may move.
const Value* Value::find(std::string_view key) const {
    if (!isObject()) return nullptr;
    for (auto& [k, val] : asObject())
        if (k == key) return &val;
    return nullptr;
}

Value& Value::set(std::string key, Value val) {
    // Only null is turned into an object; on a number, string or array the asObject() below throws
    // std::bad_variant_access.
    if (isNull()) v = Object{};
    auto& o = asObject();
    // A known name keeps its position and has its whole value replaced, line and column included.
    // The returned reference holds until another member is added.
    for (auto& [k, existing] : o)
        if (k == key) return existing = std::move(val);
    o.emplace_back(std::move(key), std::move(val));
    return o.back().second;
}

const char* Value::typeName() const {
    // Indexed by the variant's alternative, so the order here must match the declaration of `v`.
    static const char* names[] = {"null", "bool", "int", "number", "string", "array", "object"};
    return names[v.index()];
}

namespace {

// Containers are written here, scalars by nlohmann: its ordered objects look every key up,
// which makes a large object quadratic.
void write(std::string& out, const Value& v) {
    // With this handler invalid UTF-8 is written as U+FFFD; nlohmann's default would throw from
    // dump().
    constexpr auto replace = nlohmann::json::error_handler_t::replace;
    // isInt() must be asked before isNumber(), which is true for integers too: 9007199254740993
    // sent through a double would come out as 9007199254740992.
    if (v.isNull()) out += "null";
    else if (v.isBool()) out += v.asBool() ? "true" : "false";
    else if (v.isInt()) out += std::to_string(v.asInt());
    else if (v.isNumber()) {
        double d = v.asNumber();
        // JSON has no spelling for NaN or infinity, so both become null and read back as null.
        out += std::isfinite(d) ? nlohmann::json(d).dump() : "null";
    } else if (v.isString()) out += nlohmann::json(v.asString()).dump(-1, ' ', false, replace);
    else if (v.isArray()) {
        out += '[';
        bool first = true;
        for (auto& e : v.asArray()) {
            if (!first) out += ',';
            first = false;
            write(out, e);
        }
        out += ']';
    } else {
        out += '{';
        bool first = true;
        for (auto& [k, e] : v.asObject()) {
            if (!first) out += ',';
            first = false;
            out += nlohmann::json(k).dump(-1, ' ', false, replace);
            out += ':';
            write(out, e);
        }
        out += '}';
    }
}

}  // namespace

std::string Value::dump() const {
    std::string out;
    write(out, *this);
    return out;
}

namespace {

/// Recursive-descent JSON reader that remembers where each value began.
class Reader {
public:
    // Keeps a view, not a copy: the text must stay alive until run() returns.
    explicit Reader(std::string_view t) : text(t) {}

    JsonParse run() {
        JsonParse r;
        try {
            skipSpace();
            Value v = value(0);
            skipSpace();
            // One text holds one value, so "1 2" fails here. `r.value` is set after this check,
            // which leaves it empty on failure.
            if (pos < text.size()) fail("unexpected text after the JSON value");
            r.value = std::move(v);
        } catch (const Error& e) {
            r.error = e.what;
            r.line = e.line;
            r.column = e.column;
        }
        return r;
    }

private:
    struct Error { std::string what; int line, column; };
    // Bounds the recursion so that hostile nesting cannot exhaust the stack. The outermost value
    // has depth 0, so depth 256 is still read and 257 fails.
    static constexpr int kMaxDepth = 256;

    [[noreturn]] void fail(const std::string& what) { throw Error{what, line, column()}; }
    // Counts bytes from the start of the line, beginning at 1; a two-byte character moves the
    // column by two.
    int column() const { return static_cast<int>(pos - lineStart) + 1; }
    bool atEnd() const { return pos >= text.size(); }
    // A NUL byte in the text looks the same as the end, so callers that must tell them apart ask
    // atEnd().
    char peek() const { return atEnd() ? '\0' : text[pos]; }
    // Must not be called at the end, as it reads text[pos] unchecked.
    void advance() {
        if (text[pos] == '\n') { ++line; lineStart = pos + 1; }
        ++pos;
    }
    void skipSpace() {
        while (!atEnd() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) advance();
    }
    void expect(char c, const char* what) {
        if (peek() != c) fail(std::string("expected ") + what);
        advance();
    }
    void word(std::string_view w) {
        if (text.substr(pos, w.size()) != w) fail("invalid literal");
        for (std::size_t i = 0; i < w.size(); ++i) advance();
    }

    Value value(int depth) {
        if (depth > kMaxDepth) fail("nested too deeply");
        // Taken before reading, since the cursor will stand past the value afterwards.
        int l = line, c = column();
        Value v;
        char ch = peek();
        if (atEnd()) fail("unexpected end of input");
        if (ch == '{') v = object(depth);
        else if (ch == '[') v = array(depth);
        else if (ch == '"') v = Value(string());
        else if (ch == 't') { word("true"); v = Value(true); }
        else if (ch == 'f') { word("false"); v = Value(false); }
        else if (ch == 'n') { word("null"); v = Value(nullptr); }
        else if (ch == '-' || (ch >= '0' && ch <= '9')) v = number();
        else fail(std::string("unexpected character '") + (static_cast<unsigned char>(ch) < 0x20 ? '?' : ch) + "'");
        // Stamped last, because the assignments to `v` above overwrite its line and column as
        // well.
        v.line = l;
        v.column = c;
        return v;
    }

    Value object(int depth) {
        advance();  // {
        Value::Object o;
        skipSpace();
        if (peek() == '}') { advance(); return Value(std::move(o)); }
        for (;;) {
            skipSpace();
            if (peek() != '"') fail("expected a member name in double quotes");
            std::string key = string();
            skipSpace();
            expect(':', "':' after a member name");
            skipSpace();
            o.emplace_back(std::move(key), value(depth + 1));
            skipSpace();
            // After a comma the loop insists on another name, so {"a":1,} is refused.
            if (peek() == ',') { advance(); continue; }
            if (peek() == '}') { advance(); return Value(std::move(o)); }
            fail("expected ',' or '}' in an object");
        }
    }

    Value array(int depth) {
        advance();  // [
        Value::Array a;
        skipSpace();
        if (peek() == ']') { advance(); return Value(std::move(a)); }
        for (;;) {
            skipSpace();
            a.push_back(value(depth + 1));
            skipSpace();
            if (peek() == ',') { advance(); continue; }
            if (peek() == ']') { advance(); return Value(std::move(a)); }
            fail("expected ',' or ']' in an array");
        }
    }

    unsigned hex4() {
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = peek();
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
            else fail("invalid \\u escape");
            advance();
        }
        return v;
    }

    std::string string() {
        advance();  // opening quote
        std::string out;
        for (;;) {
            if (atEnd()) fail("unterminated string");
            char c = text[pos];
            if (c == '"') { advance(); return out; }
            // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative
            // and be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) fail("control character in a string");
            if (c != '\\') { out += c; advance(); continue; }
            advance();
            char e = peek();
            if (atEnd()) fail("unterminated string");
            advance();
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned cp = hex4();
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (text.substr(pos, 2) != "\\u") fail("unpaired surrogate in \\u escape");
                        advance();
                        advance();
                        unsigned lo = hex4();
                        if (lo < 0xDC00 || lo > 0xDFFF) fail("unpaired surrogate in \\u escape");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        fail("unpaired surrogate in \\u escape");
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default: fail("invalid escape in a string");
            }
        }
    }

    Value number() {
        std::size_t start = pos;
        bool isFloat = false;
        if (peek() == '-') advance();
        // A leading zero ends the integer part, so in "01" the 1 is left over and the caller
        // rejects it.
        if (peek() == '0') advance();
        else if (peek() >= '1' && peek() <= '9') while (peek() >= '0' && peek() <= '9') advance();
        else fail("invalid number");
        if (peek() == '.') {
            isFloat = true;
            advance();
            if (!(peek() >= '0' && peek() <= '9')) fail("invalid number");
            while (peek() >= '0' && peek() <= '9') advance();
        }
        if (peek() == 'e' || peek() == 'E') {
            isFloat = true;
            advance();
            if (peek() == '+' || peek() == '-') advance();
            if (!(peek() >= '0' && peek() <= '9')) fail("invalid number");
            while (peek() >= '0' && peek() <= '9') advance();
        }
        // strtoll and strtod need a terminating NUL, which a view does not promise.
        std::string s(text.substr(start, pos - start));
        if (!isFloat) {
            // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE
            // would mislead the test below.
            errno = 0;
            long long v = std::strtoll(s.c_str(), nullptr, 10);
            // An integer too large for int64 falls through and is read as a double, as
            // 9223372036854775808 is.
            if (errno != ERANGE) return Value(static_cast<std::int64_t>(v));
        }
        return Value(std::strtod(s.c_str(), nullptr));
    }

    std::string_view text;
    std::size_t pos = 0, lineStart = 0;
    int line = 1;
};

}  // namespace

JsonParse parseJson(std::string_view text) {
    // A byte-order mark is not JSON, but editors like to add one.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // The reader does not see the mark, so first-line columns count from the byte after it.
    return Reader(text).run();
}

}  // namespace engine
