#pragma once
// The menu scene's one controller: the worlds and skins catalogues (built from the saved
// progress each time the menu starts), unlocking worlds and buying and selecting skins with
// the game-wide balances, the bronze exchange, the sound toggle, switching between the
// screens and launching a run. Every public operation is bound to a button of the scene.
//
// Unlocking is strictly in order: the saved state is only the index of the last unlocked
// world, so a request for any world but the next one (or for one already open) changes
// nothing. The back key closes the open screen; on the main screen it leaves the game.
//
// The screens answer: a tap on a price out of reach shakes it and says how many coins are
// missing; a purchase pops what was bought and plays the purchase sound; the coin counters of
// the open screen count to the balance whenever it changes, a reward paid while the menu is
// open included (which is seen and heard as a purchase is).
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/resources/resources.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game/menu/menu_motion.h"

namespace game {

class BGMManager;

class UiMenu : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "UiMenu";

    struct levelDetails {
        std::string Label;
        std::string ImagePath;  // under "Backgrounds/"
        int NeedGold = 0;
        int NeedBronze = 0;
        int NeedTime = 0;  // best time the player must have reached
        bool Unlocked = false;
    };
    struct skinDetails {
        std::string Name;
        std::string ImagePath;  // under "Characters/"
        int NeedGold = 0;
        int HaveLives = 0;
        bool Unlocked = false;
    };

    // Screens.
    engine::Ref<engine::SceneObject> MainMenu, GameLabel, LevelMenu, CharactersMenu, AchieveMenu,
        BuyMenu, buy1bronzeO, LoadingLayer;
    // Worlds screen.
    engine::Ref<engine::UIImage> LevelsPreview, LevelsButton;
    engine::Ref<engine::SceneObject> LevelsPreviewBlack, LevelsCostLayer, LevelsMoreO;
    engine::Ref<engine::UIText> LevelsCoinsLabel, LevelsTimeLabel, LevelsMoreLabel, LevelsLabel,
        NumberLevelLabel, LevelsMyLabel, LevelsMyBLabel;
    engine::Ref<engine::SceneObject> LevelsNavigateLeft, LevelsNavigateRight;
    engine::Ref<engine::UIText> LevelsMissingLabel;  // the coins a refused unlock still needs
    // Skins screen.
    engine::Ref<engine::UIImage> SkinPreview, SkinPreviewBlack, SkinButton;
    engine::Ref<engine::UIText> SkinLabel, SkinLivesCount, NumberSkinLabel, SkinCoinsLabel,
        SkinMyLabel;
    engine::Ref<engine::SceneObject> SkinCostLayer, SkinButtonSelect, SkinButtonSelected,
        SkinNavigateLeft, SkinNavigateRight;
    engine::Ref<engine::UIText> SkinMissingLabel;
    // Exchange, sound, overlay, labels.
    engine::Ref<engine::UIText> buy1mycoinsl, TitleBuy1bronze, sLoadingLayer;
    engine::Ref<engine::SceneObject> BuyDoBut;
    // Under the price: the balance's label, and in the button's place the coins still missing
    // over a bar of how far the balance has come.
    engine::Ref<engine::UIText> buy1mycoinsTitle, buy1NeedLabel;
    engine::Ref<engine::SceneObject> buy1NeedO;
    engine::Ref<engine::UIImage> buy1Progress;
    engine::Ref<engine::SceneObject> boughtIcon;  // the bronze coin the exchange shows
    engine::Ref<engine::UIImage> soundoff;
    engine::Ref<engine::SceneObject> RewardBut1, RewardBut2;
    engine::Ref<engine::UIText> freebronzeTex, selectTex, selectedTex;
    std::vector<engine::AudioClip> BoughtAudio;
    engine::Ref<BGMManager> bgmManager;

    static void describe(engine::Settings<UiMenu>& s);

    // Screens.
    void Main();
    void Levels();
    void Characters();
    void Achievments();
    void Buy1br();
    // Worlds.
    void navigateLevels(int turn);  // 0 browses right, anything else left
    void startGame();
    // Skins.
    void navigateSkins(int turn);
    void UnlockSkin();
    void SelectSkin();
    // Exchange and sound.
    void BuyBronze();
    void SetMutedOrNot();
    // Both rewarded-video buttons: offers the video (shown only while one may be offered).
    void showRewardedVideo();
    // The games service's own screens: 1 all boards, 2 achievements, 3 and 4 a world's board.
    void ShowUI(int type);

    // What the screens show, for the game's checks.
    const std::vector<levelDetails>& levels() const { return _levels; }
    const std::vector<skinDetails>& skins() const { return _skins; }
    int currentLevelChoose() const { return _currentLevelChoose; }
    int currentSkinChoose() const { return _currentSkinChoose; }

    static constexpr int kExchangePrice = 1000;
    // How long the missing-coins line stays, in seconds.
    static constexpr double kMissingSeconds = 2.5;

protected:
    void onCreate() override;
    void onBegin() override;
    void onFrame() override;

private:
    // In the order of the rows of the screen table.
    enum class Screen { Main, Levels, Characters, Achievements, Exchange, Exchanged };
    void showScreen(Screen screen);
    void setTexts();
    // The last unlocked world, within the catalogue whatever the store says.
    int lastOpenWorld() const;
    void buildLevels();
    void buildSkins();
    void loadLevels();
    bool UnlockLevelAble() const;
    void UnlockLevel();
    void loadSkins();
    bool UnlockSkinAble() const;
    void CheckSpended();
    void spend(int coins);
    void playBought();
    double now() const;
    void drawExchange();
    // A tap on a price out of reach: shakes what is short and says how many coins are missing.
    void refuse(const engine::Ref<engine::UIText>& line, int coinsMissing,
                std::initializer_list<engine::UIText*> shortOf);
    void hideMissing();
    // The balances changed from outside the menu (a reward): the open screen follows.
    void redrawOpenScreen();
    // Both rewarded-video buttons, shown while a rewarded video may be offered.
    void showRewardButtons();
    void onBack();
    int selectedLives() const;

    std::vector<levelDetails> _levels;
    std::vector<skinDetails> _skins;
    int _currentLevelChoose = 0;
    int _currentSkinChoose = 0;
    bool _justloaded = true;

    CountingText _levelsCoins, _levelsBronze, _skinCoins, _exchangeCoins;
    int _seenCoins = 0, _seenBronze = 0;  // the balances at the end of the last frame
    std::array<Motion, 3> _shakes{Motion(Motion::Kind::Shake), Motion(Motion::Kind::Shake),
                                  Motion(Motion::Kind::Shake)};
    Motion _pop{Motion::Kind::Pop}, _counterPop{Motion::Kind::Pop};
    double _missingEnds = -1;
    float _barWidth = 0, _barLeft = 0;  // the exchange bar's full width and left end  // when the
                                        // missing-coins line goes; -1 while hidden
};

}  // namespace game
