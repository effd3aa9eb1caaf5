/*
 * Builds a headless engine over a private folder and drives it frame by frame for tests. The
 * constructor seeds the engine and sets the platform's answers before a test can open the settings
 * store, which takes its path from the platform's data folder on first use. The temporary folder
 * is made on first need and shared by scene files and the default data folder.
 */
#include "engine/testing/stage.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "engine/platform/platform.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/store_service.h"

namespace engine::testing {

Stage::Stage() : Stage(Options{}) {}

Stage::Stage(Options options)
    : options_(options), log_(options.echoLog), engine_(std::make_unique<Engine>()) {
    engine_->random().setSeed(options_.seed);
    configurePlatform();
}

// Platform answers depend only on what the stage sets: its own data folder, a fixed device id
// and language, and nothing asked of the machine (no browser opened either).
void Stage::configurePlatform() {
    platform::PlatformOptions p;
    p.language = options_.language;
    p.deviceId = "stage-device";
    p.dataFolder = dataFolder();
    p.askSystem = false;
    p.useMachineId = false;
    p.openForReal = false;
    platform::configure(p);
}

std::filesystem::path Stage::dataFolder() {
    return options_.dataFolder.empty() ? tempFolder() / "data" : options_.dataFolder;
}

SettingsStore& Stage::settingsStore() {
    return engine::settingsStore();
}

void Stage::setLanguage(std::string code) {
    options_.language = std::move(code);
    configurePlatform();
}

Stage::~Stage() {
    // The engine goes first so that files it holds in the folder, such as the settings database,
    // are closed before the folder is removed.
    engine_.reset();
    if (!temp_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(temp_, ignored);
    }
}

void Stage::frames(int count) {
    for (int i = 0; i < count; ++i) frame();
}

void Stage::runFor(double seconds) {
    // Rounds up to whole frames: 0.04 s at 1/60 is 2.4 steps, so 3 frames. The small subtraction
    // keeps division noise just above a whole number from adding one.
    auto count = static_cast<int>(std::ceil(seconds / options_.frameStep - 1e-6));
    frames(count);
}

bool Stage::loadSceneText(std::string_view json, int buildIndex) {
    auto file =
        writeFile("scene" + std::to_string(buildIndex < 0 ? 0 : buildIndex) + ".json", json);
    // The loader still gets the original index, -1 included, though the file is then named
    // scene0.json.
    return engine_->scenes().loadFileNow(file, buildIndex);
}

const std::filesystem::path& Stage::tempFolder() {
    if (temp_.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "redrun-stage-XXXXXX").string();
        // mkdtemp fills in the X's in place, hence the writable string.
        char* made = mkdtemp(pattern.data());
        ENGINE_ASSERT(made, "cannot make a temporary folder");
        temp_ = made;
    }
    return temp_;
}

std::filesystem::path Stage::writeFile(const std::string& relativePath, std::string_view content) {
    std::filesystem::path file = tempFolder() / relativePath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    return file;
}

}  // namespace engine::testing
