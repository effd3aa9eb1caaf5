/*
 * Turns each change to a setting into an entry in owed_, then has keepOwed() write the whole map
 * to the database and empty it. Between calls the map is therefore empty unless a write was
 * refused. Reads look in owed_ first and ask the database only for what it doesn't settle, so they
 * see refused changes too. Closing and save() go through the same keepOwed().
 */
#include "engine/storage/settings_store.h"

#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// The schema is also the measure for existing files: one that lacks a column named here is refused
// on opening.
constexpr SqliteFileKind kSettingsKind{
    "settings store",
    0x52526E53,  // "RRnS": kept in the header, so a file is known as ours before SQLite reads it
    1,           // the layout of the settings table
    "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID",
};

// The statements, prepared once.
enum Query { kSelect, kUpsert, kErase, kEraseAll, kQueryCount };

// Indexed by Query, so both lists must keep the same order.
constexpr const char* kSql[kQueryCount] = {
    "SELECT value FROM settings WHERE key = ?1",
    "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)",
    "DELETE FROM settings WHERE key = ?1",
    "DELETE FROM settings",
};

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

// keepOwed() handles StoreError itself; any other exception leaving a destructor would end the
// program.
SettingsStore::~SettingsStore() {
    if (owedChanges() == 0) return;
    try {
        keepOwed();
    } catch (...) {
        // Closing never throws; the warning has said already that progress is not kept.
    }
}

bool SettingsStore::hasKey(std::string_view key) const {
    return getText(key).has_value();
}

// An owed deletion is an entry without text, so it answers "absent" even while the file still has
// the key. The map comes before owedClearAll_ so that a key set after deleteAll() is found.
std::optional<std::string> SettingsStore::getText(std::string_view key) const {
    if (auto owed = owed_.find(key); owed != owed_.end()) return owed->second;
    if (owedClearAll_) return std::nullopt;
    auto use = db_.use(kSelect, keyAction("reading", key));
    if (!use.text(key).row()) return std::nullopt;
    return use.textAt(0);
}

void SettingsStore::setText(std::string_view key, std::string_view value) {
    auto [at, added] = owed_.try_emplace(std::string(key), std::string(value));
    if (!added) at->second = std::string(value);
    keepOwed();
}

void SettingsStore::deleteKey(std::string_view key) {
    auto [at, added] = owed_.try_emplace(std::string(key), std::nullopt);
    if (!added) at->second.reset();
    keepOwed();
}

// Earlier owed changes no longer matter once everything goes: with three owed, owedChanges() drops
// to 1 if the file refuses this too.
void SettingsStore::deleteAll() {
    owed_.clear();
    owedClearAll_ = true;
    keepOwed();
}

bool SettingsStore::keepOwed() {
    if (owedChanges() == 0) return true;
    try {
        // All owed changes in one transaction: the file never holds half of them.
        db_.transaction("saving", [this] {
            // Must run before the loop, or it would erase the values set since deleteAll().
            if (owedClearAll_) db_.use(kEraseAll, "deleting all settings").write();
            for (const auto& [key, value] : owed_) {
                if (value) {
                    db_.use(kUpsert, keyAction("saving", key)).text(key).text(*value).write();
                } else {
                    db_.use(kErase, keyAction("deleting", key)).text(key).write();
                }
            }
        });
    } catch (const StoreError& e) {
        if (!warned_)
            log::warning(str(e.what(), "; progress is not being kept for now: it stays in memory ",
                             "for this session and is saved once the disk has room"));
        warned_ = true;
        return false;
    }
    // Reached only when the transaction did not throw, so a refused write leaves every change owed
    // for the next try.
    owed_.clear();
    owedClearAll_ = false;
    if (warned_) log::info(str("Settings are being kept again in \"", file().string(), '"'));
    warned_ = false;
    return true;
}

void SettingsStore::save() {
    // With writes still refused, a fold has nothing new to bring into the file.
    if (!keepOwed()) return;
    try {
        db_.checkpoint();
    } catch (const StoreError& e) {
        // foldWarned_ is not reset on success, unlike warned_, so this is said once per store.
        if (!foldWarned_) log::warning(str(e.what(), "; what was saved stays in its log"));
        foldWarned_ = true;
    }
}

}  // namespace engine
