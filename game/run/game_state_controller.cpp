/*
 * Takes a run from its start through pauses to the game-over panel, and switches the panels, time
 * scale, music and banner along the way. onCreate gathers the Startable components, onBegin starts
 * them through StartGame, and on a first run a routine starts the held-back ones later. OnGameOver
 * sets _isGameOver and leaves the rest to DoGameOver, which shows the panel after a delay and then
 * asks for a best run to watch. _paused and _isGameOver decide whether the back button, a switch
 * away from the application or a games service screen may still pause.
 */
#include "game/run/game_state_controller.h"

#include "engine/services/games_service.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/games_service.h"
#include "engine/ui/ui_text.h"
#include "game/audio/bgm_manager.h"
#include "game/player/first_run_hint.h"
#include "game/player/move_to_touch_position.h"
#include "game/run/all_game_controller.h"
#include "game/run/best_runs.h"
#include "game/run/number_format.h"
#include "game/run/scene_refs.h"
#include "game/run/score.h"
#include "game/run/text_table.h"
#include "game/run/watcher.h"

namespace game {
namespace {

// The Russian layout of a panel's best-time line: a given size, its best-fit ceiling, bold.
void russianLayout(const engine::Ref<engine::UIText>& text, int size) {
    if (!text) return;
    text->fontSize = size;
    text->maxSize = size;
    text->fontStyle = engine::FontStyle::Bold;
}

}  // namespace

void GameStateController::describe(engine::Settings<GameStateController>& s) {
    s.field("IsGame", &GameStateController::IsGame)
        .field("gameOverDelay", &GameStateController::gameOverDelay)
        .range(0, 60)
        .field("inGameUI", &GameStateController::inGameUI)
        .field("pauseMenuUI", &GameStateController::pauseMenuUI)
        .field("gameOverUI", &GameStateController::gameOverUI)
        .field("pauseScoreText", &GameStateController::pauseScoreText)
        .field("pauseHighscoreText", &GameStateController::pauseHighscoreText)
        .field("pauseCoins", &GameStateController::pauseCoins)
        .field("gameOverScoreText", &GameStateController::gameOverScoreText)
        .field("gameOverHighscoreText", &GameStateController::gameOverHighscoreText)
        .field("gameOverCoins", &GameStateController::gameOverCoins)
        .field("AchieveAudio", &GameStateController::AchieveAudio)
        .field("bgmManager", &GameStateController::bgmManager)
        .field("heldBackOnFirstRun", &GameStateController::heldBackOnFirstRun)
        .field("firstRunGrace", &GameStateController::firstRunGrace)
        .range(0, 60)
        .field("dragHint", &GameStateController::dragHint)
        .action("OnPause", &GameStateController::OnPause)
        .action("OnResume", &GameStateController::OnResume)
        .action("OnRestart", &GameStateController::OnRestart)
        .action("OnGoBackMenu", &GameStateController::OnGoBackMenu)
        .action("WatchBest", &GameStateController::WatchBest);
}

void GameStateController::onCreate() {
    Singleton<GameStateController>::onCreate();
    // Registered even when IsGame is false; both handlers test IsGame themselves.
    listen(engine::current().onApplicationPause, &GameStateController::onApplicationPause);
    listen(engine::input().onBack, &GameStateController::onBack);
    if (!IsGame) return;
    // Gathered once: a Startable created after this point is not in the list, and StartGame will
    // not start it.
    for (auto& startable : engine::findAll<Startable>()) {
        _startables.push_back(startable);
        if (startable.as<MoveToTouchPosition>()) _playerInput = startable;
    }
    if (engine::SceneObject* offer =
            gameOverUI ? gameOverUI->findChild("WatchBestButton") : nullptr) {
        _watchBest = engine::Ref<engine::SceneObject>(offer);
        if (auto* label = offer->findChild("WatchBestLabel"))
            if (auto text = label->findComponent<engine::UIText>())
                text->text = textsInRussian() ? "Лучший забег" : "Watch the best run";
    }
}

// Offered once the panel is up, when there is a best run to watch (and this run is not itself
// one being watched).
void GameStateController::offerBestRun() {
    if (!_watchBest) return;
    if (const Watcher* w = watcher(); w && w->isWatching()) return;
    const int scene = engine::current().scenes().currentBuildIndex();
    // The answer may come after a restart or a return to the menu has removed this controller, so
    // the lambda holds a Ref that it can test instead of a bare this.
    engine::Ref<GameStateController> self(this);
    findBestRun(scene, [self](std::optional<Recording> run) {
        if (!self || !run) return;
        // Stored before the button appears, because WatchBest does nothing without it.
        self->_bestRun = std::move(run);
        setActive(self->_watchBest, true);
    });
}

void GameStateController::WatchBest() {
    if (!_bestRun) return;
    std::string error;
    if (!watch(*_bestRun, error)) engine::log::warning("The best run cannot be watched: " + error);
}

void GameStateController::onBegin() {
    // Done before the IsGame test so that it also holds for scenes without a run: OnPause and
    // DoGameOver leave the scale at 0, and neither OnRestart nor OnGoBackMenu puts it back before
    // loading.
    engine::clock().setTimeScale(1);
    if (!IsGame) return;
    AllGameController::instance()->HideBanner();
    if (bgmManager) bgmManager->PlayGameAudio();
    setActive(inGameUI, true);
    StartGame();
    AllGameController::instance()->isFromGame = true;
}

void GameStateController::StartGame() {
    // Needs both a list of things to hold back and a hint not yet seen; otherwise everything
    // starts at once.
    const bool holding = !heldBackOnFirstRun.empty() && !FirstRunHint::seen();
    if (_playerInput) _playerInput->OnStart();
    for (auto& startable : _startables)
        if (startable && !(holding && isHeldBack(*startable))) startable->OnStart();
    _holdingBack = holding;
    if (holding) startRoutine(StartHeldBack());
}

bool GameStateController::isHeldBack(const Startable& startable) const {
    // Compares addresses, so just the listed components are held back, not others of the same
    // type.
    for (const auto& held : heldBackOnFirstRun)
        if (held.get() == &startable) return true;
    return false;
}

engine::Routine GameStateController::StartHeldBack() {
    while (dragHint && !dragHint->dragged()) co_await engine::nextFrame();
    // Counted from the first drag, or from the start of the routine when the scene has no
    // dragHint.
    co_await engine::wait(firstRunGrace);
    // Lowered before the game-over test, so the flag does not stay up when the run ended during
    // the wait.
    _holdingBack = false;
    // A run that ended meanwhile (a launcher's projectile) brings in nothing more.
    if (_isGameOver) co_return;
    for (auto& startable : _startables)
        if (startable && isHeldBack(*startable)) startable->OnStart();
}

void GameStateController::OnPause() {
    // Does not test the state itself: onFrame, onApplicationPause and onBack check _isGameOver and
    // _paused before they call it.
    engine::clock().setTimeScale(0);
    setActive(inGameUI, false);
    // Filled in before the panel is shown, so that it does not appear with the numbers of an
    // earlier pause.
    SetPauseText();
    setActive(pauseMenuUI, true);
    _paused = true;
    AllGameController::instance()->ShowBanner();
}

void GameStateController::OnResume() {
    setActive(inGameUI, true);
    engine::clock().setTimeScale(1);
    setActive(pauseMenuUI, false);
    _paused = false;
    AllGameController::instance()->HideBanner();
}

void GameStateController::SetPauseText() {
    AllGameController& game = *AllGameController::instance();
    Score& score = *Score::instance();
    if (textsInRussian()) russianLayout(pauseScoreText, 110);
    // The fields show the reverse of what their names suggest: pauseHighscoreText gets the current
    // score, and pauseScoreText the labelled best. SetGameOverText fills its two fields the same
    // way round.
    setText(pauseHighscoreText, formatD2(score.currentScore()));
    setText(pauseScoreText,
            localised(game.strHighscore, game.strHighscoreRus) + ": " + formatD2(score.highScore));
    // The run's coins are added for display only: 120 in the total and 7 from this run show as
    // 127, and neither count changes.
    setText(pauseCoins, formatD1(score.allCoins() + score.currentCoins()));
}

void GameStateController::OnGameOver() {
    if (_isGameOver) return;  // the run ends once
    _isGameOver = true;
    if (bgmManager) bgmManager->PlayGameOverAudio();
    Score& score = *Score::instance();
    if (score.levelNumber == 1 && score.bossisdead) PlayAch();
    startRoutine(DoGameOver());
    // The banner goes up now, while the panel still has gameOverDelay to wait.
    AllGameController::instance()->ShowBanner();
}

engine::Routine GameStateController::DoGameOver() {
    co_await engine::wait(gameOverDelay);
    AllGameController& game = *AllGameController::instance();
    // A shown interstitial is used up; the next one is asked for at the next run's end, so
    // runs' ends take turns at showing and asking.
    const bool shown = game.ShowInter();
    engine::log::info(shown ? "isiTrue" : "isiFalse");
    if (!shown) {
        game.LoadInter();
        engine::log::info("Loading inter ad");
    }
    setActive(inGameUI, false);
    // The time scale is left alone during the delay, so the world keeps moving after the run has
    // ended and stops only as the panel comes up.
    engine::clock().setTimeScale(0);
    // Must come before SetGameOverText, which reads highScore and isNewHigh.
    Score::instance()->CalculateHighScore();
    SetGameOverText();
    setActive(gameOverUI, true);
    game.ShowBanner();
    // Comes last because the answer may arrive within the call and show the button on the panel.
    offerBestRun();
}

void GameStateController::SetGameOverText() {
    AllGameController& game = *AllGameController::instance();
    Score& score = *Score::instance();
    const std::string& best = localised(game.strHighscore, game.strHighscoreRus);
    const std::string& newBest = localised(game.strNewHigh, game.strNewHighRus);
    const std::string& boss = localised(game.strBossDead, game.strBossDeadRus);
    const std::string& bossAlive = localised(game.strBossAlive, game.strBossAliveRus);
    if (textsInRussian()) russianLayout(gameOverScoreText, 100);
    setText(gameOverHighscoreText, formatD2(score.currentScore()));
    setText(gameOverScoreText,
            score.isNewHigh ? newBest + "!" : best + ": " + formatD2(score.highScore));
    // Shows allCoins() alone, while the pause panel adds currentCoins() to it.
    setText(gameOverCoins, formatD1(score.allCoins()));
    // Has to follow the score line above, which it overwrites: in level 1 the panel tells whether
    // the boss died instead of showing the best score.
    if (score.levelNumber == 1) setText(gameOverScoreText, score.bossisdead ? boss : bossAlive);
}

void GameStateController::PlayAch() {
    // The music player's one-shot: at the effects volume, then the channel back to the
    // music volume, or silent when muted.
    playFirstOneShot(AchieveAudio);
}

void GameStateController::OnRestart() {
    // The banner belongs to AllGameController, which outlives the load, so reloading the scene
    // does not remove it.
    AllGameController::instance()->HideBanner();
    engine::SceneManager& scenes = engine::current().scenes();
    scenes.load(scenes.currentBuildIndex());
}

void GameStateController::OnGoBackMenu() {
    engine::current().scenes().load(AllGameController::kMenuScene);
}

// The games service's question or screens never cover a running run: it waits behind them,
// paused, and the player resumes it when they are gone. The screen stays on while a run is in
// play (a finger held still does not keep a phone's screen awake), and may dim on a pause,
// the game-over panel or the menu.
void GameStateController::onFrame() {
    // Testing _paused makes this call OnPause once, not in each frame that the service's screen is
    // up.
    if (IsGame && !_isGameOver && !_paused && engine::gamesService().isShowingScreen()) OnPause();
    // Worked out after the check above, so a pause made in this frame already lets the screen dim.
    engine::platform::keepScreenOn(IsGame && !_isGameOver && !_paused);
}

void GameStateController::onApplicationPause(bool paused) {
    // Coming back to the application (paused false) does nothing: the run stays paused until the
    // player resumes it.
    if (paused && IsGame && !_isGameOver && !_paused) OnPause();
}

void GameStateController::onBack() {
    // Once the run is over the back button is ignored, so it cannot open the pause menu over the
    // game-over panel or set the time scale back to 1.
    if (!IsGame || _isGameOver) return;
    if (_paused)
        OnResume();
    else
        OnPause();
}

}  // namespace game
