#include "prefs.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "engine/core/internal/files.h"
#include "engine/core/read_file.h"
#include "engine/core/utf8.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Preferences are a handful of integers; anything this big is not ours.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

// Keeps a log line short and on one line when a file carries an absurd key.
std::string shortKey(const std::string& key) { return oneLine(key, 60); }

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest is what matters.
std::string parseMessage(const json::exception& e) {
    std::string what = e.what();
    if (auto p = what.find("] "); !what.empty() && what[0] == '[' && p != std::string::npos) what.erase(0, p + 2);
    // The message quotes raw bytes of the file, which need not be UTF-8; log lines must be.
    return oneLine(what, 400);
}

// Checks that `text` is an object of ints and fills `out`; on failure returns what is wrong.
std::optional<std::string> parseStore(const std::string& text, std::map<std::string, int>& out) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        // parse_error for broken text, out_of_range for numbers like 1e999.
        return "does not parse (" + parseMessage(e) + ")";
    }
    if (!doc.is_object()) return std::string("is not a JSON object");
    for (const auto& [key, v] : doc.items()) {
        if (!v.is_number_integer()) return "has a non-integer value under \"" + shortKey(key) + "\"";
        bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)
                                           : v.get<std::int64_t>() >= INT_MIN && v.get<std::int64_t>() <= INT_MAX;
        if (!fits) return "has a value out of int range under \"" + shortKey(key) + "\"";
        out[key] = static_cast<int>(v.get<std::int64_t>());
    }
    return std::nullopt;
}


}  // namespace

Prefs::Prefs(fs::path f, Log* l) : file(std::move(f)), log(l) { load(); }

void Prefs::warn(const std::string& line) const {
    if (log) log->warning(line);
}

void Prefs::load() {
    if (file.empty()) return;
    std::error_code ec;
    // A temp file is only ever left by a save that died before its rename: the real file (or
    // none) is what was last saved. unlink drops a link itself, never what it points at.
    ::unlink(stagingPath(file).c_str());
    auto status = fs::status(file, ec);
    if (ec || status.type() == fs::file_type::not_found) {
        // A data dir that is not there yet (or is a file) means no file: save() reports that one.
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
            warn("prefs: cannot read " + file.string() + " (" + ec.message() + "), starting empty");
        return;
    }
    if (status.type() != fs::file_type::regular) {
        warn("prefs: " + file.string() + " is not a regular file, starting empty");
        return;
    }

    std::optional<std::string> problem;
    std::string text;
    auto size = fs::file_size(file, ec);
    if (!ec && size > kMaxFileBytes) {
        problem = "is too large (" + std::to_string(size) + " bytes)";
    } else {
        // The reader checks again what it opened: the file may have changed since the look above.
        std::string error;
        auto read = readFile(file, kMaxFileBytes, &error);
        if (!read) {
            warn("prefs: " + error + ", starting empty");
            return;
        }
        text = std::move(*read);
        std::map<std::string, int> parsed;
        problem = parseStore(text, parsed);
        if (!problem) {
            values_ = std::move(parsed);
            return;
        }
    }

    // Keep the broken file for inspection; the next save writes a fresh one in its place.
    fs::path bad = file;
    bad += ".bad";
    fs::rename(file, bad, ec);
    std::string line = "prefs: " + file.string() + " " + *problem;
    if (ec)
        line += "; could not set it aside as " + bad.filename().string() + " (" + ec.message() + "), left in place";
    else
        line += "; set aside as " + bad.filename().string();
    warn(line + ", starting empty");
}

bool Prefs::has(const std::string& key) const { return values_.count(key) > 0; }

int Prefs::get(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void Prefs::set(const std::string& key, int value) {
    auto [it, inserted] = values_.try_emplace(key, value);
    if (inserted || it->second != value) {
        it->second = value;
        dirty_ = true;
    }
}

void Prefs::remove(const std::string& key) {
    if (values_.erase(key) > 0) dirty_ = true;
}

void Prefs::deleteAll() {
    values_.clear();
    dirty_ = true;
}

bool Prefs::save() {
    if (!dirty_) return true;
    if (file.empty()) {
        dirty_ = false;
        return true;
    }
    auto fail = [&](const std::string& what) {
        warn("prefs: could not save " + file.string() + ": " + what);
        return false;
    };

    const fs::path dir = file.parent_path();
    std::error_code ec;
    if (!dir.empty()) {
        fs::create_directories(dir, ec);
        if (ec) return fail("cannot create " + dir.string() + " (" + ec.message() + ")");
    }

    json doc = json::object();
    for (const auto& [key, value] : values_) doc[key] = value;
    // A key that is not valid UTF-8 is written with replacement characters rather than failing the save.
    const std::string text = doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";

    if (std::string why = writeFileAtomically(file, text); !why.empty()) return fail(why);
    dirty_ = false;
    return true;
}

}  // namespace engine
