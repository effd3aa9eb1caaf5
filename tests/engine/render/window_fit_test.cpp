// The window's size logic without a display: where the play area goes in any window, and when
// a fullscreen request nobody answered is carried out by the window itself.
#include <gtest/gtest.h>

#include "engine/render/window_fit.h"

namespace engine {
namespace window_fit_test {
namespace {

TEST(WindowFit, PortraitPlayAreaInAnyWindow) {
    struct Case {
        PixelSize window, play;
    };
    const Case cases[] = {
        {{540, 960}, {}},              // 9:16 is the play area
        {{1080, 2520}, {}},            // a taller phone too, edge to edge
        {{541, 960}, {540, 960}},      // a pixel wider already has bars
        {{1280, 900}, {506, 900}},     // a desktop screen, fullscreen
        {{1536, 2048}, {1152, 2048}},  // a 3:4 tablet
        {{1, 1}, {}},                  // too small for bars: shown as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(letterboxOf(c.window), c.play) << c.window.width << "x" << c.window.height;
}

TEST(WindowFit, UnansweredFullscreenIsForcedOnceAfterTheGrace) {
    const PixelSize desktop{1280, 900}, window{506, 900};
    const double g = SizeRequestWatch::kGraceSeconds;
    using Step = SizeRequestWatch::Step;

    SizeRequestWatch watch;
    EXPECT_EQ(watch.check(5, desktop, window), Step::Idle);  // nothing was asked

    // No window manager: the size never comes, so the window sets it, once.
    watch.requested(10);
    EXPECT_EQ(watch.check(10, desktop, window), Step::Wait);
    EXPECT_EQ(watch.check(10 + g * 0.9, desktop, window), Step::Wait);
    EXPECT_EQ(watch.check(10 + g, desktop, window), Step::Force);
    EXPECT_EQ(watch.check(10 + g * 2, desktop, window), Step::Idle);
    EXPECT_FALSE(watch.pending());

    // A window manager answers within the grace: nothing to force, even later.
    watch.requested(20);
    EXPECT_EQ(watch.check(20.01, desktop, window), Step::Wait);
    EXPECT_EQ(watch.check(20.05, desktop, desktop), Step::Idle);
    EXPECT_EQ(watch.check(21, desktop, window), Step::Idle);

    // A second request (F11 again) starts its own grace.
    watch.requested(30);
    watch.requested(30.2);
    EXPECT_EQ(watch.check(30 + g, window, desktop), Step::Wait);
    EXPECT_EQ(watch.check(30.2 + g, window, desktop), Step::Force);
}

}  // namespace
}  // namespace window_fit_test
}  // namespace engine
