// Plays a world headless with the autoplay bot, once per seed, and prints how long the bot
// lasted, the coins it picked up and what ended each run. Each run is the program's own
// `--headless --autoplay --scene N --seed S` run, in a fresh engine and a fresh data folder,
// so a line of the table can be played again alone.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "engine/audio/mixer.h"
#include "engine/engine.h"
#include "game/core/object_pool.h"
#include "game/core/run_summary.h"
#include "game/player/player_health.h"
#include "game/run/game_state_controller.h"
#include "tools/balance/balance_stats.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: balance [--scene N] [--runs N] [--seconds S] [--seed FIRST]\n"
    "  plays scene N (default 2) once per seed FIRST, FIRST+1, ... (default 1) for at most\n"
    "  S seconds of game time each (default 180), N runs (default 20), and prints the tables\n";

struct Settings {
    int scene = 2;
    int runs = 20;
    double seconds = 180;
    unsigned long long firstSeed = 1;
};

bool parse(int argc, char** argv, Settings& settings) {
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (i + 1 >= argc) return false;
            const std::string value = argv[++i];
            if (arg == "--scene")
                settings.scene = std::stoi(value);
            else if (arg == "--runs")
                settings.runs = std::stoi(value);
            else if (arg == "--seconds")
                settings.seconds = std::stod(value);
            else if (arg == "--seed")
                settings.firstSeed = std::stoull(value);
            else
                return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    return settings.scene >= 0 && settings.runs > 0 && settings.seconds > 0;
}

// Rides on the character and notes, as it leaves play, what dealt the hit that killed it:
// the character is destroyed in the frame of that hit, before the tool could look again.
class DeathWitness : public engine::Component {
public:
    DeathWitness(engine::Ref<game::PlayerHealth> health, std::string& cause)
        : health_(health), cause_(cause) {}

protected:
    void onDisable() override {
        if (health_ && health_->isDead()) cause_ = health_->lastHurtBy();
    }

private:
    engine::Ref<game::PlayerHealth> health_;
    std::string& cause_;
};

std::string ending(const game::RunSummary& run, const std::string& killer) {
    switch (run.ended) {
        case game::RunEnd::Running:
            return "alive";
        case game::RunEnd::Caged:
            return "caged";
        case game::RunEnd::Boss:
            return "boss beaten";
        case game::RunEnd::Died:
            break;
    }
    return killer.empty() ? "unknown" : killer;
}

// "Name: copies for a buffer of n; " for every pool item whose copies outgrew its buffer: play
// then made copies of its own.
std::string overBuffer(engine::Engine& engine) {
    std::string out;
    auto pool = engine.findFirst<game::ObjectPool>();
    if (!pool) return out;
    const auto objects = engine.allObjects();
    for (const game::ObjectPoolItem& item : pool->ObjectPoolItems) {
        if (!item.ObjectPrefab) continue;
        const std::string& name = item.ObjectPrefab->name();
        int copies = 0;
        for (const auto& o : objects) copies += o->name() == name ? 1 : 0;
        if (copies > item.BufferAmount)
            out += name + ": " + std::to_string(copies) + " copies for a buffer of " +
                   std::to_string(item.BufferAmount) + "; ";
    }
    return out;
}

// One run; false when the world would not start.
bool play(const Settings& settings, unsigned long long seed, const fs::path& data,
          balance::RunResult& result) {
    app::Options options;
    options.headless = true;
    options.autoplay = true;
    options.scene = settings.scene;
    options.seed = seed;
    options.dataDir = data.string();

    engine::Engine engine;
    // Nobody hears these runs: their sounds advance without being mixed.
    engine.system<engine::Mixer>().setHeadlessCapture(false);
    if (app::startGame(engine, options) != 0) return false;

    std::string killer;
    if (auto health = engine.findFirst<game::PlayerHealth>())
        health->object().addComponent<DeathWitness>(health, killer);
    const double start = engine.clock().time();
    game::RunSummary run;
    while (engine.clock().time() - start + 1e-9 < settings.seconds) {
        engine.frame(engine::Clock::kHeadlessStep);
        run = game::currentRunSummary();
        if (run.ended != game::RunEnd::Running) break;
    }
    result.seed = seed;
    result.seconds = engine.clock().time() - start;
    result.coins = run.coins;
    result.cause = ending(run, killer);
    result.overBuffer = overBuffer(engine);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!parse(argc, argv, settings)) {
        std::cerr << kUsage;
        return 2;
    }
    const fs::path folder =
        fs::temp_directory_path() / ("redrun-balance-" + std::to_string(getpid()));
    std::vector<balance::RunResult> runs;
    for (int i = 0; i < settings.runs; ++i) {
        const unsigned long long seed = settings.firstSeed + static_cast<unsigned long long>(i);
        // A fresh data folder: no run inherits another's progress, and the player's is untouched.
        const fs::path data = folder / std::to_string(seed);
        fs::create_directories(data);
        balance::RunResult result;
        const bool started = play(settings, seed, data, result);
        fs::remove_all(data);
        if (!started) return 1;
        std::cerr << "seed " << seed << ": " << result.seconds << " s, " << result.coins
                  << " coins, " << result.cause;
        if (!result.overBuffer.empty())
            std::cerr << "; pool outgrew its buffer: " << result.overBuffer;
        std::cerr << '\n';
        runs.push_back(result);
    }
    fs::remove_all(folder);
    balance::writeTables(std::cout, runs, settings.scene, settings.seconds);
    return 0;
}
