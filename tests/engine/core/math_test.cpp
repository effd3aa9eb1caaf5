// The game's own trigonometry: the nearest float (or the next) to the true value, for a table
// of angles worked out to 200 bits, across a sweep against the double-precision libm, and at
// the edges (signed zeros, infinities, NaN, outside the domain).
#include <gtest/gtest.h>

#include <math.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/core/math.h"

namespace engine {
namespace math_test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// How many floats apart a and b are (0: the same float).
std::int64_t ulpsApart(float a, float b) {
    // Maps a float's bits to an integer so that neighbouring floats give neighbouring integers.
    // The bits of negative floats grow with magnitude, so they are mirrored: the smallest negative
    // one gives -1. Both zeros give 0, so a distance cannot tell -0 from +0. The result is 64 bits
    // wide because the distance between two floats can exceed 32.
    auto ordered = [](float f) {
        std::int32_t i;
        // Copying the bytes reads the bits without breaking the aliasing rules, as a pointer cast
        // would.
        std::memcpy(&i, &f, sizeof i);
        return i < 0 ? std::int64_t(INT32_MIN) - i : std::int64_t(i);
    };
    return std::llabs(ordered(a) - ordered(b));
}

// A macro rather than a function, so that a failure shows the caller's line and the text of the
// expression. On failure the arguments are evaluated a second time for the message, so they should
// have no side effects.
#define EXPECT_NEAR_FLOAT(got, want) \
    EXPECT_LE(ulpsApart(got, want), 1) << #got << " = " << (got) << ", want " << (want)

TEST(OwnMath, SinAndCosOfATableOfAngles) {
    struct Case {
        float x, sin, cos;
    };
    // The wanted values belong to the exact float listed, not to the round number it resembles.
    // 1.5707963705 is slightly above half of pi, so its cosine is -4.37e-08 and not 0. Near such
    // zeros one float is a tiny step, so these rows test the reduction of the angle hardest.
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f},
        {1.0000000031710769e-30f, 1.0000000031710769e-30f, 1.0f},
        {9.99999993922529e-09f, 9.99999993922529e-09f, 1.0f},
        {0.0010000000474974513f, 0.0009999999310821295f, 0.9999995231628418f},
        {0.5f, 0.4794255495071411f, 0.8775825500488281f},
        {0.7853981852531433f, 0.7071067690849304f, 0.7071067690849304f},
        {1.0f, 0.8414709568023682f, 0.5403022766113281f},
        {1.5707963705062866f, 1.0f, -4.371138828673793e-08f},
        {2.0f, 0.9092974066734314f, -0.416146844625473f},
        {3.1415927410125732f, -8.742277657347586e-08f, -1.0f},
        {3.141592502593994f, 1.5099580252808664e-07f, -1.0f},
        {4.71238899230957f, -1.0f, 1.1924880638503055e-08f},
        {6.2831854820251465f, 1.7484555314695172e-07f, 1.0f},
        {10.0f, -0.5440211296081543f, -0.83907151222229f},
        {100.0f, -0.5063656568527222f, 0.8623188734054565f},
        {1000.5f, 0.9952739477157593f, 0.09710690379142761f},
        {12345.677734375f, -0.7042698860168457f, 0.7099323272705078f},
        {99999.0f, 0.8602482676506042f, -0.5098753571510315f},
        {1000000.0f, -0.349993497133255f, 0.9367521405220032f},
        {-0.30000001192092896f, -0.29552021622657776f, 0.9553365111351013f},
        {-2.5f, -0.5984721183776855f, -0.8011435866355896f},
        {-7.0f, -0.6569865942001343f, 0.7539022564888f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR_FLOAT(math::sin(c.x), c.sin);
        EXPECT_NEAR_FLOAT(math::cos(c.x), c.cos);
    }
    // Checked by sign because ulpsApart() counts both zeros as the same float.
    EXPECT_TRUE(std::signbit(math::sin(-0.0f)));
    for (float x : {kInf, -kInf, kNaN}) {
        // NaN equals nothing, itself included, and a distance to it means nothing, so it is tested
        // with isnan.
        EXPECT_TRUE(std::isnan(math::sin(x))) << x;
        EXPECT_TRUE(std::isnan(math::cos(x))) << x;
    }
}

TEST(OwnMath, Atan2InEveryQuarterAndAtTheEdges) {
    // The fields are in the order of atan2's arguments, y before x.
    struct Case {
        float y, x, want;
    };
    // The floats nearest to pi and to half of it; the results on the axes are compared with these.
    const float pi = 3.1415927410125732f, half = 1.5707963705062866f;
    const Case cases[] = {
        {1.0f, 1.0f, 0.7853981852531433f},
        {1.0f, -1.0f, 2.356194496154785f},
        {-1.0f, -1.0f, -2.356194496154785f},
        {-1.0f, 1.0f, -0.7853981852531433f},
        {0.5f, 2.0f, 0.244978666305542f},
        {2.0f, 0.5f, 1.3258177042007446f},
        {9.999999682655225e-21f, 1.0f, 9.999999682655225e-21f},
        {1.0f, 9.999999682655225e-21f, half},
        {-3.0f, 9.999999747378752e-05f, -1.5707629919052124f},
        {0.30000001192092896f, -7.0f, 3.098761796951294f},
        {-9.999999747378752e-05f, -5.0f, -3.1415727138519287f},
        {5.0f, -9.999999747378752e-05f, 1.5708162784576416f},
        // The axes and zeros, with the signs C gives them.
        {0.0f, 1.0f, 0.0f},
        {0.0f, -1.0f, pi},
        {-0.0f, -1.0f, -pi},
        {1.0f, 0.0f, half},
        {-1.0f, 0.0f, -half},
        {0.0f, -0.0f, pi},
        {-0.0f, -0.0f, -pi},
        {kInf, 1.0f, half},
        {1.0f, -kInf, pi},
    };
    // The sign of a zero input shows where the result is pi or -pi, which are far apart as floats.
    // Where the result is itself a zero the distance cannot show it, so that case is checked after
    // the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "atan2(" << c.y << ", " << c.x << ")");
        EXPECT_NEAR_FLOAT(math::atan2(c.y, c.x), c.want);
    }
    EXPECT_TRUE(std::signbit(math::atan2(-0.0f, 1.0f)));
    EXPECT_TRUE(std::isnan(math::atan2(kNaN, 1.0f)));
    EXPECT_TRUE(std::isnan(math::atan2(1.0f, kNaN)));
}

TEST(OwnMath, AcosOverItsDomainAndNaNOutside) {
    struct Case {
        float x, want;
    };
    // The inputs 0.99999994 and its negative are the floats next to 1 and -1, where acos is
    // steepest. For an input 1 - d the result is about sqrt(2d): d = 5.96e-8 gives 3.45e-4.
    const Case cases[] = {
        {1.0f, 0.0f},
        {-1.0f, 3.1415927410125732f},
        {0.0f, 1.5707963705062866f},
        {0.5f, 1.0471975803375244f},
        {-0.5f, 2.094395160675049f},
        {0.9999999403953552f, 0.0003452669770922512f},
        {-0.9999999403953552f, 3.141247272491455f},
        {1.0000000116860974e-07f, 1.570796251296997f},
        {0.7071067690849304f, 0.7853981852531433f},
        {-0.20000000298023224f, 1.7721542119979858f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR_FLOAT(math::acos(c.x), c.want);
    }
    // 1.0000001f is the first float above 1, so the domain must end exactly at 1, with no clamping
    // of near misses.
    for (float x : {1.0000001f, -1.5f, kInf, kNaN}) EXPECT_TRUE(std::isnan(math::acos(x))) << x;
}

TEST(OwnMath, ExpOfATableOfValuesAndAtItsEnds) {
    struct Case {
        float x, want;
    };
    // The rows for 88 and -87 lie just inside the range of normal floats. The one for -100 is
    // subnormal, only 27 steps of the smallest float above zero, so a result flushed to 0 would
    // fail.
    const Case cases[] = {
        {0.0f, 1.0f},
        {1.0f, 2.7182817459106445f},
        {-1.0f, 0.3678794503211975f},
        {0.5f, 1.6487212181091309f},
        {10.0f, 22026.46484375f},
        {-10.0f, 4.539993096841499e-05f},
        {88.0f, 1.6516362661361307e+38f},
        {-87.0f, 1.6458114537543937e-38f},
        {-100.0f, 3.783505853677006e-44f},
        {9.999999974752427e-07f, 1.0000009536743164f},
        {3.299999952316284f, 27.112638473510742f},
        {-0.019999999552965164f, 0.9801986813545227f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR_FLOAT(math::exp(c.x), c.want);
    }
    // The largest float is about 3.4e38, near e^88.7, so e^89 must overflow to infinity.
    EXPECT_EQ(math::exp(89.0f), kInf);
    EXPECT_EQ(math::exp(-kInf), 0.0f);
    EXPECT_TRUE(std::isnan(math::exp(kNaN)));
}

// The C library's names that Box2D calls answer with these, bit for bit, in this program.
TEST(OwnMath, TheLibrarysFloatTrigonometryIsTheEngines) {
    // Two full turns each way, in whole degrees, so negative angles and angles beyond one turn are
    // covered.
    for (int deg = -720; deg <= 720; ++deg) {
        // volatile keeps the compiler from working the calls out at build time with its own
        // arithmetic, which would leave the linked functions untested.
        volatile float r = degToRad(float(deg));
        float s = 0, c = 0;
        ::sincosf(r, &s, &c);
        // A distance of 0 asks for the same float, not just a close one, though zeros of opposite
        // sign would also pass.
        ASSERT_EQ(ulpsApart(::sinf(r), math::sin(r)), 0) << deg;
        ASSERT_EQ(ulpsApart(::cosf(r), math::cos(r)), 0) << deg;
        ASSERT_EQ(ulpsApart(s, math::sin(r)), 0) << deg;
        ASSERT_EQ(ulpsApart(c, math::cos(r)), 0) << deg;
        // The sine and cosine just computed serve as y and x, which takes atan2 through every
        // quarter.
        ASSERT_EQ(ulpsApart(::atan2f(s, c), math::atan2(s, c)), 0) << deg;
        ASSERT_EQ(ulpsApart(::expf(r), math::exp(r)), 0) << deg;
    }
}

// Double-precision libm rounded to float is within an ulp of the truth; so must these be,
// over the angles and slopes a run meets and well beyond.
TEST(OwnMath, AgreesWithDoublePrecisionAcrossASweep) {
    // Reaches about 2740 radians either way. Each x is made from the integer, so no error builds
    // up along the sweep, and ASSERT stops at the first miss instead of reporting up to 400,001 of
    // them.
    for (int i = -200'000; i <= 200'000; ++i) {
        const float x = float(i) * 0.0137f;
        ASSERT_LE(ulpsApart(math::sin(x), float(std::sin(double(x)))), 1) << "sin " << x;
        ASSERT_LE(ulpsApart(math::cos(x), float(std::cos(double(x)))), 1) << "cos " << x;
    }
    // The four x values have both signs and very different sizes, so the slopes run from zero to
    // very steep on both sides of the y axis.
    for (int i = -3000; i <= 3000; ++i)
        for (float x : {1.0f, -0.37f, 250.0f, -1e-3f}) {
            const float y = float(i) * 0.071f;
            ASSERT_LE(ulpsApart(math::atan2(y, x), float(std::atan2(double(y), double(x)))), 1)
                << "atan2 " << y << ", " << x;
        }
    for (int i = -10'000; i <= 10'000; ++i) {
        // Dividing by 10,000 makes the ends of the sweep exactly -1 and 1, so acos is never asked
        // for a value outside its domain.
        const float x = float(i) / 10'000.0f;
        ASSERT_LE(ulpsApart(math::acos(x), float(std::acos(double(x)))), 1) << "acos " << x;
        // Ends at about 87 either way, so the results stay finite and above the subnormal range.
        const float e = float(i) * 0.0087f;
        ASSERT_LE(ulpsApart(math::exp(e), float(std::exp(double(e)))), 1) << "exp " << e;
    }
}

}  // namespace
}  // namespace math_test
}  // namespace engine
