#include "prefs.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>
#include <system_error>

#include "engine/core/internal/files.h"
#include "engine/core/read_file.h"
#include "engine/core/utf8.h"
#include "engine/core/value.h"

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

// A value as the warning quotes it: short, on one line.
std::string shownValue(const json& v) { return oneLine(v.dump(-1, ' ', false, json::error_handler_t::replace), 40); }

// The integer under one key, or why it is not one. One rule with automation's: a number with no
// fraction however it is written (4, 4.0, 4e0), within int.
std::optional<int> intValue(const json& v, std::string& why) {
    std::optional<std::int64_t> n;
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)) n = v.get<std::int64_t>();
    } else if (v.is_number_integer()) {
        n = v.get<std::int64_t>();
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        n = wholeNumber(d);
        if (!n && d != std::floor(d)) {
            why = "a non-integer value " + shownValue(v);
            return std::nullopt;
        }
    } else {
        const std::string type = v.type_name();
        why = v.is_null() ? std::string("null") : (type[0] == 'a' || type[0] == 'o' ? "an " : "a ") + type + " " + shownValue(v);
        why += " where an integer belongs";
        return std::nullopt;
    }
    if (!n || *n < INT_MIN || *n > INT_MAX) {
        why = "a value out of int range " + shownValue(v);
        return std::nullopt;
    }
    return static_cast<int>(*n);
}

// What parseStore found.
struct Parsed {
    std::optional<std::string> broken;  // the whole file is unreadable: why
    std::vector<std::string> dropped;   // values that are not integers: one line each
};

// Fills `out` with every integer value of the object in `text`; the rest is dropped and said.
Parsed parseStore(const std::string& text, std::map<std::string, int>& out) {
    Parsed r;
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        // parse_error for broken text, out_of_range for numbers like 1e999.
        r.broken = "does not parse (" + parseMessage(e) + ")";
        return r;
    }
    if (!doc.is_object()) {
        r.broken = "is not a JSON object";
        return r;
    }
    for (const auto& [key, v] : doc.items()) {
        std::string why;
        if (auto n = intValue(v, why)) out[key] = *n;
        else r.dropped.push_back("\"" + shortKey(key) + "\" holds " + why);
    }
    return r;
}

// A file with this many dropped values says the first few and counts the rest.
constexpr std::size_t kDroppedNamed = 5;

}  // namespace

Prefs::Prefs(fs::path f, Log* l) : file(std::move(f)), log(l) { load(); }

void Prefs::warn(const std::string& line) const {
    if (log) log->warning(line);
}

void Prefs::load() {
    if (file.empty()) return;
    {
        // A staging file is only ever left by a save that died before its rename: the real
        // file (or none) is what was last saved. Under the folder's lock no other game is in
        // the middle of a save, so none of them is anyone's write in flight. unlink drops a
        // link itself, never what it points at.
        FolderLock lock(file.parent_path(), 500);
        std::error_code ec;
        if (lock.held())
            for (const auto& entry : fs::directory_iterator(file.parent_path().empty() ? fs::path(".") : file.parent_path(), ec))
                if (isStagingOf(file, entry.path().filename().string())) ::unlink(entry.path().c_str());
    }
    read(values_, "starting empty");
    base = values_;
}

bool Prefs::read(std::map<std::string, int>& out, const char* then) {
    out.clear();
    std::error_code ec;
    auto status = fs::status(file, ec);
    if (ec || status.type() == fs::file_type::not_found) {
        // A data dir that is not there yet (or is a file) means no file: save() reports that one.
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
            warn("prefs: cannot read " + file.string() + " (" + ec.message() + "), " + then);
        return true;
    }
    if (status.type() != fs::file_type::regular) {
        warn("prefs: " + file.string() + " is not a regular file, " + then);
        return false;
    }

    std::optional<std::string> problem;
    auto size = fs::file_size(file, ec);
    std::string text;
    if (!ec && size > kMaxFileBytes) {
        problem = "is too large (" + std::to_string(size) + " bytes)";
    } else {
        // The reader checks again what it opened: the file may have changed since the look above.
        std::string error;
        auto content = readFile(file, kMaxFileBytes, &error);
        if (!content) {
            warn("prefs: " + error + ", " + then);
            return false;
        }
        text = std::move(*content);
        std::map<std::string, int> parsed;
        Parsed got = parseStore(text, parsed);
        if (!got.broken) {
            out = std::move(parsed);
            // One bad value costs only itself: the rest is kept, the file as it was is copied
            // aside for inspection, and the next save writes it without them. Once said is
            // enough: the same text read again (the save's merge) is not said again.
            if (!got.dropped.empty() && text != droppedFrom) {
                droppedFrom = text;
                dirty_ = true;
                fs::path bad = file;
                bad += ".bad";
                std::string kept = writeFileAtomically(bad, text);
                std::string line = "prefs: " + file.string() + ": ";
                for (std::size_t i = 0; i < got.dropped.size() && i < kDroppedNamed; ++i) line += (i ? "; " : "") + got.dropped[i];
                if (got.dropped.size() > kDroppedNamed) line += "; and " + std::to_string(got.dropped.size() - kDroppedNamed) + " more";
                line += got.dropped.size() == 1 ? "; that value is dropped, the others kept" : "; those values are dropped, the others kept";
                line += kept.empty() ? "; the file as it was is copied to " + bad.filename().string()
                                     : "; could not copy it to " + bad.filename().string() + " (" + kept + ")";
                warn(line);
            }
            return true;
        }
        problem = got.broken;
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
    warn(line + ", " + then);
    return false;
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
    cleared = true;
    dirty_ = true;
}

bool Prefs::save() {
    if (!dirty_) return true;  // a failed save stays dirty
    if (file.empty()) {
        dirty_ = false;
        return true;
    }
    auto fail = [&](const std::string& what) {
        saveError_ = "could not save " + file.string() + ": " + what;
        warn("prefs: " + saveError_);
        return false;
    };

    const fs::path dir = file.parent_path();
    std::error_code ec;
    if (!dir.empty()) {
        fs::create_directories(dir, ec);
        if (ec) return fail("cannot create " + dir.string() + " (" + ec.message() + ")");
    }

    FolderLock lock(dir);
    if (!lock.held()) return fail("another game holds the data folder's lock");
    // What is on the disk now, with this store's own changes made to it.
    std::map<std::string, int> merged;
    if (!cleared) {
        read(merged, "writing this game's values");
        for (const auto& [key, value] : base)
            if (!values_.count(key)) merged.erase(key);
        for (const auto& [key, value] : values_)
            if (auto it = base.find(key); it == base.end() || it->second != value) merged[key] = value;
    } else {
        merged = values_;
    }

    json doc = json::object();
    for (const auto& [key, value] : merged) doc[key] = value;
    // A key that is not valid UTF-8 is written with replacement characters rather than failing the save.
    const std::string text = doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";

    if (std::string why = writeFileAtomically(file, text); !why.empty()) return fail(why);
    values_ = merged;
    base = std::move(merged);
    cleared = false;
    dirty_ = false;
    saveError_.clear();
    return true;
}

}  // namespace engine
