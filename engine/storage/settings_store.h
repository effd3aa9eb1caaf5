#pragma once
// Text settings by key, kept in one SQLite file in the data folder.
//
// Every write is on disk when the call returns, so a killed game or a flat battery never loses
// what was saved. A file that is not a healthy store of ours is reported and left exactly as it
// is; the game then runs on an in-memory store for that session. Use from one thread.
//
// A write the file refuses (the disk is full) never fails the caller: the change is kept in
// memory, where reads see it, one warning says that progress is not being kept and why, and
// every later write (and closing the store) tries again to write everything still owed, so
// saving resumes by itself once there is room.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/storage/sqlite_file.h"

namespace engine {

class SettingsStore {
public:
    // Opens the store file, creating it (and its folder) when absent. Never throws for a bad
    // file: a damaged, foreign or unreadable one is logged as an error and untouched, and an
    // in-memory store comes back instead. A healthy file that cannot be written (read-only, or
    // another copy of the game holds the folder) is copied into that store: the session starts
    // from what was kept and keeps nothing (see SqliteFile::openOrInMemory).
    static std::unique_ptr<SettingsStore> open(const std::filesystem::path& file);
    static std::unique_ptr<SettingsStore> inMemory();

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    // A last try at writing what is still owed.
    ~SettingsStore();

    // Reads throw StoreError (sqlite_file.h) when the file fails; writes never do (see above).
    bool hasKey(std::string_view key) const;
    std::optional<std::string> getText(std::string_view key) const;  // none when absent
    void setText(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);  // an absent key is no error
    void deleteAll();

    // Every write is already committed and durable in the write-ahead log; save() writes what
    // is owed and folds the log into the main file, so the file alone holds everything (a copy
    // of it, a backup). A fold that fails loses nothing (the log keeps it): one warning.
    void save();

    // Changes held in memory because the file refused them; 0 when everything is on disk.
    std::size_t owedChanges() const { return owed_.size() + (owedClearAll_ ? 1 : 0); }

    bool isPersistent() const { return db_.isPersistent(); }
    // The file asked for, also when open() fell back to memory; empty for inMemory().
    const std::filesystem::path& file() const { return db_.file(); }

private:
    explicit SettingsStore(SqliteFile db) : db_(std::move(db)) {}
    // Writes everything owed in one transaction; false (warned once) when the file refuses.
    bool keepOwed();

    SqliteFile db_;
    // Owed changes by key: a text to save, or none for a deletion; with owedClearAll_ the file's
    // entries go first.
    std::map<std::string, std::optional<std::string>, std::less<>> owed_;
    bool owedClearAll_ = false;
    bool warned_ = false;      // the one warning of this spell of refused writes
    bool foldWarned_ = false;  // the one warning about folding the log
};

}  // namespace engine
