#include "game/run/text_table.h"

#include "engine/platform/platform.h"

namespace game {

bool isRussian() {
    return engine::platform::isRussian();
}

const std::string& localised(const std::string& english, const std::string& russian) {
    return isRussian() ? russian : english;
}

}  // namespace game
