/*
 * Runs the main menu: its screens, the buying of worlds and skins, the coin exchange and the start
 * of a run. onBegin builds the two catalogues from fixed rows and saved progress, and the other
 * methods index them, so it has to come first. Balances live in AllGameController; a purchase
 * changes them there, and onFrame compares them with the last seen values and redraws the open
 * screen. The load and draw methods set widgets from current state and can be repeated freely,
 * while counters, shakes and pops advance only in onFrame.
 */
#include "game/menu/ui_menu.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/scene/placement.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/games_service.h"
#include "game/audio/bgm_manager.h"
#include "game/audio/music_audio_player.h"
#include "game/core/s_player_prefs.h"
#include "game/run/all_game_controller.h"
#include "game/run/number_format.h"
#include "game/run/scene_refs.h"
#include "game/services/gp_leaderboard.h"
#include "game/services/gpgs_ids.h"

namespace game {
namespace {

// World i is played in scene 2 + i.
constexpr int kFirstWorldScene = AllGameController::kFirstWorldScene;

// Reads the object's own flag, and a missing object counts as hidden, so an unset widget never
// blocks the back button or a redraw.
bool shown(const engine::Ref<engine::SceneObject>& object) {
    return object && object->activeSelf();
}

void setSprite(const engine::Ref<engine::UIImage>& image, const std::string& path) {
    if (image) image->setSprite(engine::resources::loadSprite(path));
}

template <class T>
engine::Ref<engine::SceneObject> objectOf(const engine::Ref<T>& component) {
    // An empty result is fine for Motion::start, which ignores it, so callers need not check their
    // widgets first.
    return component ? engine::Ref<engine::SceneObject>(&component->object())
                     : engine::Ref<engine::SceneObject>();
}

AllGameController& game() {
    // The menu cannot run without the controller: the instance is used unchecked here and so by
    // nearly every method below.
    return *AllGameController::instance();
}

// The Russian texts run longer than the scene's English: their own size and bold style.
void russianLayout(const engine::Ref<engine::UIText>& text, int size) {
    if (!text) return;
    text->fontSize = size;
    text->maxSize = size;
    text->fontStyle = engine::FontStyle::Bold;
}

// The menu's screen objects, and for each screen which of them it shows and hides. The
// worlds screen leaves the exchange panel as it is.
enum class Show : char { off, on, keep };
// The order here is the column order of kScreenRows; a new screen object needs an entry here and a
// value in each row.
const engine::Ref<engine::SceneObject> UiMenu::*const kScreenObjects[] = {
    &UiMenu::LevelMenu, &UiMenu::MainMenu,    &UiMenu::GameLabel,   &UiMenu::CharactersMenu,
    &UiMenu::BuyMenu,   &UiMenu::AchieveMenu, &UiMenu::buy1bronzeO,
};
using enum Show;
// clang-format off
constexpr Show kScreenRows[][std::size(kScreenObjects)] = {
    // LevelMenu MainMenu GameLabel CharactersMenu BuyMenu AchieveMenu buy1bronzeO
    {  off,      on,      on,       off,           off,    off,        off  },  // Main
    {  on,       off,     off,      off,           off,    off,        keep },  // Levels
    {  off,      off,     off,      on,            off,    off,        off  },  // Characters
    {  off,      off,     off,      off,           off,    on,         off  },  // Achievements
    {  off,      off,     off,      off,           off,    off,        on   },  // Exchange
    {  off,      off,     off,      off,           on,     off,        off  },  // Exchanged
};
// clang-format on

}  // namespace

void UiMenu::describe(engine::Settings<UiMenu>& s) {
    s.field("MainMenu", &UiMenu::MainMenu)
        .field("GameLabel", &UiMenu::GameLabel)
        .field("LevelMenu", &UiMenu::LevelMenu)
        .field("CharactersMenu", &UiMenu::CharactersMenu)
        .field("AchieveMenu", &UiMenu::AchieveMenu)
        .field("BuyMenu", &UiMenu::BuyMenu)
        .field("buy1bronzeO", &UiMenu::buy1bronzeO)
        .field("LoadingLayer", &UiMenu::LoadingLayer)
        .field("LevelsPreview", &UiMenu::LevelsPreview)
        .field("LevelsPreviewBlack", &UiMenu::LevelsPreviewBlack)
        .field("LevelsButton", &UiMenu::LevelsButton)
        .field("LevelsCostLayer", &UiMenu::LevelsCostLayer)
        .field("LevelsMoreO", &UiMenu::LevelsMoreO)
        .field("LevelsCoinsLabel", &UiMenu::LevelsCoinsLabel)
        .field("LevelsTimeLabel", &UiMenu::LevelsTimeLabel)
        .field("LevelsMoreLabel", &UiMenu::LevelsMoreLabel)
        .field("LevelsLabel", &UiMenu::LevelsLabel)
        .field("NumberLevelLabel", &UiMenu::NumberLevelLabel)
        .field("LevelsMyLabel", &UiMenu::LevelsMyLabel)
        .field("LevelsMyBLabel", &UiMenu::LevelsMyBLabel)
        .field("LevelsNavigateLeft", &UiMenu::LevelsNavigateLeft)
        .field("LevelsNavigateRight", &UiMenu::LevelsNavigateRight)
        .field("LevelsMissingLabel", &UiMenu::LevelsMissingLabel)
        .field("SkinPreview", &UiMenu::SkinPreview)
        .field("SkinPreviewBlack", &UiMenu::SkinPreviewBlack)
        .field("SkinButton", &UiMenu::SkinButton)
        .field("SkinLabel", &UiMenu::SkinLabel)
        .field("SkinLivesCount", &UiMenu::SkinLivesCount)
        .field("NumberSkinLabel", &UiMenu::NumberSkinLabel)
        .field("SkinCoinsLabel", &UiMenu::SkinCoinsLabel)
        .field("SkinMyLabel", &UiMenu::SkinMyLabel)
        .field("SkinCostLayer", &UiMenu::SkinCostLayer)
        .field("SkinButtonSelect", &UiMenu::SkinButtonSelect)
        .field("SkinButtonSelected", &UiMenu::SkinButtonSelected)
        .field("SkinNavigateLeft", &UiMenu::SkinNavigateLeft)
        .field("SkinNavigateRight", &UiMenu::SkinNavigateRight)
        .field("SkinMissingLabel", &UiMenu::SkinMissingLabel)
        .field("buy1mycoinsl", &UiMenu::buy1mycoinsl)
        .field("TitleBuy1bronze", &UiMenu::TitleBuy1bronze)
        .field("sLoadingLayer", &UiMenu::sLoadingLayer)
        .field("BuyDoBut", &UiMenu::BuyDoBut)
        .field("buy1mycoinsTitle", &UiMenu::buy1mycoinsTitle)
        .field("buy1NeedLabel", &UiMenu::buy1NeedLabel)
        .field("buy1NeedO", &UiMenu::buy1NeedO)
        .field("buy1Progress", &UiMenu::buy1Progress)
        .field("boughtIcon", &UiMenu::boughtIcon)
        .field("soundoff", &UiMenu::soundoff)
        .field("RewardBut1", &UiMenu::RewardBut1)
        .field("RewardBut2", &UiMenu::RewardBut2)
        .field("freebronzeTex", &UiMenu::freebronzeTex)
        .field("selectTex", &UiMenu::selectTex)
        .field("selectedTex", &UiMenu::selectedTex)
        .field("BoughtAudio", &UiMenu::BoughtAudio)
        .field("bgmManager", &UiMenu::bgmManager)
        .action("Main", &UiMenu::Main)
        .action("Levels", &UiMenu::Levels)
        .action("Characters", &UiMenu::Characters)
        .action("Achievments", &UiMenu::Achievments)
        .action("Buy1br", &UiMenu::Buy1br)
        .action("navigateLevels", &UiMenu::navigateLevels)
        .action("startGame", &UiMenu::startGame)
        .action("navigateSkins", &UiMenu::navigateSkins)
        .action("UnlockSkin", &UiMenu::UnlockSkin)
        .action("SelectSkin", &UiMenu::SelectSkin)
        .action("BuyBronze", &UiMenu::BuyBronze)
        .action("SetMutedOrNot", &UiMenu::SetMutedOrNot)
        .action("ShowUI", &UiMenu::ShowUI)
        .action("showRewardedVideo", &UiMenu::showRewardedVideo);
}

void UiMenu::onCreate() {
    listen(engine::input().onBack, &UiMenu::onBack);
}

void UiMenu::onBegin() {
    if (bgmManager) bgmManager->PlayUIAudio();
    AllGameController& g = game();
    // The order matters from here on: lastOpenWorld clamps against the size of _levels, and
    // selectedLives reads _skins, so each catalogue is built before it is asked about.
    setTexts();
    buildLevels();
    _currentLevelChoose = lastOpenWorld();
    buildSkins();
    // The same picture SetMutedOrNot gives for 0; for other values the scene's own picture stays.
    if (g.isMuted == 0) setSprite(soundoff, "UI/soundoff2");
    g.maxLivesPlayer = selectedLives();
    _levelsCoins.text = LevelsMyLabel;
    _levelsBronze.text = LevelsMyBLabel;
    _skinCoins.text = SkinMyLabel;
    _exchangeCoins.text = buy1mycoinsl;
    // Start from the loaded balances, or the first frame would take the player's savings for a
    // reward and play the sound.
    _seenCoins = g.AllCoins;
    _seenBronze = g.BronzeCoins;
    if (buy1Progress) {
        // The full width and the left edge are kept because drawExchange overwrites both size and
        // position. A bar 200 wide centred at 30 has its left edge at -70.
        _barWidth = buy1Progress->size.x;
        _barLeft = buy1Progress->placement().localPosition().x - _barWidth / 2;
    }
    hideMissing();
}

// The one clock for starting and stepping the motions and for _missingEnds; a start time from
// another clock would make their differences meaningless.
double UiMenu::now() const {
    return engine().clock().unscaledTime();
}

void UiMenu::onFrame() {
    AllGameController& g = game();
    // Compared by polling, so a change is noticed whoever made it. A purchase lowers the coins and
    // therefore only redraws, while a rise from 120 to 150 also plays the sound and pops the
    // counter.
    if (g.AllCoins != _seenCoins || g.BronzeCoins != _seenBronze) {
        // Coins the menu did not pay out itself are a reward: seen and heard like a purchase.
        if (g.AllCoins > _seenCoins && !shown(LoadingLayer)) {
            playBought();
            // One Motion serves all three counters, since showScreen has at most one of these
            // screens open at a time.
            if (shown(LevelMenu)) _counterPop.start(objectOf(LevelsMyLabel), now());
            if (shown(CharactersMenu)) _counterPop.start(objectOf(SkinMyLabel), now());
            if (shown(buy1bronzeO)) _counterPop.start(objectOf(buy1mycoinsl), now());
        }
        _seenCoins = g.AllCoins;
        _seenBronze = g.BronzeCoins;
        // Sets the counters' new targets before they are stepped below, so a count begins in the
        // frame that saw the change.
        redrawOpenScreen();
    }
    const double t = now();
    for (CountingText* c : {&_levelsCoins, &_levelsBronze, &_skinCoins, &_exchangeCoins})
        c->step(t);
    for (Motion& m : _shakes) m.step(t);
    _pop.step(t);
    _counterPop.step(t);
    // A negative _missingEnds means no line is waiting to be hidden.
    if (_missingEnds >= 0 && t >= _missingEnds) hideMissing();
}

// Covers the screens that show a balance or a price; the others have nothing that depends on
// coins.
void UiMenu::redrawOpenScreen() {
    if (shown(LevelMenu)) loadLevels();
    if (shown(CharactersMenu)) loadSkins();
    if (shown(buy1bronzeO)) drawExchange();
}

void UiMenu::refuse(const engine::Ref<engine::UIText>& line, int coinsMissing,
                    std::initializer_list<engine::UIText*> shortOf) {
    const double t = now();
    // Each price keeps its own slot, so a second refusal goes on with the same shake.
    std::size_t slot = 0;
    // A null entry still uses up its slot. With only bronze short, startGame passes two nulls and
    // a label, and the label shakes in slot 2 as it would if all three were short.
    for (engine::UIText* price : shortOf) {
        if (price && slot < _shakes.size())
            _shakes[slot].start(engine::Ref<engine::SceneObject>(&price->object()), t);
        ++slot;
    }
    // When only time or bronze is short the prices shake but no line appears, as the line can name
    // nothing but missing coins. With 940 coins against a price of 1000 it shows 60.
    if (coinsMissing <= 0 || !line) return;
    AllGameController& g = game();
    setText(line, localised(g.strCoinsMissing, g.strCoinsMissingRus) + formatD1(coinsMissing));
    line->object().setActive(true);
    _missingEnds = t + kMissingSeconds;
}

// Both screens share one timer, so both lines are hidden together and the timer is switched off.
void UiMenu::hideMissing() {
    if (LevelsMissingLabel) LevelsMissingLabel->object().setActive(false);
    if (SkinMissingLabel) SkinMissingLabel->object().setActive(false);
    _missingEnds = -1;
}

int UiMenu::selectedLives() const {
    // A saved selection outside the catalogue (a damaged store) plays as the free skin.
    return _skins[std::size_t(game().selectedSkin())].HaveLives;
}

// Sets the texts that stay the same while the menu is open. LevelsLabel and SkinLabel get only
// their Russian layout here, because loadLevels and loadSkins write their words for each entry.
void UiMenu::setTexts() {
    AllGameController& g = game();
    // The English text has its +1 joined on here, while the Russian one is used as it stands.
    setText(freebronzeTex, localised(g.strFree + " +1", g.strFreeRus));
    setText(selectTex, localised(g.strSelect, g.strSelectRus));
    setText(selectedTex, localised(g.strSelected, g.strSelectedRus));
    if (textsInRussian()) {
        russianLayout(LevelsLabel, 95);
        russianLayout(SkinLabel, 100);
        russianLayout(sLoadingLayer, 100);
        russianLayout(selectTex, 100);
        russianLayout(selectedTex, 100);
        russianLayout(freebronzeTex, 80);
        russianLayout(TitleBuy1bronze, 95);
        // Set only in Russian; in English the title keeps the scene's own text.
        setText(TitleBuy1bronze, g.strBuy1freeExplRus);
    }
    setText(sLoadingLayer, localised(g.strLoadingLayerLabel, g.strLoadingLayerLabelRus));
    setText(buy1mycoinsTitle, localised(g.strYourCoins, g.strYourCoinsRus));
}

void UiMenu::buildLevels() {
    AllGameController& g = game();
    _levels = {
        {localised(g.strUiLev1Label, g.strUiLev1LabelRus), "Background_prev", 0, 0, 0, true},
        {localised(g.strUiLev2Label, g.strUiLev2LabelRus), "Background_prev_boss1", 500, 0, 100,
         false},
        {localised(g.strUiLev3Label, g.strUiLev3LabelRus), "Background_prev2", 1000, 1, 150, false},
    };
    // Worlds open strictly in order, so one saved index describes them all: a saved 1 opens worlds
    // 0 and 1. The catalogue must be filled before this loop, as lastOpenWorld measures it.
    for (int i = 0; i <= lastOpenWorld(); ++i) _levels[i].Unlocked = true;
    engine::log::info(_levels[0].Label);
}

// With three worlds a saved 7 reads as 2 and a saved -3 as 0. The catalogue must not be empty,
// since the upper bound would then fall below the lower one.
int UiMenu::lastOpenWorld() const {
    // A saved index outside the catalogue (a damaged store, or one from a build with more
    // worlds) is read as the nearest world; the store keeps it until the next unlock.
    return std::clamp(game().unlockedLastWorld, 0, int(_levels.size()) - 1);
}

void UiMenu::buildSkins() {
    AllGameController& g = game();
    struct Row {
        const std::string* english;
        const std::string* russian;
        int gold;
    };
    // A row's position is the skin's identity: it picks the picture, the lives and the saved key.
    // Moving a row would hand a bought skin's ownership to another one, so new skins belong at the
    // end.
    const Row rows[] = {
        {&g.strSkin1Label, &g.strSkin1LabelRus, 0},
        {&g.strSkin2Label, &g.strSkin2LabelRus, 550},
        {&g.strSkin3Label, &g.strSkin3LabelRus, 600},
        {&g.strSkin4Label, &g.strSkin4LabelRus, 1000},
        {&g.strSkin5Label, &g.strSkin5LabelRus, 1200},
        {&g.strSkin6Label, &g.strSkin6LabelRus, 1100},
        {&g.strSkin7Label, &g.strSkin7LabelRus, 2400},
        {&g.strSkin8Label, &g.strSkin8LabelRus, 3000},
        {&g.strSkin9Label, &g.strSkin9LabelRus, 5000},
        {&g.strSkin10Label, &g.strSkin10LabelRus, 4000},
    };
    // Emptied first, so that building again replaces the catalogue instead of doubling it.
    _skins.clear();
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const Row& r = rows[i];
        _skins.push_back({localised(*r.english, *r.russian), engine::str("skin", i), r.gold,
                          AllGameController::livesOfSkin(i), i == 0});
        const std::string key = engine::str("SKIN_", i);
        // Ownership is saved per skin, unlike the worlds, because skins can be bought in any
        // order. Skin 0 is open without a saved key.
        if (SPlayerPrefs::GetInt(key, 0) == 1) _skins[i].Unlocked = true;
        engine::log::info(key);
    }
}

// --- Screens ---

void UiMenu::showScreen(Screen screen) {
    for (std::size_t i = 0; i < std::size(kScreenObjects); ++i) {
        // The screen's enum value picks the row, so the rows must stay in the order of Screen.
        const Show show = kScreenRows[int(screen)][i];
        if (show != keep) setActive(this->*kScreenObjects[i], show == on);
    }
}

void UiMenu::Main() {
    showScreen(Screen::Main);
}

// Opens the world screen. While _justloaded is set it picks the furthest open world; after that it
// returns to the world last looked at.
void UiMenu::Levels() {
    showScreen(Screen::Levels);
    if (_justloaded) {
        _currentLevelChoose = lastOpenWorld();
        _justloaded = false;
    }
    showRewardButtons();
    // Jump before loadLevels: its countTo then finds the balance already shown and does nothing.
    // Without the jump the counter would run up from an old number each time the screen opens.
    _levelsCoins.jump(game().AllCoins);
    _levelsBronze.jump(game().BronzeCoins);
    loadLevels();
}

void UiMenu::Characters() {
    showScreen(Screen::Characters);
    showRewardButtons();
    // As in Levels, the balance is put up at once so that loadSkins starts no count.
    _skinCoins.jump(game().AllCoins);
    loadSkins();
}

void UiMenu::Achievments() {
    showScreen(Screen::Achievements);
}

void UiMenu::Buy1br() {
    showScreen(Screen::Exchange);
    // Again a jump first, leaving drawExchange to count only when the balance changes with the
    // screen open.
    _exchangeCoins.jump(game().AllCoins);
    drawExchange();
}

// Shows either the exchange button or the shortfall with its bar, never both. onFrame calls it
// again through redrawOpenScreen, so a reward that reaches the price swaps them with the screen
// open.
void UiMenu::drawExchange() {
    AllGameController& g = game();
    const int coins = g.AllCoins;
    _exchangeCoins.countTo(coins, now());
    const bool enough = coins >= kExchangePrice;
    setActive(BuyDoBut, enough);
    setActive(buy1NeedO, !enough);
    if (enough) return;
    setText(buy1NeedLabel,
            localised(g.strCoinsMissing, g.strCoinsMissingRus) + formatD1(kExchangePrice - coins));
    if (buy1Progress) {
        // The bar fills from its left end as the balance nears the price.
        const float width = _barWidth * float(std::max(coins, 0)) / float(kExchangePrice);
        // The widget is placed by its centre, so shrinking it alone would pull in both ends. With
        // half the price in hand, a bar 200 wide becomes 100 wide and its centre goes to _barLeft
        // + 50. A negative balance counts as an empty bar.
        buy1Progress->size.x = width;
        engine::Placement& p = buy1Progress->placement();
        const engine::Vec3 at = p.localPosition();
        p.setLocalPosition({_barLeft + width / 2, at.y, at.z});
    }
}

// Asked as the worlds or skins screen opens; the buttons then keep that state while the screen
// stays open.
void UiMenu::showRewardButtons() {
    const bool available = game().RewardAvailable();
    setActive(RewardBut1, available);
    setActive(RewardBut2, available);
}

void UiMenu::showRewardedVideo() {
    // No balance is touched here; coins added to the controller are picked up by onFrame.
    game().ShowReward();
}

void UiMenu::onBack() {
    // A run being loaded is past turning back.
    if (shown(LoadingLayer)) return;
    // Every screen but the main one goes straight back to it, the panel shown after an exchange
    // included. From the main screen, back leaves the game.
    if (shown(LevelMenu) || shown(CharactersMenu) || shown(AchieveMenu) || shown(BuyMenu) ||
        shown(buy1bronzeO)) {
        Main();
        return;
    }
    engine::log::info("Leaving the game");
    engine::platform::requestQuit();
}

// --- Worlds ---

void UiMenu::loadLevels() {
    AllGameController& g = game();
    // Draws the chosen world. _currentLevelChoose must be a valid index of _levels; lastOpenWorld
    // and navigateLevels are what set it.
    const levelDetails& w = _levels[_currentLevelChoose];
    setSprite(LevelsPreview, "Backgrounds/" + w.ImagePath);
    if (w.Unlocked) {
        setText(LevelsLabel, w.Label);
        setActive(LevelsCostLayer, false);
    } else {
        setText(LevelsLabel, localised(g.strLockedLabel, g.strLockedLabelRus));
        setActive(LevelsCostLayer, true);
        // Switched on again each time, since the world drawn before may have needed no bronze and
        // hidden it.
        setActive(LevelsMoreO, true);
        setText(LevelsCoinsLabel, formatD1(w.NeedGold));
        setText(LevelsTimeLabel, formatD1(w.NeedTime));
        setText(LevelsMoreLabel, formatD1(w.NeedBronze));
        if (w.NeedBronze == 0) setActive(LevelsMoreO, false);
    }
    setText(NumberLevelLabel, formatD1(_currentLevelChoose + 1));
    // A redraw with an unchanged balance does not disturb a running count, because countTo ignores
    // a target it already has.
    _levelsCoins.countTo(g.AllCoins, now());
    _levelsBronze.countTo(g.BronzeCoins, now());
    // The line belonged to the world shown before. This also means that refuse has to come after a
    // redraw, or its line would vanish at once.
    if (LevelsMissingLabel) LevelsMissingLabel->object().setActive(false);
    if (w.Unlocked) {
        setSprite(LevelsButton, "UI/play2");
        setActive(LevelsPreviewBlack, false);
    } else {
        // Green only while UnlockLevelAble holds, so the colour agrees with what a press will do.
        setSprite(LevelsButton, UnlockLevelAble() ? "UI/UI_locked_green" : "UI/UI_locked_red");
        setActive(LevelsPreviewBlack, true);
    }
    setActive(LevelsNavigateLeft, _currentLevelChoose > 0);
    // levelsCount is used as the highest index the player may reach, not as a number of worlds:
    // with three worlds it must not exceed 2. navigateLevels relies on the same bound.
    setActive(LevelsNavigateRight, _currentLevelChoose < g.levelsCount);
}

void UiMenu::navigateLevels(int turn) {
    // A turn of 0 moves on while a further world is in reach; other values move back and stop at
    // world 0.
    if (turn == 0 && _currentLevelChoose < game().levelsCount)
        _currentLevelChoose += 1;
    else if (_currentLevelChoose > 0)
        _currentLevelChoose -= 1;
    loadLevels();
}

// Decides both the button's colour and whether a purchase goes through. With world 0 as the last
// open one, world 1 gives a difference of -1 and passes, while world 2 gives -2 and fails however
// rich the player is. The best time is only compared, not spent.
bool UiMenu::UnlockLevelAble() const {
    const AllGameController& g = game();
    const levelDetails& w = _levels[_currentLevelChoose];
    // Only the next world can be bought; an open one has nothing left to pay for.
    return !w.Unlocked && g.BronzeCoins >= w.NeedBronze &&
           lastOpenWorld() - _currentLevelChoose >= -1 && g.AllCoins >= w.NeedGold &&
           g.highScore >= w.NeedTime;
}

// Serves one button with two jobs: it starts an open world and tries to buy a locked one. The
// loading layer goes up first and is taken down again on each path that stays in the menu.
void UiMenu::startGame() {
    AllGameController& g = game();
    setActive(LoadingLayer, true);
    // Set again here because another skin may have been selected since onBegin.
    g.maxLivesPlayer = selectedLives();
    engine::log::info(engine::str("aarar ", g.maxLivesPlayer));
    const levelDetails& w = _levels[_currentLevelChoose];
    if (w.Unlocked && shown(LevelMenu)) {
        // One launch in three asks for an interstitial for this run's end.
        if (engine::random().rangeInt(0, 2) == 2) g.LoadInter();
        const int scene = kFirstWorldScene + _currentLevelChoose;
        // A world in the catalogue without a scene in the build leaves the player in the menu
        // instead of behind the loading layer.
        if (scene >= engine::current().scenes().sceneCount()) {
            engine::log::warning(engine::str("No scene for world ", _currentLevelChoose));
            setActive(LoadingLayer, false);
            return;
        }
        // The layer stays up while the scene loads, and onBack ignores the back button as long as
        // it does.
        engine::current().scenes().loadInBackground(scene);
        return;
    }
    const bool able = UnlockLevelAble();
    setActive(LoadingLayer, false);
    if (able) {
        UnlockLevel();
    } else if (!w.Unlocked && shown(LevelMenu)) {
        // Each label is passed only if its own condition fails, so just the prices that fall short
        // shake. For a world beyond the next one with all prices met, nothing shakes and no line
        // shows.
        refuse(LevelsMissingLabel, w.NeedGold - g.AllCoins,
               {g.AllCoins < w.NeedGold ? LevelsCoinsLabel.get() : nullptr,
                g.highScore < w.NeedTime ? LevelsTimeLabel.get() : nullptr,
                g.BronzeCoins < w.NeedBronze ? LevelsMoreLabel.get() : nullptr});
    }
}

void UiMenu::UnlockLevel() {
    // Tested again here, so a purchase never depends on the caller having checked.
    if (!UnlockLevelAble()) return;
    AllGameController& g = game();
    levelDetails& w = _levels[_currentLevelChoose];
    // The balances left after the purchase, and these, not the price, are what the two calls below
    // are given: 700 coins and a price of 500 pass 200.
    const int coins = g.AllCoins - w.NeedGold;
    const int bronze = g.BronzeCoins - w.NeedBronze;
    g.DescreaseCoins(coins);
    g.DescreaseBronze(bronze);
    // The spending total grows by the price itself, and CheckSpended reads that total at the end.
    spend(w.NeedGold);
    if (_currentLevelChoose == 2) AchieveNow(GPGSIds::achievement_unlock_world_2);
    if (_currentLevelChoose == 1) AchieveNow(GPGSIds::achievement_unlock_first_world_boss);
    engine::GamesService& service = engine::gamesService();
    if (service.isSignedIn()) service.incrementEvent(GPGSIds::event_spending, coins);
    // Must come before loadLevels, which draws the play button and removes the costs on the
    // strength of this flag.
    w.Unlocked = true;
    // The world bought is the one after the last open one; a saved index below the catalogue
    // is raised to the world before it first, so that the increase saves this world.
    g.unlockedLastWorld = std::max(g.unlockedLastWorld, _currentLevelChoose - 1);
    g.UnlockedLastWorldIncrease();
    loadLevels();
    playBought();
    _pop.start(objectOf(LevelsPreview), now());
    CheckSpended();
}

// Adds to the running total in the store and in memory alike, so the two stay equal. A total of
// 450 and a price of 500 give 950 in both.
void UiMenu::spend(int coins) {
    AllGameController& g = game();
    SPlayerPrefs::SetInt("SPENDED_COINS", g.spended + coins);
    g.spended += coins;
}

void UiMenu::playBought() {
    // Only the first clip in the list is used; without a clip or a player the purchase is silent.
    if (!BoughtAudio.empty())
        if (auto music = MusicAudioPlayer::instance()) music->PlayOneShot(BoughtAudio.front());
}

// The steps are not exclusive: a total going from 150 to 1150 reports the first three at once.
// Steps already passed are reported again with each later purchase.
void UiMenu::CheckSpended() {
    const int spended = game().spended;
    if (spended >= 200) AchieveNow(GPGSIds::achievement_spend_200_coins);
    if (spended >= 500) AchieveNow(GPGSIds::achievement_spend_500_coins);
    if (spended >= 1000) AchieveNow(GPGSIds::achievement_spend_1000_coins);
    if (spended >= 1500) AchieveNow(GPGSIds::achievement_spend_1500_coins);
}

// --- Skins ---

void UiMenu::loadSkins() {
    AllGameController& g = game();
    // Draws the chosen skin, as loadLevels does for worlds; _currentSkinChoose must be a valid
    // index of _skins.
    const skinDetails& s = _skins[_currentSkinChoose];
    const engine::Sprite picture = engine::resources::loadSprite("Characters/" + s.ImagePath);
    // Both previews get the same picture, so that the black one, active only for a locked skin,
    // matches the shape of the skin itself.
    if (SkinPreview) SkinPreview->setSprite(picture);
    if (SkinPreviewBlack) SkinPreviewBlack->setSprite(picture);
    setText(SkinLabel, s.Name);
    setText(SkinLivesCount, formatD1(s.HaveLives));
    setText(NumberSkinLabel, formatD1(_currentSkinChoose + 1));
    _skinCoins.countTo(g.AllCoins, now());
    // A line left from a refusal spoke of the skin shown before.
    if (SkinMissingLabel) SkinMissingLabel->object().setActive(false);
    // Ownership is required too, so a saved selection of a skin that is not owned is not marked as
    // selected.
    const bool selected = s.Unlocked && g.selectedSkin() == _currentSkinChoose;
    setActive(SkinCostLayer, !s.Unlocked);
    if (!s.Unlocked) setText(SkinCoinsLabel, formatD1(s.NeedGold));
    if (SkinButton) {
        SkinButton->object().setActive(!s.Unlocked);
        if (!s.Unlocked)
            setSprite(SkinButton, UnlockSkinAble() ? "UI/UI_locked_green" : "UI/UI_locked_red");
    }
    if (SkinPreviewBlack) SkinPreviewBlack->object().setActive(!s.Unlocked);
    setActive(SkinButtonSelect, s.Unlocked);
    setActive(SkinButtonSelected, selected);
    setActive(SkinNavigateLeft, _currentSkinChoose > 0);
    // skinsCount too is the highest index allowed: with the ten skins of buildSkins it must not
    // exceed 9.
    setActive(SkinNavigateRight, _currentSkinChoose < g.skinsCount);
}

void UiMenu::navigateSkins(int turn) {
    // Turns work as in navigateLevels: 0 moves on below the bound, other values move back as far
    // as skin 0.
    if (turn == 0 && _currentSkinChoose < game().skinsCount)
        _currentSkinChoose += 1;
    else if (_currentSkinChoose > 0)
        _currentSkinChoose -= 1;
    loadSkins();
}

// Tests the price alone: skins have no order and need no time or bronze. Whether the skin is
// already owned is left to the callers.
bool UiMenu::UnlockSkinAble() const {
    return game().AllCoins >= _skins[_currentSkinChoose].NeedGold;
}

void UiMenu::UnlockSkin() {
    skinDetails& s = _skins[_currentSkinChoose];
    AllGameController& g = game();
    // A skin is bought once; the buy button only shows on locked ones.
    if (s.Unlocked) return;
    if (!UnlockSkinAble()) {
        // Coins are all that can be short here, so the amount is above zero and the line appears
        // along with the shake. Holding 500 against a price of 550 shows 50.
        refuse(SkinMissingLabel, s.NeedGold - g.AllCoins, {SkinCoinsLabel.get()});
        return;
    }
    // Again the balance that remains, which is what DescreaseCoins is given; the price goes to
    // spend.
    const int coins = g.AllCoins - s.NeedGold;
    g.DescreaseCoins(coins);
    spend(s.NeedGold);
    // Counts bought skins only, so the free one does not bring the first achievement. The store
    // gets the new count just before the field does.
    SPlayerPrefs::SetInt("BOUGHT_SKINS", g.SkinsBuyed + 1);
    g.SkinsBuyed += 1;
    engine::GamesService& service = engine::gamesService();
    if (service.isSignedIn()) service.incrementEvent(GPGSIds::event_spending, coins);
    // Tests a minimum instead of an exact count, so a second purchase reports the first step again
    // along with its own.
    if (g.SkinsBuyed >= 1) AchieveNow(GPGSIds::achievement_unlock_new_character);
    if (g.SkinsBuyed >= 2) AchieveNow(GPGSIds::achievement_unlock_2_characters);
    if (g.SkinsBuyed >= 4) AchieveNow(GPGSIds::achievement_unlock_4_characters);
    // Set before loadSkins below, which would otherwise draw the skin as still locked.
    s.Unlocked = true;
    const std::string key = engine::str("SKIN_", _currentSkinChoose);
    // The same key buildSkins reads at the next start; without this write the skin would be locked
    // again then.
    SPlayerPrefs::SetInt(key, 1);
    engine::log::info(key);
    setActive(SkinButtonSelect, true);
    playBought();
    loadSkins();
    _pop.start(objectOf(SkinPreview), now());
    CheckSpended();
}

void UiMenu::SelectSkin() {
    // A locked skin cannot be selected, even if the action arrives while its button is hidden.
    if (!_skins[_currentSkinChoose].Unlocked) return;
    // Only the choice is passed on here; startGame looks up the skin's lives when a run begins.
    game().SelectSkin(_currentSkinChoose);
    setActive(SkinButtonSelected, true);
    setActive(SkinButtonSelect, false);
}

// --- Exchange, sound, games service ---

void UiMenu::BuyBronze() {
    AllGameController& g = game();
    // The button is hidden when coins are short, but the price is checked again so the balance
    // cannot go below zero.
    if (g.AllCoins < kExchangePrice) return;
    g.DescreaseCoins(g.AllCoins - kExchangePrice);
    // Given the new total, not the number to add, just as DescreaseCoins above is given the
    // remaining balance.
    g.IncreaseBronze(g.BronzeCoins + 1);
    spend(kExchangePrice);
    // Comes after the increase, because it saves the value the controller then holds.
    SPlayerPrefs::SetInt("BRONZE", g.BronzeCoins);
    CheckSpended();
    playBought();
    // Replaces the exchange panel with the one for a finished exchange, so a further exchange
    // means opening the first one again. The icon pops once its panel is up.
    showScreen(Screen::Exchanged);
    _pop.start(boughtIcon, now());
}

void UiMenu::SetMutedOrNot() {
    AllGameController& g = game();
    std::string picture;
    // Any value other than 0 turns to 0, so after one press the flag is either 0 or 1.
    if (g.isMuted != 0) {
        g.isMuted = 0;
        picture = "UI/soundoff2";
    } else {
        g.isMuted = 1;
        picture = "UI/soundoff";
    }
    // The call carries no state, so the flag is changed before it is made.
    if (auto music = MusicAudioPlayer::instance()) music->MuteAudioVolume();
    setSprite(soundoff, picture);
    SPlayerPrefs::SetInt("SET_MUTED", g.isMuted);
}

void UiMenu::ShowUI(int type) {
    // The type is passed on untouched; without a leaderboard object the button does nothing.
    if (auto games = GPLeaderboard::instance()) games->ShowUI(type);
}

}  // namespace game
