// How long the window waits between frames when presenting does not wait for the display.
#include <gtest/gtest.h>

#include <limits>

#include "engine/render/frame_pacing.h"

namespace engine {
namespace frame_pacing_test {
namespace {

TEST(FramePacing, WaitsOutTheRestOfTheDisplaysRefreshUnlessPresentingIsPaced) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        double since, hz;
        bool paced;
        double pause;
    } cases[] = {
        {0.004, 60, false, 1.0 / 60 - 0.004},
        {0.0, 144, false, 1.0 / 144},
        {0.002, 30, false, 1.0 / 30 - 0.002},
        {0.004, 60, true, 0.0},  // vsync already waits
        {0.0, 0, true, 0.0},
        {0.020, 60, false, 0.0},  // a late frame starts the next at once
        {1.0 / 60, 60, false, 0.0},
        {0.004, 0, false, 1.0 / 60 - 0.004},  // unknown refresh: 60 Hz
        {0.004, -75, false, 1.0 / 60 - 0.004},
        {0.004, kNaN, false, 1.0 / 60 - 0.004},
        {0.004, kInf, false, 1.0 / 60 - 0.004},
        {0.0, 1e6, false, 1.0 / 60},
        {kNaN, 60, false, 0.0},
        {-1.0, 60, false, 1.0 / 60},  // a counter that went back waits at most one refresh
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "since " << c.since << " s, " << c.hz << " Hz, "
                                          << (c.paced ? "paced" : "not paced"));
        EXPECT_NEAR(framePause(c.since, c.hz, c.paced), c.pause, 1e-12);
    }
}

TEST(FramePacing, PromisedVsyncIsBelievedOnlyWhenFramesCameNoFasterThanTheDisplay) {
    struct Case {
        double seconds;
        int frames;
        double hz;
        bool paced;
    } cases[] = {
        {1.0, 60, 60, true},   // one refresh each
        {0.98, 60, 60, true},  // a little early: the display runs slightly fast
        {2.0, 60, 60, true},   // slower frames than the display
        {0.1, 60, 60, false},  // 600 frames a second
        {0.5, 60, 60, false},  // two frames per refresh
        {0.5, 60, 120, true},  // the same on a 120 Hz display is paced
        {0.1, 60, 0, false},   // unknown refresh: 60 Hz
        {0.0, 0, 60, true},    // nothing counted yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.frames << " frames in " << c.seconds << " s at " << c.hz << " Hz");
        EXPECT_EQ(presentLooksPaced(c.seconds, c.frames, c.hz), c.paced);
    }
}

}  // namespace
}  // namespace frame_pacing_test
}  // namespace engine
