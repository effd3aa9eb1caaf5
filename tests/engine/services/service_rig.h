#pragma once
// A stage with the local games service over a small catalogue written by the test (the
// engine's tests know nothing of the game's), and taps on the service's screens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/resources/resources.h"
#include "engine/services/local_games_service.h"
#include "engine/testing/stage.h"

namespace engine::testing {

inline constexpr const char* kSmallCatalogue = R"({
  "achievements": [
    {"id": "ach_first", "title": {"en": "First steps", "ru": "Первые шаги"},
     "description": {"en": "Run for the first time.", "ru": "Пробегите в первый раз."}},
    {"id": "ach_far", "title": {"en": "Far away", "ru": "Далеко"},
     "description": {"en": "Run a long way.", "ru": "Пробегите далеко."}}
  ],
  "leaderboards": [
    {"id": "board_green", "name": {"en": "Green lands", "ru": "Зелёные земли"}},
    {"id": "board_dead", "name": {"en": "Dead lands", "ru": "Мёртвые земли"}}
  ],
  "events": [{"id": "ev_coins", "name": {"en": "Coins", "ru": "Монеты"}}]
})";

struct ServiceRig {
    Stage stage;

    explicit ServiceRig(Stage::Options options = {}, std::string catalogue = kSmallCatalogue)
        : stage(options) {
        stage.writeFile("res/Services/games_catalogue.json", catalogue);
        resources::setFolders({stage.tempFolder() / "res"});
    }
    ~ServiceRig() { resources::setFolders({}); }

    LocalGamesService& service() {
        LocalGamesService* local = localGamesService();
        EXPECT_NE(local, nullptr);
        return *local;
    }
    std::filesystem::path profileFile() {
        return stage.dataFolder() / LocalGamesService::kProfileFile;
    }

    // Press and lift at the centre of a rectangle, a frame each, then the frame that delivers
    // the answer the tap gave.
    void tap(const ScreenRect& r) {
        stage.input().press(r.centre());
        stage.frame();
        stage.input().release();
        stage.frames(2);
    }

    // Signs in by the automatic answer and waits for it.
    void signIn() {
        service().setAutoAnswer(true);
        service().signIn({});
        stage.frames(3);
        ASSERT_TRUE(service().isSignedIn());
    }
};

}  // namespace engine::testing
