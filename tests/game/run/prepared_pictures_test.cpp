// A world's pictures are made while it loads, a little each frame, so that a hazard coming
// into play for the first time draws from a picture that is ready rather than rasterising in
// a frame of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/screen.h"
#include "engine/render/canvas.h"
#include "engine/render/raster_cache_sdl.h"
#include "engine/render/renderer.h"
#include "engine/testing/stage.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace prepared_pictures_test {
namespace {

using engine::testing::Stage;

// Pictures rasterised while world 0 is played for `frames` frames from its start, the
// character standing still until the hazards end the run; with `prepared`, after the world's
// pictures were made (as the renderer goes on making them, a little each frame).
long long rasterisedInPlay(bool prepared, int frames, std::size_t* seen = nullptr) {
    Stage stage;
    auto canvas = engine::makeOffscreenCanvas(180, 320);
    stage.engine().service<engine::Screen>().setSize(180, 320);
    auto& renderer = stage.engine().system<engine::Renderer>();
    renderer.attach(canvas.get());
    renderer.setPreparing(prepared);
    testing::startLaterRunIn(stage, testing::kWorld0);
    stage.frame();
    if (prepared)
        for (int i = 0; i < 10000 && !renderer.prepareScene(1.0); ++i) {
        }
    const long long before = engine::raster_cache::rasterised();
    const std::size_t seenBefore = canvas->spritesSeen();
    for (int i = 0; i < frames; ++i) stage.frame();
    if (seen) *seen = canvas->spritesSeen() - seenBefore;
    renderer.attach(nullptr);
    return engine::raster_cache::rasterised() - before;
}

TEST(PreparedPictures, HazardsComingIntoPlayFindTheirPicturesReady) {
    std::size_t shown = 0;
    const long long unprepared = rasterisedInPlay(false, 900, &shown);
    // The world brings in things it did not show at its start: their pictures were made then.
    ASSERT_GE(shown, 3u);
    // Prepared, what first shows in play at its pooled copies' size (the boss, the blades, the
    // pickups) is ready; what remains is what changes size as it comes in (a scale effect
    // draws from rounded-up pictures), the same in both runs.
    const long long prepared = rasterisedInPlay(true, 900);
    EXPECT_GE(unprepared - prepared, 5) << unprepared << " unprepared, " << prepared << " prepared";
}

// The menu's first frames at the desktop window's size, as a start draws them: its backdrop
// (megabytes, the costliest picture of a start) is made once, at the size it is drawn at, and
// not again at another. What the raster cache wrote says which pictures were made.
TEST(PreparedPictures, TheMenusBackdropIsMadeOnce) {
    Stage stage;
    auto canvas = engine::makeOffscreenCanvas(540, 960);
    stage.engine().service<engine::Screen>().setSize(540, 960);
    auto& renderer = stage.engine().system<engine::Renderer>();
    renderer.attach(canvas.get());
    testing::startGameIn(stage, 1);
    for (int i = 0; i < 4; ++i) stage.frame();
    renderer.attach(nullptr);
    std::vector<std::string> big;
    for (const auto& entry : std::filesystem::directory_iterator(engine::raster_cache::folder()))
        if (entry.file_size() >= (std::size_t(1) << 20))
            big.push_back(entry.path().filename().string());
    EXPECT_EQ(big.size(), 1u) << ::testing::PrintToString(big);
}

}  // namespace
}  // namespace prepared_pictures_test
}  // namespace game
