// Saved progress against a killed game: a child writes progress through the preferences over
// the real settings file and is killed at a random moment, again and again. After every kill
// each key holds a value that was written whole, the values are exactly those of the writes
// that finished (in order: a later write is never kept without the earlier ones), the file
// passes SQLite's integrity check, and no half-made file of an interrupted first start is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/store_service.h"
#include "engine/testing/stage.h"
#include "game/core/s_player_prefs.h"

namespace game {
namespace s_player_prefs_kill_test {
namespace {

namespace fs = std::filesystem;
using engine::str;
using engine::testing::Stage;

constexpr int kKills = 60;
constexpr long kRoundsPerChild = 100000;  // child n writes rounds n * kRoundsPerChild onwards
const char* const kKeys[] = {"COINS", "VOLUME", "NAME", "LEVEL_3", "BRONZE_TIME", "SKIN"};
constexpr int kKeyCount = static_cast<int>(std::size(kKeys));

// The text of key `k` in round `r`: its length and letters change with the round, so a value
// put together from two writes never reads as one.
std::string textOf(int k, long r) {
    auto length = static_cast<std::size_t>((r * 7 + k) % 90);
    return str(r, ':', kKeys[k], ':', std::string(length, static_cast<char>('a' + r % 26)),
               " Аня 🚀");
}

void writeRound(long r) {
    SPlayerPrefs::SetInt(kKeys[0], static_cast<int>(r));
    SPlayerPrefs::SetFloat(kKeys[1], static_cast<float>(r) + 0.5f);  // exact below 2^23
    for (int k = 2; k < kKeyCount; ++k) SPlayerPrefs::SetString(kKeys[k], textOf(k, r));
}

// The round key `k` holds (-1 when absent); fails when the value is not one that was written.
long roundOf(int k) {
    const std::string key = kKeys[k];
    if (!SPlayerPrefs::HasKey(key)) return -1;
    if (k == 0) return SPlayerPrefs::GetInt(key, -2);
    if (k == 1) {
        float value = SPlayerPrefs::GetFloat(key, -2);
        long r = static_cast<long>(value);
        EXPECT_EQ(value, static_cast<float>(r) + 0.5f) << key;
        return r;
    }
    std::string text = SPlayerPrefs::GetString(key, "<unreadable>");
    long r = std::strtol(text.c_str(), nullptr, 10);
    EXPECT_EQ(text, textOf(k, r)) << key << " holds a value never written whole";
    return r;
}

// Whether `seen` is what the first `c` writes of a child starting at round `base` leave over
// `before`, for some c.
bool isACutOf(const std::vector<long>& before, const std::vector<long>& seen, long base,
              long& cut) {
    if (seen[0] < base) {
        cut = 0;
        return seen == before;
    }
    const long first = (seen[0] - base) * kKeyCount + 1;
    for (cut = first; cut < first + kKeyCount; ++cut) {
        std::vector<long> expected = before;
        for (int k = 0; k < kKeyCount; ++k)
            if (cut > k) expected[k] = base + (cut - k - 1) / kKeyCount;
        if (expected == seen) return true;
    }
    return false;
}

std::string integrityOf(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot be opened";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        else
            verdict = sqlite3_errmsg(db);
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return verdict;
}

TEST(SPlayerPrefs, ProgressWrittenWhileTheGameIsKilledIsKeptWhole) {
    std::uint64_t seed = std::random_device{}();
    if (const char* given = std::getenv("REDRUN_KILL_SEED"))
        seed = std::strtoull(given, nullptr, 10);
    SCOPED_TRACE(str("seed ", seed, " (REDRUN_KILL_SEED replays it)"));
    std::mt19937_64 random(seed);

    Stage host;  // owns the shared folder
    Stage::Options options;
    options.dataFolder = host.tempFolder() / "data";
    const fs::path file = options.dataFolder / "settings.db";
    std::vector<long> kept(kKeyCount, -1);
    int keptWrites = 0;

    for (int n = 0; n < kKills && !HasFailure(); ++n) {
        SCOPED_TRACE(str("kill ", n));
        // Every tenth start is a first start, so kills also land while the file is made.
        const bool firstStart = n % 10 == 0;
        if (firstStart) {
            for (const char* side : {"", "-wal", "-shm"}) fs::remove(file.string() + side);
            kept.assign(kKeyCount, -1);
        }
        // Half the kills come at any moment from the start; the others once a write finished.
        const bool afterAWrite = !firstStart && n % 2 == 1;
        const long base = n * kRoundsPerChild;
        int wrote[2];
        ASSERT_EQ(::pipe(wrote), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(wrote[0]);
            try {
                Stage game(options);
                if (!engine::settingsStore().isPersistent()) ::_exit(3);
                for (long r = base;; ++r) {
                    writeRound(r);
                    if (r == base) (void)!::write(wrote[1], "w", 1);
                }
            } catch (...) {
                ::_exit(4);
            }
        }
        ::close(wrote[1]);
        if (afterAWrite) {
            char signal = 0;
            EXPECT_EQ(::read(wrote[0], &signal, 1), 1) << "the child ended before writing";
            ::usleep(static_cast<useconds_t>(random() % 4000));
        } else {
            ::usleep(static_cast<useconds_t>(random() % 25000));
        }
        ::close(wrote[0]);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << status;

        if (fs::exists(file)) {
            EXPECT_EQ(integrityOf(file), "ok");
        }
        Stage game(options);
        EXPECT_TRUE(engine::settingsStore().isPersistent());
        std::vector<long> seen(kKeyCount);
        for (int k = 0; k < kKeyCount; ++k) seen[k] = roundOf(k);
        EXPECT_EQ(game.log().count(engine::LogLevel::Error), 0);
        long cut = 0;
        EXPECT_TRUE(isACutOf(kept, seen, base, cut))
            << "the values are not those of the writes that finished";
        if (afterAWrite) {
            EXPECT_GE(cut, kKeyCount) << "a finished round was lost";
        }
        keptWrites += static_cast<int>(cut);
        kept = seen;
        for (const auto& entry : fs::directory_iterator(options.dataFolder))
            EXPECT_FALSE(entry.path().filename().string().starts_with("settings.db.new-"))
                << entry.path() << " of an interrupted start was left";
    }
    EXPECT_GT(keptWrites, 0);
}

}  // namespace
}  // namespace s_player_prefs_kill_test
}  // namespace game
