// The notice of an achievement unlocked in play, through real pickups on the world-0 run: it
// names the achievement, lasts two seconds of real time (the pause stops game time, not the
// notice), waits its turn behind another, and comes once per achievement.
#include <gtest/gtest.h>

#include "engine/services/local_games_service.h"
#include "engine/ui/ui_text.h"
#include "game/run/game_state_controller.h"
#include "game/services/gpgs_ids.h"
#include "tests/game/player/player_rig.h"

namespace game {
namespace achievement_notice_test {
namespace {

using engine::LocalGamesService;
using engine::Vec3;
using testing::CharacterRig;

std::string titleOf(const std::string& id) {
    return engine::localGamesService()->catalogue().achievement(id)->title.in(false);
}

// The notice as drawn: a text of the title on screen.
bool drawn(const std::string& title) {
    for (auto& text : engine::findAll<engine::UIText>())
        if (text->object().activeInHierarchy() && text->text == title) return true;
    return false;
}

TEST(AchievementNotice, APickupsAchievementIsNoticedForTwoSecondsThenTheNextOne) {
    CharacterRig rig;
    LocalGamesService& service = *engine::localGamesService();
    ASSERT_EQ(service.shownNotice(), "");
    const std::string slowmo = titleOf(GPGSIds::achievement_slowmo);
    const std::string bronze = titleOf(GPGSIds::achievement_collect_bronze_coin);

    rig.walkInto(rig.fromPool("Freeze", rig.playerAt() + Vec3(1.2f, 0.9f, 0)));
    rig.stage.frames(3);
    ASSERT_TRUE(rig.achieved(GPGSIds::achievement_slowmo));
    EXPECT_EQ(service.shownNotice(), slowmo);
    EXPECT_TRUE(drawn(slowmo));
    rig.walkInto(rig.fromPool("Bronze", rig.playerAt() + Vec3(1.2f, 0.9f, 0)));
    rig.stage.frames(3);
    ASSERT_TRUE(rig.achieved(GPGSIds::achievement_collect_bronze_coin));
    EXPECT_EQ(service.shownNotice(), slowmo) << "the next one waits";
    engine::findFirst<GameStateController>()->OnPause();

    rig.stage.runFor(LocalGamesService::kNoticeSeconds - 0.3);
    EXPECT_EQ(service.shownNotice(), bronze);
    EXPECT_FALSE(drawn(slowmo));
    EXPECT_TRUE(drawn(bronze));
    rig.stage.runFor(LocalGamesService::kNoticeSeconds + 0.1);
    EXPECT_EQ(service.shownNotice(), "");
    EXPECT_FALSE(drawn(bronze));

    // An achievement already held is not noticed again.
    rig.walkInto(rig.fromPool("Freeze", rig.playerAt() + Vec3(1.2f, 0.9f, 0)));
    rig.stage.frames(3);
    EXPECT_EQ(service.shownNotice(), "");
}

}  // namespace
}  // namespace achievement_notice_test
}  // namespace game
