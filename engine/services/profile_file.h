#pragma once
// Opening the games profile's SQLite file with the same care as the settings store: a file is
// recognised as ours by its header before SQLite reads it, checked page by page, never
// replaced or repaired, made complete under a temporary name before it takes its own, and
// written in WAL mode with full syncs so that each commit is on disk when it returns.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;

namespace engine {

// A profile file that cannot be used, or a write that failed; the message names the file.
struct ProfileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How a kind of file of ours is recognised and made.
struct DbFileKind {
    std::string what;             // in messages: "Games profile"
    std::uint32_t applicationId;  // PRAGMA application_id, offset 68 of the header
    int formatVersion;            // PRAGMA user_version of the layout below
    std::string schema;           // the CREATE statements of a new file
    // Queries (LIMIT 0) that prepare and run on a healthy file of this version.
    std::vector<std::string> tableChecks;
};

// Opens a healthy file of the kind, making it (and its folder) when absent. Throws
// ProfileError, and leaves the file exactly as it was, when it is damaged, foreign, of a newer
// version or cannot be opened for writing. The caller closes the connection.
sqlite3* openDbFile(const std::filesystem::path& file, const DbFileKind& kind);
// A fresh in-memory database with the kind's schema.
sqlite3* openMemoryDb(const DbFileKind& kind);

// Whether a file that was open was removed or moved since (writes would go nowhere).
bool dbFileHasMoved(sqlite3* db);
std::string dbErrorText(sqlite3* db);

}  // namespace engine
