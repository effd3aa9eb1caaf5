#pragma once
// Text settings by key, kept in one SQLite file in the data folder.
//
// Every write is on disk when the call returns, so a killed game or a flat battery never loses
// what was saved. A file that is not a healthy store of ours is reported and left exactly as it
// is; the game then runs on an in-memory store for that session. Use from one thread.
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// A store operation that failed after opening: the message names the file.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SettingsStore {
public:
    // Opens the store file, creating it (and its folder) when absent. Never throws for a bad
    // file: a damaged, foreign or unreadable one is logged as an error and untouched, and an
    // in-memory store comes back instead.
    static std::unique_ptr<SettingsStore> open(const std::filesystem::path& file);
    static std::unique_ptr<SettingsStore> inMemory();

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Reads and writes throw StoreError when the file fails (disk full, file removed).
    bool hasKey(std::string_view key) const;
    std::optional<std::string> getText(std::string_view key) const;  // none when absent
    void setText(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);  // an absent key is no error
    void deleteAll();

    // Every write is already committed; kept for callers that save at checkpoints.
    void save() {}

    bool isPersistent() const { return persistent_; }
    // The file asked for, also when open() fell back to memory; empty for inMemory().
    const std::filesystem::path& file() const { return file_; }

private:
    SettingsStore(sqlite3* db, std::filesystem::path file, bool persistent);
    void close();
    std::string where() const;
    [[noreturn]] void fail(std::string_view action) const;
    void commit(sqlite3_stmt* statement, std::string_view action);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* eraseAll_ = nullptr;
    std::filesystem::path file_;
    bool persistent_ = false;
};

}  // namespace engine
