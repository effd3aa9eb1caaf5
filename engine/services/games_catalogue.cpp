/*
 * Turns catalogue JSON into a GamesCatalogue, or into one error text naming the place of the first
 * problem. Loading reads the whole file and passes it to the parser, which walks the three lists
 * in turn through small checking helpers. The helpers throw Refusal, which the parser catches and
 * turns into the error string, so a caller gets a complete catalogue or none.
 */
#include "engine/services/games_catalogue.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/log.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// A refusal that names the place in the file.
struct Refusal {
    std::string what;
};

// The result refers into the parsed document and is valid only while that document lives.
const Json& member(const Json& object, const char* key, const std::string& where) {
    if (!object.is_object()) throw Refusal{str(where, " is not an object")};
    auto it = object.find(key);
    if (it == object.end()) throw Refusal{str(where, " has no \"", key, "\"")};
    return *it;
}

std::string text(const Json& object, const char* key, const std::string& where) {
    const Json& value = member(object, key, where);
    // The type test must come first, since get_ref throws the JSON library's own exception on a
    // non-string, which the parser's Refusal handler would not catch.
    if (!value.is_string() || value.get_ref<const std::string&>().empty())
        throw Refusal{str(where, ".", key, " is not a text")};
    return value.get<std::string>();
}

LocalisedText localised(const Json& object, const char* key, const std::string& where) {
    const Json& value = member(object, key, where);
    // The place grows with each level: a missing Russian title in the third achievement is
    // reported as achievements[2].title has no "ru".
    std::string place = str(where, ".", key);
    return {text(value, "en", place), text(value, "ru", place)};
}

// Calls `read` for every element of the list under `key`, with the element's place.
template <class Read>
void eachOf(const Json& root, const char* key, Read&& read) {
    // The list must be present even when the game has none of that kind; an empty list passes.
    const Json& list = member(root, key, "the catalogue");
    if (!list.is_array()) throw Refusal{str("\"", key, "\" is not a list")};
    for (std::size_t i = 0; i < list.size(); ++i) read(list[i], str(key, "[", i, "]"));
}

// Linear search, null when nothing matches. The pointer refers into the vector, so it is invalid
// once the catalogue is destroyed or its list reallocates.
template <class T>
const T* findById(const std::vector<T>& list, std::string_view id) {
    for (const T& item : list)
        if (item.id == id) return &item;
    return nullptr;
}

}  // namespace

const CatalogueAchievement* GamesCatalogue::achievement(std::string_view id) const {
    return findById(achievements, id);
}
const CatalogueEntry* GamesCatalogue::leaderboard(std::string_view id) const {
    return findById(leaderboards, id);
}
const CatalogueEntry* GamesCatalogue::event(std::string_view id) const {
    return findById(events, id);
}

std::optional<GamesCatalogue> parseGamesCatalogue(std::string_view json, std::string_view origin,
                                                  std::string& error) {
    // With exceptions turned off, bad JSON comes back as a discarded value instead of a throw.
    Json root = Json::parse(json, nullptr, false);
    if (root.is_discarded()) {
        error = str("Games catalogue ", origin, " is not valid JSON");
        return std::nullopt;
    }
    GamesCatalogue catalogue;
    // One set serves all three lists, so an event may not reuse a leaderboard's id.
    std::set<std::string> ids;
    auto takeId = [&](const Json& item, const std::string& where) {
        std::string id = text(item, "id", where);
        if (!ids.insert(id).second)
            throw Refusal{str(where, ": the id \"", id, "\" is used twice")};
        return id;
    };
    try {
        eachOf(root, "achievements", [&](const Json& item, const std::string& where) {
            // Braced initialisers run left to right, so the id is checked before the texts.
            catalogue.achievements.push_back({takeId(item, where), localised(item, "title", where),
                                              localised(item, "description", where)});
        });
        eachOf(root, "leaderboards", [&](const Json& item, const std::string& where) {
            catalogue.leaderboards.push_back({takeId(item, where), localised(item, "name", where)});
        });
        eachOf(root, "events", [&](const Json& item, const std::string& where) {
            catalogue.events.push_back({takeId(item, where), localised(item, "name", where)});
        });
    } catch (const Refusal& refusal) {
        error = str("Games catalogue ", origin, ": ", refusal.what);
        return std::nullopt;
    }
    return catalogue;
}

std::optional<GamesCatalogue> loadGamesCatalogue(const std::filesystem::path& file,
                                                 std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = str("Games catalogue \"", file.string(), "\" cannot be opened");
        return std::nullopt;
    }
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) {
        error = str("Games catalogue \"", file.string(), "\" cannot be read");
        return std::nullopt;
    }
    return parseGamesCatalogue(bytes, str('"', file.string(), '"'), error);
}

}  // namespace engine
