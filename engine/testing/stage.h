#pragma once
// The fixture engine and game tests build on: a headless engine with a fixed frame step, a
// captured log, a seeded random generator and helpers to build scenes in code or from JSON.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/storage/settings_store.h"

namespace engine::testing {

class Stage {
public:
    struct Options {
        std::uint64_t seed = 1;
        float frameStep = Clock::kHeadlessStep;
        bool echoLog = false;  // also print the captured log to stderr
        std::string language = "en";
        // Another data folder than the stage's own, for stages that share progress; the
        // test removes it.
        std::filesystem::path dataFolder;
    };
    Stage();
    explicit Stage(Options options);
    ~Stage();

    Engine& engine() { return *engine_; }
    Clock& clock() { return engine_->clock(); }
    LogCapture& log() { return log_; }

    // Runs whole frames of the fixed step.
    void frame() { engine_->frame(options_.frameStep); }
    void frames(int count);
    // Runs as many fixed-step frames as `seconds` take (game time follows the time scale).
    void runFor(double seconds);

    SceneObject& createObject(std::string name) { return engine_->createObject(std::move(name)); }
    template <class T>
    T& createWith(std::string name) {
        return createObject(std::move(name)).addComponent<T>();
    }

    // Screen size in pixels (1080 × 1920 unless set).
    Screen& screen() { return engine_->service<Screen>(); }
    void setScreenSize(int width, int height) { screen().setSize(width, height); }
    // Touches: scripted samples from the next frame on, or raw events through input().
    Input& input() { return engine_->system<Input>(); }
    void play(TouchScript script) { input().play(std::move(script)); }

    // The stage's own data folder (set as the platform's) and the real settings file in it.
    std::filesystem::path dataFolder();
    SettingsStore& settingsStore();
    // The system language the game sees ("ru", "en", "" for none).
    void setLanguage(std::string code);

    // Loads a scene from JSON text (or a file) now, outside a frame.
    bool loadSceneText(std::string_view json, int buildIndex = -1);
    // Writes a file under the stage's temporary folder and returns its path.
    std::filesystem::path writeFile(const std::string& relativePath, std::string_view content);
    const std::filesystem::path& tempFolder();

private:
    void configurePlatform();
    Options options_;
    LogCapture log_;
    std::unique_ptr<Engine> engine_;
    std::filesystem::path temp_;
};

}  // namespace engine::testing
