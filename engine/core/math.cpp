#include "engine/core/math.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

// Only +, -, *, / and sqrt, which IEEE 754 rounds alike on every machine, in double: the
// platform's libm differs between the desktop and the browser in the last bit, and a run's
// course follows these. The file is built without fused multiply-adds (see CMakeLists.txt).
namespace engine::math {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = 1.57079632679489661923;
// pi/2 in three parts, the first two of 33 bits, so that k times each is exact for the k of
// any angle below 2^20 radians (Cody and Waite).
constexpr double kHalfPi1 = 1.57079632673412561417e+00;
constexpr double kHalfPi2 = 6.07710050630396597660e-11;
constexpr double kHalfPi3 = 2.02226624879595063154e-21;

// sin and cos of r in [-pi/4, pi/4]: Taylor series to r^15 and r^16, below 1e-17 off.
double sinNear(double r) {
    const double r2 = r * r;
    double p = 1.0 / 1307674368000.0;
    for (double d : {-1.0 / 6227020800.0, 1.0 / 39916800.0, -1.0 / 362880.0, 1.0 / 5040.0,
                     -1.0 / 120.0, 1.0 / 6.0})
        p = d + r2 * p;
    // p now holds 1/3! - r^2/5! + ...: sin r = r - r^3 p.
    return r - r * r2 * p;
}
double cosNear(double r) {
    const double r2 = r * r;
    double p = 1.0 / 20922789888000.0;
    for (double d : {-1.0 / 87178291200.0, 1.0 / 479001600.0, -1.0 / 3628800.0, 1.0 / 40320.0,
                     -1.0 / 720.0, 1.0 / 24.0, -1.0 / 2.0})
        p = d + r2 * p;
    return 1.0 + r2 * p;
}

// The angle as r in [-pi/4, pi/4] and its quarter turns mod 4.
double reduce(double x, int& quarter) {
    const double k = std::nearbyint(x / kHalfPi);
    quarter = int(std::int64_t(std::fmod(k, 4.0) + 4.0) % 4);
    return ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
}

double sinOf(double x, int shift) {
    int quarter = 0;
    const double r = reduce(x, quarter);
    switch ((quarter + shift) % 4) {
        case 0:
            return sinNear(r);
        case 1:
            return cosNear(r);
        case 2:
            return -sinNear(r);
        default:
            return -cosNear(r);
    }
}

// atan of t >= 0: two halvings (atan t = 2 atan(t / (1 + sqrt(1 + t^2)))) bring t under
// tan(pi/16) once t <= 1, where the series to t^27 is below 1e-19 off.
double atanSmall(double t) {
    for (int i = 0; i < 2; ++i) t = t / (1.0 + std::sqrt(1.0 + t * t));
    // t (1 - t^2/3 + t^4/5 - ...), by Horner from the t^26 term.
    const double t2 = t * t;
    double p = -1.0 / 27.0;
    for (int j = 12; j >= 0; --j) p = (j % 2 ? -1.0 : 1.0) / (2 * j + 1) + t2 * p;
    return 4.0 * t * p;
}
double atanOf(double t) {
    if (t < 0) return -atanOf(-t);
    return t > 1.0 ? kHalfPi - atanSmall(1.0 / t) : atanSmall(t);
}

}  // namespace

float sin(float x) {
    if (!std::isfinite(x)) return std::numeric_limits<float>::quiet_NaN();
    // Below 2^-12 sin x rounds to x, and so keeps the sign of a zero.
    if (std::fabs(x) < 0x1p-12f) return x;
    return float(sinOf(double(x), 0));
}

float cos(float x) {
    if (!std::isfinite(x)) return std::numeric_limits<float>::quiet_NaN();
    return float(sinOf(double(x), 1));
}

float atan2(float y, float x) {
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<float>::quiet_NaN();
    const double dy = y, dx = x;
    if (dx == 0 && dy == 0) return std::signbit(x) ? float(std::copysign(kPi, dy)) : y;
    if (std::isinf(dx) || std::isinf(dy)) {
        // Whole eighths of a turn (the C library's own answers; its atan2f is this one).
        const double turn = std::isinf(dx) && std::isinf(dy) ? (dx > 0 ? kPi / 4 : 3 * kPi / 4)
                            : std::isinf(dy)                 ? kHalfPi
                            : dx > 0                         ? 0.0
                                                             : kPi;
        return float(std::copysign(turn, dy));
    }
    double a;
    if (std::fabs(dx) >= std::fabs(dy)) {
        a = atanOf(dy / dx);
        if (dx < 0) a += dy < 0 || (dy == 0 && std::signbit(y)) ? -kPi : kPi;
    } else {
        a = (dy > 0 ? kHalfPi : -kHalfPi) - atanOf(dx / dy);
    }
    return float(a);
}

float exp(float x) {
    if (std::isnan(x)) return x;
    if (x > 88.73f) return std::numeric_limits<float>::infinity();
    if (x < -103.98f) return 0.0f;
    // e^x = 2^k e^r with |r| <= ln 2 / 2, and e^r by its series to r^13.
    constexpr double kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10;
    const double k = std::nearbyint(double(x) / 0.69314718055994530942);
    const double r = (double(x) - k * kLn2Hi) - k * kLn2Lo;
    // 1 + r (1 + r/2 (1 + r/3 (...))), the series by Horner.
    double p = 1.0;
    for (double d = 13; d >= 1; --d) p = 1.0 + r * p / d;
    return float(std::ldexp(p, int(k)));
}

float acos(float x) {
    if (!(x >= -1.0f && x <= 1.0f)) return std::numeric_limits<float>::quiet_NaN();
    const double d = x;
    const double a = std::sqrt((1.0 - d) * (1.0 + d));
    return float(a == 0 ? (d > 0 ? 0.0 : kPi) : kHalfPi - atanOf(d / a));
}

}  // namespace engine::math
