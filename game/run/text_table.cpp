/*
 * Picks between two strings by asking the platform on each call; the result refers to an argument,
 * which must outlive it.
 */
#include "game/run/text_table.h"

#include "engine/platform/platform.h"

namespace game {

bool textsInRussian() {
    return engine::platform::isRussian();
}

const std::string& localised(const std::string& english, const std::string& russian) {
    return textsInRussian() ? russian : english;
}

}  // namespace game
