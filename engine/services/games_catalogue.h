#pragma once
// What a games service knows about one game before anyone plays: its achievements with their
// titles and descriptions, its leaderboards and its counting events, each named in English
// and Russian. A real service keeps this in its console; the local service reads it from a
// resource file of the game (see LocalGamesService), so ids can be checked and the screens
// have texts to show.
//
// File format (JSON; every id unique across the file, every text present in both languages):
//   {"achievements": [{"id": "...", "title": {"en": "...", "ru": "..."},
//                      "description": {"en": "...", "ru": "..."}}, ...],
//    "leaderboards": [{"id": "...", "name": {"en": "...", "ru": "..."}}, ...],
//    "events":       [{"id": "...", "name": {"en": "...", "ru": "..."}}, ...]}
// The order in the file is the order on the screens.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LocalisedText {
    std::string en;
    std::string ru;
    const std::string& in(bool russian) const { return russian ? ru : en; }
};

struct CatalogueAchievement {
    std::string id;
    LocalisedText title;
    LocalisedText description;
};

struct CatalogueEntry {
    std::string id;
    LocalisedText name;
};

struct GamesCatalogue {
    std::vector<CatalogueAchievement> achievements;
    std::vector<CatalogueEntry> leaderboards;
    std::vector<CatalogueEntry> events;

    const CatalogueAchievement* achievement(std::string_view id) const;
    const CatalogueEntry* leaderboard(std::string_view id) const;
    const CatalogueEntry* event(std::string_view id) const;
};

// Reads and checks a catalogue file. None with the reason in `error` (which names the file and
// the place) when it cannot be read or breaks the format.
std::optional<GamesCatalogue> loadGamesCatalogue(const std::filesystem::path& file,
                                                 std::string& error);
// The same for catalogue text; `origin` names it in errors.
std::optional<GamesCatalogue> parseGamesCatalogue(std::string_view json, std::string_view origin,
                                                  std::string& error);

}  // namespace engine
