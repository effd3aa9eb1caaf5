#pragma once
// Runs one run of a world, from the scene's start to the player leaving it: starts the
// steering and every spawner at once, pauses and resumes, ends the run (a short delay, then
// the result is booked and the game-over panel shown), restarts the world or returns to the
// menu. In the menu (IsGame false) it only restores the time scale.
//
// A run ends once: the first OnGameOver ends it and later calls change nothing, so the result
// is never booked twice (a second cage, the boss's last hit and a death in one moment).
// Beyond the run's own rules, losing focus pauses a running run and the back key (Escape)
// pauses and resumes it.
//
// The first run ever (the drag hint not yet put away) gives a new player a start: the
// startables the scene lists as held back (the walls, the enemies) are started only once the
// hint is gone and `firstRunGrace` seconds of game time more have passed. Every later run
// starts them all at once.
#include <optional>
#include <vector>

#include "engine/resources/resources.h"
#include "engine/ui/ui_text.h"
#include "game/core/singleton.h"
#include "game/core/startable.h"
#include "game/run/recording.h"

namespace game {

class BGMManager;
class FirstRunHint;

class GameStateController : public Singleton<GameStateController> {
public:
    static constexpr std::string_view kTypeName = "GameStateController";
    // Scene settings.
    bool IsGame = true;
    float gameOverDelay = 0.5f;
    engine::Ref<engine::SceneObject> inGameUI;
    engine::Ref<engine::SceneObject> pauseMenuUI;
    engine::Ref<engine::SceneObject> gameOverUI;
    engine::Ref<engine::UIText> pauseScoreText, pauseHighscoreText, pauseCoins;
    engine::Ref<engine::UIText> gameOverScoreText, gameOverHighscoreText, gameOverCoins;
    std::vector<engine::AudioClip> AchieveAudio;
    engine::Ref<BGMManager> bgmManager;
    std::vector<engine::Ref<Startable>> heldBackOnFirstRun;
    float firstRunGrace = 3;
    engine::Ref<FirstRunHint> dragHint;  // none: the grace counts from the run's start

    static void describe(engine::Settings<GameStateController>& s);

    bool isGameOver() const { return _isGameOver; }
    bool isPaused() const { return _paused; }
    // A first run's held-back startables are still waiting for the drag and the grace.
    bool isHoldingBack() const { return _holdingBack; }

    void OnGameOver();
    void OnPause();
    void OnResume();
    void OnRestart();
    void OnGoBackMenu();
    void PlayAch();
    // The game-over panel's offer: watches the world's best run it found.
    void WatchBest();

protected:
    void onCreate() override;
    void onBegin() override;
    void onFrame() override;

private:
    void StartGame();
    bool isHeldBack(const Startable& startable) const;
    engine::Routine StartHeldBack();
    engine::Routine DoGameOver();
    void offerBestRun();
    void SetPauseText();
    void SetGameOverText();
    void onApplicationPause(bool paused);
    void onBack();

    bool _isGameOver = false;
    bool _paused = false;
    bool _holdingBack = false;
    std::vector<engine::Ref<Startable>> _startables;
    engine::Ref<Startable> _playerInput;
    engine::Ref<engine::SceneObject> _watchBest;  // on the game-over panel
    std::optional<Recording> _bestRun;
};

}  // namespace game
