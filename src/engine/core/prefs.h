// Persistent integer preferences, kept as one small JSON object on disk.
#pragma once
#include <filesystem>
#include <map>
#include <string>

#include "log.h"

namespace engine {

/// Integer key/value store with crash-safe saving; keys are UTF-8.
class Prefs {
public:
    /// Store backed by `file` (e.g. DATA_DIR/prefs.json); empty path = memory only. Loads at once.
    explicit Prefs(std::filesystem::path file = {}, Log* log = nullptr);
    /// True when `key` holds a value.
    bool has(const std::string& key) const;
    /// The value under `key`, or `fallback` when there is none.
    int get(const std::string& key, int fallback = 0) const;
    /// Stores `value` under `key` (in memory until save()).
    void set(const std::string& key, int value);
    /// Drops `key`, if present.
    void remove(const std::string& key);
    /// Drops every key; the next save() writes an empty store.
    void deleteAll();
    /// Writes the file if anything changed (temp file, fsync, rename). Another game may share
    /// the file: under the data folder's lock the file is read again and only this store's own
    /// changes since it last read or wrote it (set, removed, everything dropped) are made to
    /// what it holds now, so what the other saved stays; the store then holds the merged values.
    /// False, with one log line, on failure.
    bool save();
    /// True when there are changes that save() has not written yet.
    bool dirty() const { return dirty_; }
    /// Why the last save() did not reach the disk (one line), empty after one that did.
    const std::string& saveError() const { return saveError_; }
    /// Every stored entry, ordered by key.
    const std::map<std::string, int>& values() const { return values_; }
    /// The backing file; empty for a memory-only store.
    const std::filesystem::path& path() const { return file; }

private:
    void load();
    /// The file's values into `out`: false with a warning (the file set aside) when it is broken.
    bool read(std::map<std::string, int>& out, const char* then);
    void warn(const std::string& line) const;

    std::filesystem::path file;
    Log* log;
    std::map<std::string, int> values_;
    std::map<std::string, int> base;  // what the file held when this store last read or wrote it
    bool cleared = false;              // deleteAll since then
    bool dirty_ = false;
    std::string saveError_;
    std::string droppedFrom;           // the text whose bad values were last said and copied aside
};

}  // namespace engine
