#pragma once
// The one seedable generator (PCG32), so that a seed replays a run exactly on every platform.
#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 0x5eed) { setSeed(seed); }
    void setSeed(std::uint64_t seed);

    std::uint32_t next();
    // Real in [0, 1], both ends included.
    float unit();
    // Real between a and b, both ends included (a may be larger than b).
    float range(float a, float b);
    // Whole number from a to b, both ends included (a may be larger than b).
    int rangeInt(int a, int b);

private:
    std::uint64_t state_ = 0;
    std::uint64_t increment_ = 0;
};

}  // namespace engine
