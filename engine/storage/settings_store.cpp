/*
 * Keeps text values under text keys in one SQLite table, in a file or in memory. Each method picks
 * a prepared statement by its Query number, passes along words saying what is being done, binds
 * its texts and then reads a row or writes.
 */
#include "engine/storage/settings_store.h"

#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr SqliteFileKind kSettingsKind{
    "settings store",
    0x52526E53,  // "RRnS": kept in the header, so a file is known as ours before SQLite reads it
    1,           // the layout of the settings table
    "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID",
};

// The statements, prepared once.
enum Query { kSelect, kUpsert, kErase, kEraseAll, kQueryCount };

// Query numbers index this list, so both must keep the same order; otherwise deleteKey could run
// another statement.
constexpr const char* kSql[kQueryCount] = {
    "SELECT value FROM settings WHERE key = ?1",
    "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)",
    "DELETE FROM settings WHERE key = ?1",
    "DELETE FROM settings",
};

// For example, "saving" and "volume" give: saving "volume".
std::string keyAction(std::string_view verb, std::string_view key) {
    return str(verb, " \"", key, '"');
}

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::open(const fs::path& file) {
    return std::unique_ptr<SettingsStore>(new SettingsStore(SqliteFile::openOrInMemory(
        file, kSettingsKind, kSql,
        "Settings are kept in memory only: progress will not be kept this session")));
}

std::unique_ptr<SettingsStore> SettingsStore::inMemory() {
    return std::unique_ptr<SettingsStore>(
        new SettingsStore(SqliteFile::inMemory(kSettingsKind, kSql)));
}

bool SettingsStore::hasKey(std::string_view key) const {
    auto use = db_.use(kSelect, keyAction("reading", key));
    return use.text(key).row();
}

std::optional<std::string> SettingsStore::getText(std::string_view key) const {
    auto use = db_.use(kSelect, keyAction("reading", key));
    // No row means no such key, so a stored empty text is still told apart from a missing one.
    if (!use.text(key).row()) return std::nullopt;
    return use.textAt(0);
}

void SettingsStore::setText(std::string_view key, std::string_view value) {
    auto use = db_.use(kUpsert, keyAction("saving", key));
    // The order matters: the key is ?1 and the value ?2. Saving a key again replaces its row.
    use.text(key).text(value).write();
}

void SettingsStore::deleteKey(std::string_view key) {
    auto use = db_.use(kErase, keyAction("deleting", key));
    // Deleting a key that is not there matches no row, which SQL does not treat as an error.
    use.text(key).write();
}

void SettingsStore::deleteAll() {
    db_.use(kEraseAll, "deleting all settings").write();
}

}  // namespace engine
