// The measurement program of scripts/bench.sh.
//
//   redrun_probe run NAME FRAMES   warms NAME up, then runs FRAMES frames with callgrind's
//                                  instrumentation on around them only (run it under
//                                  valgrind --tool=callgrind --instr-atstart=no) and prints
//                                  one JSON line with the heap allocations of those frames
//   redrun_probe wall A B [ROUNDS] alternates blocks of A's and B's frames in this process and
//                                  prints the medians of their times per frame and A ÷ B
//   redrun_probe list              the workload names
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/probes/probe.h"
#include "tests/support/allocation_count.h"

namespace {

using Make = std::function<std::unique_ptr<probe::Workload>()>;
struct Named {
    std::string_view name;
    Make make;
};

const std::vector<Named>& workloads() {
    static const std::vector<Named> all{
        {"sprites-engine", probe::makeSpritesEngine},
        {"sprites-sdl", probe::makeSpritesSdl},
        {"physics-engine", probe::makePhysicsEngine},
        {"physics-box2d", probe::makePhysicsBox2d},
        {"objects-200", [] { return probe::makeObjects(200); }},
        {"objects-50", [] { return probe::makeObjects(50); }},
        {"routines-engine", probe::makeRoutinesEngine},
        {"routines-hand", probe::makeRoutinesHand},
    };
    return all;
}

const Make* find(std::string_view name) {
    for (const Named& n : workloads())
        if (n.name == name) return &n.make;
    return nullptr;
}

// Frames before measuring: textures rasterised, contacts found, pools warm, and the
// allocation goal's first 120 frames behind.
constexpr int kWarmUp = 130;

int run(std::string_view name, int frames) {
    auto workload = (*find(name))();
    for (int i = 0; i < kWarmUp; ++i) workload->frame();
    redrun_testing::AllocationsDuring during;
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < frames; ++i) workload->frame();
    CALLGRIND_STOP_INSTRUMENTATION;
    const auto allocations = during.allocations();
    std::string summary = workload->summary();
    std::cout << "{\"probe\": \"" << name << "\", \"frames\": " << frames
              << ", \"allocations\": " << allocations << (summary.empty() ? "" : ", ") << summary
              << "}\n";
    return 0;
}

double secondsFor(probe::Workload& w, int frames) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) w.frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int wall(std::string_view a, std::string_view b, int rounds) {
    auto first = (*find(a))();
    auto second = (*find(b))();
    for (int i = 0; i < kWarmUp; ++i) {
        first->frame();
        second->frame();
    }
    // Blocks of about 20 ms of the slower side, so the clock's grain does not count.
    double each = std::max(secondsFor(*first, 5), secondsFor(*second, 5)) / 5;
    int block = std::clamp(int(0.02 / std::max(each, 1e-9)), 1, 100000);
    std::vector<double> ta, tb;
    for (int r = 0; r < rounds; ++r) {
        ta.push_back(secondsFor(*first, block) / block);
        tb.push_back(secondsFor(*second, block) / block);
    }
    double ma = median(ta), mb = median(tb);
    std::printf(
        "{\"a\": \"%.*s\", \"b\": \"%.*s\", \"block\": %d, \"rounds\": %d, "
        "\"a us/frame\": %.3f, \"b us/frame\": %.3f, \"ratio\": %.4f}\n",
        int(a.size()), a.data(), int(b.size()), b.data(), block, rounds, ma * 1e6, mb * 1e6,
        ma / mb);
    return 0;
}

int usage() {
    std::cerr << "usage: redrun_probe run NAME FRAMES | wall A B [ROUNDS] | list\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "list") {
        for (const Named& n : workloads()) std::cout << n.name << '\n';
        return 0;
    }
    if (args.size() == 3 && args[0] == "run" && find(args[1])) {
        int frames = std::atoi(std::string(args[2]).c_str());
        return frames > 0 ? run(args[1], frames) : usage();
    }
    if ((args.size() == 3 || args.size() == 4) && args[0] == "wall" && find(args[1]) &&
        find(args[2])) {
        int rounds = args.size() == 4 ? std::atoi(std::string(args[3]).c_str()) : 15;
        return rounds > 0 ? wall(args[1], args[2], rounds) : usage();
    }
    return usage();
}
