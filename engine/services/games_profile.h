#pragma once
// The local games service's player profile: who is signed in and the answer to the sign-in
// question, the achievements unlocked (with when), the totals of the counting events and the
// leaderboard entries (each player's best per board, with when it was posted).
//
// Kept in its own SQLite file, "games-profile.db" in the data folder, apart from the settings:
// it is the service's data, not the game's. As with the settings store, every write is on
// disk when the call returns, and a damaged or foreign file is reported, left exactly as it is,
// and replaced for the session by an in-memory profile. Use from one thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/storage/sqlite_file.h"

namespace engine {

// What the profile throws: a store failure, named for the profile's callers.
using ProfileError = StoreError;

struct UnlockedAchievement {
    std::string id;
    std::int64_t time = 0;  // seconds since 1970, UTC
};

struct LeaderboardEntry {
    std::string player;
    long long score = 0;
    std::int64_t time = 0;  // when this best was posted, seconds since 1970, UTC
};

class GamesProfile {
public:
    // Never throws for a bad file: the problem is logged as an error and an in-memory profile
    // comes back (holding what a healthy file it may not write holds: read-only, or another
    // copy of the game on the folder).
    static std::unique_ptr<GamesProfile> open(const std::filesystem::path& file);
    static std::unique_ptr<GamesProfile> inMemory();

    GamesProfile(const GamesProfile&) = delete;
    GamesProfile& operator=(const GamesProfile&) = delete;

    bool isPersistent() const { return db_.isPersistent(); }
    const std::filesystem::path& file() const { return db_.file(); }

    // Reads and writes below throw ProfileError when the file fails (disk full, removed).

    // Small named values of the service's own state; none deletes.
    std::optional<std::string> value(std::string_view key) const;
    void setValue(std::string_view key, std::optional<std::string_view> value);

    // True when the achievement was not unlocked before; the first time is kept.
    bool unlock(std::string_view id, std::int64_t time);
    std::vector<UnlockedAchievement> unlocked() const;  // in the order they were unlocked

    // Adds to the event's total and returns the new total.
    long long addToEvent(std::string_view id, long long steps);
    long long eventTotal(std::string_view id) const;  // 0 for an event never counted

    // Keeps the score when it beats the player's best on the board (or is the first); true
    // when it did.
    bool postScore(std::string_view board, std::string_view player, long long score,
                   std::int64_t time);
    // The board's entries, best first (equal scores: the earlier first).
    std::vector<LeaderboardEntry> entries(std::string_view board) const;
    std::optional<LeaderboardEntry> best(std::string_view board, std::string_view player) const;

private:
    explicit GamesProfile(SqliteFile db) : db_(std::move(db)) {}

    SqliteFile db_;
};

}  // namespace engine
