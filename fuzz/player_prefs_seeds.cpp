// Writes the seeds of the player_prefs fuzz target: values the game itself saves, stored by
// SPlayerPrefs into a real settings store and copied out as the stored texts, one file each.
//   player_prefs_seeds OUTPUT_FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "engine/storage/settings_store.h"
#include "engine/testing/stage.h"
#include "game/core/s_player_prefs.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    engine::testing::Stage stage;
    using game::SPlayerPrefs;

    auto save = [&](const std::string& name) {
        auto stored = stage.settingsStore().getText(SPlayerPrefs::storedName(name));
        std::ofstream(out / ("stored-" + name), std::ios::binary) << stored.value_or("");
    };
    SPlayerPrefs::SetInt("int-zero", 0);
    save("int-zero");
    SPlayerPrefs::SetInt("int-best", 1234);
    save("int-best");
    SPlayerPrefs::SetInt("int-min", std::numeric_limits<int>::min());
    save("int-min");
    SPlayerPrefs::SetFloat("float-volume", 0.75f);
    save("float-volume");
    SPlayerPrefs::SetFloat("float-large", 3.0e38f);
    save("float-large");
    SPlayerPrefs::SetFloat("float-negative", -12.5f);
    save("float-negative");
    SPlayerPrefs::SetString("text-empty", "");
    save("text-empty");
    SPlayerPrefs::SetString("text-latin", "skin3");
    save("text-latin");
    SPlayerPrefs::SetString("text-cyrillic", "Привет, игрок");
    save("text-cyrillic");
    SPlayerPrefs::SetString("text-astral", "\xF0\x9F\x8F\x83 run");  // outside the BMP
    save("text-astral");
    return 0;
}
