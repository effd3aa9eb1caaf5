#include "engine/storage/sqlite_file.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <system_error>

#include "engine/core/log.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "engine/storage/folder_claim.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Line breaks (and the spaces around them) become "; ".
std::string oneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '\n' && text[i] != '\r') {
            out += text[i++];
            continue;
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (!out.empty() && i < text.size()) out += "; ";
    }
    return out;
}

}  // namespace

StoreError::StoreError(std::string_view message) : std::runtime_error(oneLine(message)) {}

namespace {

constexpr std::size_t kHeaderSize = 100;
constexpr int kBusyTimeoutMs = 2000;  // a second game instance waits instead of failing

std::string utf8(const fs::path& path) {
    auto text = path.u8string();
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

// Messages start with the label: "Settings store".
std::string capitalised(std::string_view label) {
    std::string text(label);
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

std::string uncapitalised(std::string_view text) {
    std::string out(text);
    if (!out.empty()) out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
    return out;
}

std::string named(const fs::path& file, std::string_view label) {
    return str(capitalised(label), " \"", utf8(file), '"');
}

std::string quoted(const fs::path& path) {
    return str('"', utf8(path), '"');
}

fs::path folderOf(const fs::path& file) {
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

std::string kindOf(fs::file_type type) {
    switch (type) {
        case fs::file_type::not_found:
            return "does not exist";
        case fs::file_type::regular:
            return "is a file";
        case fs::file_type::directory:
            return "is a folder";
        default:
            return "is a special file (a device, a pipe or a socket)";
    }
}

// What stands at a path, in words: "is a folder", "is a link to "x", which does not exist".
std::string whatIs(const fs::path& path) {
    std::error_code ec;
    fs::file_status own = fs::symlink_status(path, ec);
    if (ec && own.type() != fs::file_type::not_found)
        return str("cannot be examined (", ec.message(), ")");
    if (!fs::is_symlink(own)) return kindOf(own.type());
    std::string link = str("is a link to ", quoted(fs::read_symlink(path, ec)));
    fs::file_status target = fs::status(path, ec);
    if (ec && target.type() != fs::file_type::not_found)
        return str(link, " that cannot be followed (", ec.message(), ")");
    if (target.type() == fs::file_type::not_found) return str(link, ", which does not exist");
    return str(link, ", which ", kindOf(target.type()));
}

// Why this process may not write the file (or, for WAL's side files, its folder); none when it
// may. Asked of the system as it applies to this process, so root's privileges count too.
std::optional<std::string> writeRefused(const fs::path& path) {
#ifndef _WIN32
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return std::nullopt;
    return std::string(std::strerror(errno));
#else
    (void)path;
    return std::nullopt;
#endif
}

std::optional<std::string> whyReadOnly(const fs::path& file) {
    if (auto why = writeRefused(file)) return str("the file cannot be written: ", *why);
    fs::path folder = folderOf(file);
    if (auto why = writeRefused(folder))
        return str("its folder ", quoted(folder), " cannot be written: ", *why);
    return std::nullopt;
}

// How a refused or unmade file is reported.
class Refuser {
public:
    Refuser(const fs::path& file, const SqliteFileKind& kind) : file_(file), kind_(kind) {}
    [[noreturn]] void reject(std::string_view problem) const {
        throw StoreError(
            str(named(file_, kind_.label), ' ', problem, "; the file is left as it is"));
    }
    [[noreturn]] void cannotCreate(std::string_view problem) const {
        throw StoreError(str(named(file_, kind_.label), " cannot be created: ", problem));
    }
    const SqliteFileKind& kind() const { return kind_; }

private:
    const fs::path& file_;
    const SqliteFileKind& kind_;
};

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

// SQLite's words, with the system's cause where the failure came from the system: "unable to
// open database file: Permission denied".
std::string errorText(sqlite3* db) {
    if (!db) return "out of memory";
    std::string text = sqlite3_errmsg(db);
    switch (sqlite3_errcode(db)) {
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_READONLY:
        case SQLITE_FULL:
        case SQLITE_PERM:
            if (int system = sqlite3_system_errno(db))
                text = str(text, ": ", std::strerror(system));
            break;
        default:
            break;
    }
    return text;
}

// A "file:" address for SQLite: every byte but the plainest escaped.
std::string fileAddress(const fs::path& file, std::string_view query) {
    std::string address = "file:";
    for (unsigned char c : utf8(fs::absolute(file))) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            address += static_cast<char>(c);
        } else {
            static const char* hex = "0123456789ABCDEF";
            address += '%';
            address += hex[c >> 4];
            address += hex[c & 0xF];
        }
    }
    return str(address, '?', query);
}

// SQLite takes UTF-8 names; an absolute one can never be taken for a "file:" address.
// `immutable` reads the main file as it is, with no locks and no side files.
int openDb(const fs::path& file, int flags, Db& db, bool immutable = false) {
    sqlite3* raw = nullptr;
    std::string name = immutable ? fileAddress(file, "immutable=1") : utf8(fs::absolute(file));
    if (immutable) flags |= SQLITE_OPEN_URI;
    int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    db.reset(raw);
    if (raw) sqlite3_extended_result_codes(raw, 1);
    return rc;
}

Db openMemory(const SqliteFileKind& kind) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK)
        throw StoreError(str("In-memory ", kind.label, " cannot be made: ", errorText(raw)));
    return db;
}

// Runs statements that need no parameters; the error text on failure.
std::optional<std::string> run(sqlite3* db, const std::string& sql) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return std::nullopt;
    return errorText(db);
}

struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The first column of every row, or none when the query fails.
std::optional<std::vector<std::string>> queryTexts(sqlite3* db, const char* sql,
                                                   std::string_view parameter = {}) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return std::nullopt;
    Statement statement(raw);
    if (sqlite3_bind_parameter_count(raw) > 0 &&
        sqlite3_bind_text64(raw, 1, parameter.data() ? parameter.data() : "", parameter.size(),
                            SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK)
        return std::nullopt;
    std::vector<std::string> texts;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        texts.emplace_back(text ? text : "");
    }
    if (rc != SQLITE_DONE) return std::nullopt;
    return texts;
}

// First column of the first row, or none when the query fails or has no rows.
std::optional<std::string> queryText(sqlite3* db, const char* sql) {
    auto texts = queryTexts(db, sql);
    if (!texts || texts->empty()) return std::nullopt;
    return texts->front();
}

// Makes a new entry in a folder survive power loss (SQLite syncs the file, not its folder).
void syncFolder(const fs::path& folder) {
#ifndef _WIN32
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#else
    (void)folder;
#endif
}

void createSchema(sqlite3* db, const SqliteFileKind& kind, const Refuser& refuse) {
    if (auto failed = run(
            db, str("BEGIN;PRAGMA application_id = ", kind.applicationId,
                    ";PRAGMA user_version = ", kind.formatVersion, ";", kind.schema, ";COMMIT;")))
        refuse.cannotCreate(*failed);
}

struct Table {
    std::string name;
    std::vector<std::string> columns;
};

// SQLite's own tables (sqlite_sequence, sqlite_stat1) are no part of a layout.
constexpr const char* kTableNames =
    "SELECT name FROM sqlite_schema WHERE type = 'table' AND substr(name, 1, 7) != 'sqlite_'";
constexpr const char* kColumnNames = "SELECT name FROM pragma_table_info(?1)";

// The tables the kind's schema makes, with their columns, as a scratch database shows them.
std::vector<Table> tablesOf(const SqliteFileKind& kind) {
    Db db = openMemory(kind);
    fs::path none = "in memory";
    createSchema(db.get(), kind, Refuser(none, kind));
    auto unreadable = [&] {
        return StoreError(str("In-memory ", kind.label, " cannot be read: ", errorText(db.get())));
    };
    auto names = queryTexts(db.get(), kTableNames);
    if (!names) throw unreadable();
    std::vector<Table> tables;
    for (std::string& name : *names) {
        auto columns = queryTexts(db.get(), kColumnNames, name);
        if (!columns) throw unreadable();
        tables.push_back({std::move(name), std::move(*columns)});
    }
    return tables;
}

// Looks at the raw header first, so a file that is not ours never reaches SQLite at all.
void checkHeader(const fs::path& file, const Refuser& refuse) {
    std::error_code ec;
    auto status = fs::status(file, ec);
    if (ec && status.type() != fs::file_type::not_found)
        refuse.reject(str("cannot be examined (", ec.message(), ")"));
    if (!fs::is_regular_file(status))
        refuse.reject(str(whatIs(file), ", not a ", refuse.kind().label));
    std::ifstream in(file, std::ios::binary);
    if (!in) refuse.reject(str("cannot be read (", std::strerror(errno), ")"));
    std::array<unsigned char, kHeaderSize> header{};
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    if (in.bad()) refuse.reject(str("cannot be read (", std::strerror(errno), ")"));
    auto got = in.gcount();
    std::string_view label = refuse.kind().label;
    if (got == 0) refuse.reject("is empty");
    if (static_cast<std::size_t>(got) < kHeaderSize)
        refuse.reject(str("is too short to be a ", label, " (damaged?)"));
    if (std::memcmp(header.data(), "SQLite format 3", 16) != 0)
        refuse.reject(str("is not a ", label, " (not an SQLite database)"));
    std::uint32_t id = (std::uint32_t{header[68]} << 24) | (std::uint32_t{header[69]} << 16) |
                       (std::uint32_t{header[70]} << 8) | std::uint32_t{header[71]};
    if (id != refuse.kind().applicationId)
        refuse.reject(str("is an SQLite database of another program or kind, not a ", label));
}

enum class Checked {
    Healthy,
    NeedsWriter,  // an interrupted write waits to be rolled back: only a writer may do that
    NeedsShm,     // a read-only look at a WAL file needs "-shm", which cannot be made here
    NoRoom,       // as NeedsShm, because the disk is full
};

// Throws for a file that is not healthy; only what SQLite calls corrupt is called damaged.
Checked checkContents(sqlite3* db, const std::vector<Table>& tables, const Refuser& refuse) {
    // quick_check reads every page: cheap for a file of a few pages, and it keeps a damaged
    // file from being written to.
    auto verdict = queryText(db, "PRAGMA quick_check(1)");
    if (!verdict) {
        int code = sqlite3_extended_errcode(db);
        if (code == SQLITE_READONLY_ROLLBACK) return Checked::NeedsWriter;
        // A full disk, a read-only mount or an immutable folder refuse the "-shm" file: as
        // "cannot be made" (CANTOPEN) when it is absent, as an I/O error when it cannot grow.
        if (sqlite3_system_errno(db) == ENOSPC || (code & 0xFF) == SQLITE_FULL)
            return Checked::NoRoom;
        if ((code & 0xFF) == SQLITE_READONLY || (code & 0xFF) == SQLITE_CANTOPEN)
            return Checked::NeedsShm;
        if ((code & 0xFF) == SQLITE_CORRUPT || (code & 0xFF) == SQLITE_NOTADB)
            refuse.reject(str("is damaged (", errorText(db), ")"));
        refuse.reject(str("cannot be read (", errorText(db), ")"));
    }
    if (*verdict != "ok") refuse.reject(str("is damaged (", *verdict, ")"));
    const int ours = refuse.kind().formatVersion;
    int version = std::stoi(queryText(db, "PRAGMA user_version").value_or("0"));
    if (version > ours)
        refuse.reject(str("was written by a newer version of the game (format ", version,
                          ", this one reads ", ours, ")"));
    if (version < 1) refuse.reject("has no format version (damaged?)");
    for (const Table& table : tables) {
        // A query that fails here finds no table either.
        auto columns =
            queryTexts(db, kColumnNames, table.name).value_or(std::vector<std::string>{});
        if (columns.empty()) refuse.reject(str("has no ", table.name, " table (damaged?)"));
        for (const std::string& column : table.columns)
            if (std::find(columns.begin(), columns.end(), column) == columns.end())
                refuse.reject(
                    str("has no ", column, " column in its ", table.name, " table (damaged?)"));
    }
    return Checked::Healthy;
}

// A new file is made complete under a temporary name and then linked into place: the file's
// own name only ever holds a finished file, and linking never replaces a file that appeared
// meanwhile (that one is then checked like any other).
void createFile(const fs::path& file, const Refuser& refuse) {
    std::error_code ec;
    fs::path folder = file.parent_path();
    if (auto why = writeRefused(folderOf(file)))
        refuse.cannotCreate(
            str("its folder ", quoted(folderOf(file)), " cannot be written (", *why, ")"));
    std::random_device random;
    fs::path temporary = file;
    temporary += str(".new-", std::hex, random());
    try {
        Db db;
        if (openDb(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db) != SQLITE_OK)
            refuse.cannotCreate(errorText(db.get()));
        createSchema(db.get(), refuse.kind(), refuse);
        // WAL is a lasting property of the file; closing folds the log into the main file.
        if (auto failed = run(db.get(), "PRAGMA synchronous = FULL; PRAGMA journal_mode = WAL"))
            refuse.cannotCreate(*failed);
        if (sqlite3_close(db.get()) != SQLITE_OK) refuse.cannotCreate("closing failed");
        (void)db.release();
    } catch (...) {
        // A half-made file (a full disk fails once the file exists) must not pile up.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            fs::path part = temporary;
            part += suffix;
            fs::remove(part, ec);
        }
        throw;
    }
    if (!fs::exists(fs::symlink_status(file, ec))) {
        // A log left beside a file that is gone would be replayed into the new one.
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            fs::path stale = file;
            stale += suffix;
            fs::remove(stale, ec);
        }
    }
    fs::create_hard_link(temporary, file, ec);
    if (ec && !fs::exists(fs::symlink_status(file))) {
        fs::rename(temporary, file, ec);  // filesystems without hard links
    }
    std::error_code ignored;
    fs::remove(temporary, ignored);
    syncFolder(folder);
    if (ec && !fs::exists(fs::symlink_status(file)))
        refuse.cannotCreate(str("it cannot be put in place (", ec.message(), ")"));
}

// Even a read-only look at a WAL file makes its "-wal" and "-shm" files. A refused file is left
// as it was found, so the ones the look made go again (a "-wal" that only readers saw is empty).
class LookTraces {
public:
    explicit LookTraces(const fs::path& file) {
        for (const char* suffix : {"-wal", "-shm"}) {
            fs::path side = file;
            side += suffix;
            std::error_code ec;
            if (!fs::exists(fs::symlink_status(side, ec))) made_.push_back(side);
        }
    }
    void undo() const {
        for (const fs::path& side : made_) {
            std::error_code ec;
            if (side.native().ends_with("-wal") && fs::file_size(side, ec) != 0) continue;
            fs::remove(side, ec);
        }
    }

private:
    std::vector<fs::path> made_;
};

// What a write-ahead log left by a killed session holds that SQLite will not replay, in words;
// none when nothing saved is lost. SQLite replays the log's frames up to the first whose
// checksum fails and silently drops the rest: the saves committed after a damaged frame are
// counted here from the frames of the same generation that still check out (an older
// generation's frames past the current ones were folded into the file long ago).
std::optional<std::string> walLoss(const fs::path& file) {
    fs::path wal = file;
    wal += "-wal";
    std::ifstream in(wal, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string log{std::istreambuf_iterator<char>(in), {}};
    constexpr std::size_t kLogHeader = 32, kFrameHeader = 24;
    if (log.size() < kLogHeader) return std::nullopt;
    auto byte = [&](std::size_t at) { return std::uint32_t(static_cast<unsigned char>(log[at])); };
    auto big = [&](std::size_t at) {
        return byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    };
    const std::uint32_t magic = big(0);
    const std::uint32_t pageSize = big(8);
    auto damagedStart = [&] {
        return str("its write-ahead log ", quoted(wal),
                   " is damaged at its start: every save kept in it since the file was last "
                   "written is lost");
    };
    if ((magic & ~1u) != 0x377f0682 || pageSize < 512 || pageSize > 65536 ||
        (pageSize & (pageSize - 1)) != 0)
        return damagedStart();
    // The checksum reads 32-bit words in the byte order the log's magic names.
    const bool bigEndian = magic & 1;
    auto word = [&](std::size_t at) {
        return bigEndian ? big(at)
                         : byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24;
    };
    auto sum = [&](std::size_t at, std::size_t length, std::uint32_t& s0, std::uint32_t& s1) {
        for (std::size_t i = at; i < at + length; i += 8) {
            s0 += word(i) + s1;
            s1 += word(i + 4) + s0;
        }
    };
    std::uint32_t s0 = 0, s1 = 0;
    sum(0, 24, s0, s1);
    if (s0 != big(24) || s1 != big(28)) return damagedStart();
    const std::size_t frameSize = kFrameHeader + pageSize;
    const std::size_t frames = (log.size() - kLogHeader) / frameSize;
    std::optional<std::size_t> firstBad;
    int lost = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const std::size_t at = kLogHeader + i * frameSize;
        if (big(at + 8) != big(16) || big(at + 12) != big(20)) break;  // another generation
        std::uint32_t c0 = s0, c1 = s1;
        sum(at, 8, c0, c1);
        sum(at + kFrameHeader, pageSize, c0, c1);
        bool sound = big(at) != 0 && c0 == big(at + 16) && c1 == big(at + 20);
        if (!sound && !firstBad) firstBad = i;
        bool commit = big(at + 4) != 0;
        if (firstBad && commit && (sound || i == *firstBad)) ++lost;
        s0 = big(at + 16);  // the chain goes on from what the frame says it summed to
        s1 = big(at + 20);
    }
    // A frame cut short by the kill, with no commit after it, was a save that never returned.
    if (!firstBad || lost == 0) return std::nullopt;
    return str("its write-ahead log ", quoted(wal), " is damaged at frame ", *firstBad + 1, " of ",
               frames, ": the last ", lost, lost == 1 ? " save" : " saves",
               " kept in it cannot be read back and are lost; the file holds what was saved "
               "before them");
}

// Makes the file's folder when absent. "File exists" would be all the system says of a link to
// nowhere in the way: say what is there instead.
void makeFolder(const fs::path& file, const Refuser& refuse) {
    fs::path folder = file.parent_path();
    std::error_code ec;
    if (folder.empty() || fs::is_directory(fs::status(folder, ec))) return;
    fs::create_directories(folder, ec);
    if (!ec) return;
    fs::path blocker = folder;
    std::error_code ignored;
    while (blocker.has_relative_path() && !fs::exists(fs::symlink_status(blocker, ignored)))
        blocker = blocker.parent_path();
    if (!blocker.empty() && !fs::is_directory(fs::status(blocker, ignored)))
        refuse.cannotCreate(
            str("its folder cannot be made: ", quoted(blocker), ' ', whatIs(blocker)));
    refuse.cannotCreate(str("its folder ", quoted(folder), " cannot be made (", ec.message(), ")"));
}

// A start killed while making the file leaves "<name>.new-<hex>" and its journals behind. Only
// with the folder claimed, when no other copy can be making one, do they go; nothing else does.
void clearLeftovers(const fs::path& file) {
    const std::string prefix = utf8(file.filename()) + ".new-";
    std::vector<fs::path> leftovers;
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(file), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = utf8(it->path().filename());
        if (!name.starts_with(prefix)) continue;
        std::string_view mark = std::string_view(name).substr(prefix.size());
        for (std::string_view side : {"-journal", "-wal", "-shm"})
            if (mark.ends_with(side)) {
                mark.remove_suffix(side.size());
                break;
            }
        bool ours = !mark.empty() && std::all_of(mark.begin(), mark.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        });
        std::error_code kind;
        if (ours && it->symlink_status(kind).type() == fs::file_type::regular)
            leftovers.push_back(it->path());
    }
    for (const fs::path& leftover : leftovers) fs::remove(leftover, ec);
}

// A read-only connection with the file checked on it; `checked` is false when an interrupted
// write must be rolled back first. `readOnly`: nobody can be writing the file, so it may be
// read as it is where SQLite cannot make the side files a WAL file is read through. A disk too
// full for those files makes the file read-only for the session: `readOnly` then says why.
Db openLook(const fs::path& file, const std::vector<Table>& tables, const Refuser& refuse,
            std::optional<std::string>& readOnly, bool alone, bool& checked) {
    // SQLite writes nothing to the main file opened this way.
    Db look;
    if (openDb(file, SQLITE_OPEN_READONLY, look) != SQLITE_OK)
        refuse.reject(str("cannot be opened (", errorText(look.get()), ")"));
    sqlite3_busy_timeout(look.get(), kBusyTimeoutMs);
    Checked verdict = checkContents(look.get(), tables, refuse);
    if (verdict == Checked::NoRoom && !readOnly && alone) {
        readOnly = str("the disk is full: ", std::strerror(ENOSPC));
        verdict = Checked::NeedsShm;
    }
    if (verdict == Checked::NeedsShm && readOnly) {
        look.reset();
        if (openDb(file, SQLITE_OPEN_READONLY, look, true) != SQLITE_OK)
            refuse.reject(str("cannot be opened (", errorText(look.get()), ")"));
        verdict = checkContents(look.get(), tables, refuse);
    }
    if (verdict == Checked::NeedsShm || verdict == Checked::NoRoom)
        refuse.reject(str("cannot be read (", errorText(look.get()), ")"));
    checked = verdict == Checked::Healthy;
    return look;
}

// The connection the game writes through, on a file that passed the read-only look.
Db openWritable(const fs::path& file, const std::vector<Table>& tables, const Refuser& refuse,
                bool checked) {
    Db db;
    // No SQLITE_OPEN_CREATE: a file that vanished since the check is not made anew here.
    if (openDb(file, SQLITE_OPEN_READWRITE, db) != SQLITE_OK)
        refuse.reject(str("cannot be opened (", errorText(db.get()), ")"));
    if (sqlite3_db_readonly(db.get(), "main") == 1)
        refuse.reject("is read-only (SQLite could only open it for reading)");
    if (!checked && checkContents(db.get(), tables, refuse) != Checked::Healthy)
        refuse.reject(str("cannot be read (", errorText(db.get()), ")"));

    // Durability: in WAL mode each commit appends to the log and FULL syncs the log before the
    // write returns, so it survives both a killed process and power loss (NORMAL would lose the
    // last commits on power loss). WAL also means one sync per write instead of three, and the
    // main file is only rewritten by checkpoints, which survive interruption. A file system
    // without WAL support keeps a rollback journal: EXTRA also syncs the folder after the
    // journal is deleted, which is what makes that commit durable.
    auto mode = queryText(db.get(), "PRAGMA journal_mode = WAL").value_or("");
    const char* sync = mode == "wal" ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = EXTRA";
    if (auto failed = run(db.get(), sync)) refuse.reject(str("cannot be set up (", *failed, ")"));
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    return db;
}

Db freshMemory(const SqliteFileKind& kind) {
    Db db = openMemory(kind);
    fs::path none = "in memory";
    createSchema(db.get(), kind, Refuser(none, kind));
    return db;
}

// What a healthy file holds, copied into memory for a session that may not write it.
Db snapshotOf(sqlite3* look, const SqliteFileKind& kind) {
    Db memory = openMemory(kind);
    sqlite3_backup* backup = sqlite3_backup_init(memory.get(), "main", look, "main");
    if (!backup) return freshMemory(kind);
    bool copied = sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    if (sqlite3_backup_finish(backup) != SQLITE_OK || !copied) return freshMemory(kind);
    return memory;
}

// How the file is used this session.
struct Attached {
    Db db;
    bool persistent = false;
    bool otherCopy = false;  // another process holds the folder
    std::string problem;     // why a memory copy serves instead, as one message
    std::string lost;        // what a damaged log of a killed session took with it
    FolderClaim claim;
};

Attached attach(const fs::path& file, const SqliteFileKind& kind) {
    Refuser refuse(file, kind);
    makeFolder(file, refuse);
    auto tables = tablesOf(kind);
    Attached out;
    out.claim = FolderClaim::claim(folderOf(file));
    std::error_code ec;
    if (out.claim.state() == FolderClaim::State::Busy) {
        // What the other copy has kept so far is shown; nothing beside its files is made,
        // cleared or undone.
        out.otherCopy = true;
        out.problem = str("Another copy of Red Run is using ", quoted(folderOf(file)));
        out.claim = {};
        if (fs::exists(fs::symlink_status(file, ec))) {
            checkHeader(file, refuse);
            bool checked = false;
            std::optional<std::string> notOurs;  // the other copy may be writing it
            Db look = openLook(file, tables, refuse, notOurs, false, checked);
            out.db = checked ? snapshotOf(look.get(), kind) : freshMemory(kind);
        } else {
            out.db = freshMemory(kind);
        }
        return out;
    }
    if (out.claim.held()) clearLeftovers(file);
    if (!fs::exists(fs::symlink_status(file, ec))) createFile(file, refuse);
    checkHeader(file, refuse);
    // Before SQLite reads the log, which drops what it cannot replay without a word.
    if (auto lost = walLoss(file)) out.lost = str(named(file, kind.label), ": ", *lost);
    LookTraces traces(file);
    try {
        auto readOnly = whyReadOnly(file);
        bool checked = false;
        {
            Db look = openLook(file, tables, refuse, readOnly, true, checked);
            if (readOnly) {
                out.problem = str(named(file, kind.label), " is read-only (", *readOnly,
                                  "): what it holds is used, and the file is left as it is");
                out.db = checked ? snapshotOf(look.get(), kind) : freshMemory(kind);
            }
        }
        if (readOnly) {
            traces.undo();
            return out;
        }
        out.db = openWritable(file, tables, refuse, checked);
        out.persistent = true;
        return out;
    } catch (...) {
        traces.undo();  // every connection to the file is closed by now
        throw;
    }
}

}  // namespace

void SqliteFile::Closer::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}
void SqliteFile::Finalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

SqliteFile::SqliteFile(sqlite3* db, fs::path file, bool persistent, const SqliteFileKind& kind,
                       std::span<const char* const> statements, FolderClaim claim)
    : claim_(std::move(claim)),
      db_(db),
      label_(kind.label),
      file_(std::move(file)),
      persistent_(persistent) {
    for (const char* sql : statements) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
            SQLITE_OK)
            throw StoreError(
                str(capitalised(label_), ": cannot prepare \"", sql, "\": ", errorText(db)));
        statements_.emplace_back(statement);
    }
}

SqliteFile::~SqliteFile() = default;

SqliteFile SqliteFile::open(const fs::path& file, const SqliteFileKind& kind,
                            std::span<const char* const> statements) {
    Attached attached = attach(file, kind);
    if (!attached.lost.empty()) log::warning(attached.lost);
    if (!attached.persistent) throw StoreError(attached.problem);
    return SqliteFile(attached.db.release(), file, true, kind, statements,
                      std::move(attached.claim));
}

SqliteFile SqliteFile::openOrInMemory(const fs::path& file, const SqliteFileKind& kind,
                                      std::span<const char* const> statements,
                                      std::string_view inMemoryWarning) {
    try {
        Attached attached = attach(file, kind);
        if (!attached.lost.empty()) log::warning(attached.lost);
        if (attached.persistent)
            return SqliteFile(attached.db.release(), file, true, kind, statements,
                              std::move(attached.claim));
        // Another copy is no fault of the file: one warning says it all.
        if (attached.otherCopy) {
            log::warning(oneLine(str(attached.problem, "; ", uncapitalised(inMemoryWarning))));
        } else {
            log::error(oneLine(attached.problem));
            log::warning(inMemoryWarning);
        }
        return SqliteFile(attached.db.release(), file, false, kind, statements);
    } catch (const StoreError& e) {
        log::error(e.what());
    } catch (const std::exception& e) {
        log::error(oneLine(str(named(file, kind.label), " cannot be opened: ", e.what())));
    }
    log::warning(inMemoryWarning);
    SqliteFile memory = inMemory(kind, statements);
    memory.file_ = file;
    return memory;
}

SqliteFile SqliteFile::inMemory(const SqliteFileKind& kind,
                                std::span<const char* const> statements) {
    return SqliteFile(freshMemory(kind).release(), {}, false, kind, statements);
}

std::string SqliteFile::where() const {
    return persistent_ ? named(file_, label_) : str("In-memory ", label_);
}

void SqliteFile::fail(std::string_view action) const {
    throw StoreError(str(where(), ": ", action, " failed (", errorText(db_.get()), ")"));
}

void SqliteFile::checkpoint() {
    if (!persistent_) return;
    if (sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                  nullptr) != SQLITE_OK)
        fail("writing the log into the file");
}

void SqliteFile::begin(std::string_view action) {
    // IMMEDIATE: the write lock is taken now, so the commit cannot fail for want of it.
    if (sqlite3_exec(db_.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(action);
}

void SqliteFile::commit(std::string_view action) {
    if (sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) fail(action);
}

void SqliteFile::rollback() noexcept {
    // A failed commit may have rolled back already (disk full does).
    if (!sqlite3_get_autocommit(db_.get()))
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

SqliteFile::Use SqliteFile::use(std::size_t which, std::string action) const {
    return Use(*this, statements_.at(which).get(), std::move(action));
}

SqliteFile::Use::Use(const SqliteFile& file, sqlite3_stmt* statement, std::string action)
    : file_(file), statement_(statement), action_(std::move(action)) {}

SqliteFile::Use::~Use() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

SqliteFile::Use& SqliteFile::Use::text(std::string_view value) {
    // An empty view may have no data pointer, which SQLite would take as NULL.
    if (sqlite3_bind_text64(statement_, next_++, value.data() ? value.data() : "", value.size(),
                            SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK)
        fail();
    return *this;
}

SqliteFile::Use& SqliteFile::Use::number(long long value) {
    if (sqlite3_bind_int64(statement_, next_++, sqlite3_int64{value}) != SQLITE_OK) fail();
    return *this;
}

bool SqliteFile::Use::row() {
    int rc = sqlite3_step(statement_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail();
    return rc == SQLITE_ROW;
}

int SqliteFile::Use::write() {
    // Outside a transaction each statement is its own: committed (and synced) when step returns.
    if (sqlite3_step(statement_) != SQLITE_DONE) fail();
    int changed = sqlite3_changes(file_.db_.get());
    if (!file_.persistent_) return changed;
    // Writes to a file removed while open would succeed into nowhere: say so instead.
    int moved = 0;
    if (sqlite3_file_control(file_.db_.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) ==
            SQLITE_OK &&
        moved)
        throw StoreError(str(file_.where(), ": ", action_,
                             " was not kept: the file was removed or moved while the game ran"));
    return changed;
}

std::string SqliteFile::Use::textAt(int column) const {
    // As a blob: a text with a zero byte in it comes back whole.
    auto text = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
    return text ? std::string(text, size) : std::string();
}

long long SqliteFile::Use::numberAt(int column) const {
    return sqlite3_column_int64(statement_, column);
}

}  // namespace engine
