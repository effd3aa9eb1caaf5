// server_load: figures for the leaderboard server.
//
//   server_load fill (--data DIR | --database URL) --players N
//       ranks N players on rr_lb_world_0, straight through the store (as workers would)
//   server_load boards --port P --players N [--seconds S] [--connections C]
//       board reads (top 10, a random ranked player and the 5 around them): requests/s, p50, p99
//   server_load verify --port P --pid PID --runs R --program REDRUN [--seconds S]
//       R runs of S game seconds (default 45) recorded with the game program and its autoplay
//       bot, submitted and waited for: runs a second, and runs per CPU-second of the server and
//       its replays (PID is the server's)
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "server/options.h"
#include "server/signing.h"
#include "server/store/open_store.h"
#include "tools/server_load/signed_client.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace client = redrun::server_client;

// Flags come in name and value pairs after the mode, so reading starts at argv[2] and steps by
// two: "--port 8080" becomes f["port"] = "8080". The first two characters of a name are dropped
// without being looked at, a last name with no value is ignored, and a repeated flag keeps its
// last value.
std::map<std::string, std::string> flags(int argc, char** argv) {
    std::map<std::string, std::string> f;
    for (int i = 2; i + 1 < argc; i += 2) f[std::string(argv[i]).substr(2)] = argv[i + 1];
    return f;
}

// The key depends on the index alone, so boards can ask for the players that fill ranked without
// the two modes sharing a file. For that, boards needs a --players no larger than the one given to
// fill.
std::string playerKey(int i) {
    return server::sha256Hex("load player " + std::to_string(i));
}

// A flag that was not given reads as an empty string through operator[]. For --players that makes
// std::stoi throw, which main reports with exit status 1; a store that cannot be opened returns 2.
int fill(std::map<std::string, std::string>& f) {
    server::ServerOptions options;
    options.data = f["data"];
    options.database = f["database"];
    const int players = std::stoi(f["players"]);
    std::string error;
    bool unsupported = false;
    auto store = server::openStore(options, error, unsupported);
    if (!store) {
        std::cerr << "server_load: " << error << '\n';
        return 2;
    }
    // The fixed seed gives player i the same score on every fill. Scores run from 0 to 4999, so
    // more than 5000 players are certain to include ties.
    std::mt19937 random(1);
    for (int i = 0; i < players; ++i) {
        const std::string key = playerKey(i);
        store->putPlayer({key, "Load " + std::to_string(i)});
        const auto run = store->addRun(key, server::sha256Hex("load run " + std::to_string(i)),
                                       "{}", "{}", client::unixNow());
        store->verify(run.id, "rr_lb_world_0", int(random() % 5000), 0, "died");
    }
    std::cout << players << " players ranked\n";
    return 0;
}

int boards(std::map<std::string, std::string>& f) {
    const int port = std::stoi(f["port"]);
    const int players = std::stoi(f["players"]);
    const double seconds = f.count("seconds") ? std::stod(f["seconds"]) : 10;
    const int connections = f.count("connections") ? std::stoi(f["connections"]) : 8;
    // Each thread appends only to its own inner vector and the outer one is never resized while
    // they run, so the timings need no lock. They are merged after the joins.
    std::vector<std::vector<double>> latencies(std::size_t(connections), std::vector<double>{});
    std::atomic<int> failures{0};
    // All connections share this deadline, and it is tested only before a request. One begun just
    // in time still finishes and is counted.
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    for (int t = 0; t < connections; ++t)
        threads.emplace_back([&, t] {
            httplib::Client c("127.0.0.1", port);
            c.set_keep_alive(true);
            c.set_tcp_nodelay(true);
            // Seeding with the thread's index gives each connection its own sequence of players,
            // the same from one run to the next.
            std::mt19937 random{std::uint32_t(t)};
            while (Clock::now() < end) {
                const std::string path = "/v1/boards/rr_lb_world_0?top=10&around=5&player=" +
                                         playerKey(int(random() % std::uint32_t(players)));
                const auto start = Clock::now();
                auto r = c.Get(path);
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                // A failed read is counted here, and its time still goes into the latencies and
                // the request rate.
                if (!r || r->status != 200) ++failures;
                latencies[std::size_t(t)].push_back(ms);
            }
        });
    for (auto& t : threads) t.join();
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    // The percentile lookup below needs at least one sample: size() - 1 would wrap round on an
    // empty vector.
    if (all.empty()) return 1;
    // Picks a sample by rank from the sorted times, without interpolating: of 200 samples, p50 is
    // all[100] and p99 is all[198]. The min keeps q = 1 on the last sample.
    auto at = [&](double q) {
        return all[std::min(all.size() - 1, std::size_t(q * double(all.size())))];
    };
    std::printf(
        "board reads: %zu in %.1f s, %.0f requests/s, p50 %.2f ms, p99 %.2f ms, %d failed\n",
        all.size(), seconds, double(all.size()) / seconds, at(0.5), at(0.99), failures.load());
    return failures ? 1 : 0;
}

// The CPU seconds of a process and of its children it has waited for.
double cpuSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The second field is the program's name in parentheses, which may itself hold spaces or
    // brackets. Reading from two characters past the last ')' lands on field 3 whatever the name
    // is.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::vector<std::string> v;
    for (std::string s; fields >> s;) v.push_back(s);
    // utime, stime, cutime, cstime are fields 14 to 17; v starts at field 3.
    double ticks = 0;
    // Field n sits at v[n - 3], so fields 14 to 17 are indices 11 to 14.
    for (int i = 11; i <= 14; ++i) ticks += std::stod(v[std::size_t(i)]);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// A run recorded by the game program: the body of its submission.
json recordedRun(const std::string& program, int seconds, int seed) {
    // mkdtemp writes the name it chose over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/server-load-XXXXXX";
    if (!mkdtemp(folder)) throw std::runtime_error("no temporary folder");
    const std::string dir = folder;
    const std::string command = program + " --headless --autoplay --scene 2 --seconds " +
                                std::to_string(seconds) + " --seed " + std::to_string(seed) +
                                " --record " + dir + "/run.json --data-dir " + dir + "/data";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
    // The output is read to its end before pclose, which waits for the program and gives its exit
    // status. Anything but 0 throws with the output as the explanation.
    if (!pipe || pclose(pipe) != 0) throw std::runtime_error("the program failed: " + out);
    std::ifstream in(dir + "/run.json");
    json recording = json::parse(in);
    // The summary is taken from the last '{' to the end of the output, so it must be a flat object
    // with nothing but white space after it. A nested object would move that last brace inside it.
    const json line = json::parse(out.substr(out.rfind('{')));
    std::filesystem::remove_all(dir);
    return {{"recording", recording},
            {"summary",
             {{"score", line["score"]}, {"coins", line["coins"]}, {"ended", line["ended"]}}}};
}

// All runs are recorded before the clock starts, each with its own seed from 5000 up, so the time
// spent playing them stays out of the figures.
int verify(std::map<std::string, std::string>& f) {
    const int port = std::stoi(f["port"]);
    const int pid = std::stoi(f["pid"]);
    const int runs = std::stoi(f["runs"]);
    const int seconds = f.count("seconds") ? std::stoi(f["seconds"]) : 45;
    std::vector<std::string> bodies;
    for (int i = 0; i < runs; ++i)
        bodies.push_back(recordedRun(f["program"], seconds, 5000 + i).dump());
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(60, 0);
    const client::KeyPair key = client::KeyPair::make();
    client::signedPost(c, key, "/v1/players", R"({"name":"Load"})");
    // Read after the player is registered, so that the difference taken at the end covers only the
    // submissions and their validation.
    const double cpuBefore = cpuSeconds(pid);
    const auto start = Clock::now();
    std::vector<std::int64_t> ids;
    for (const std::string& body : bodies) {
        auto res = client::signedPost(c, key, "/v1/runs", body);
        if (!res || res->status != 202) {
            std::cerr << "server_load: a submission was refused: " << (res ? res->body : "")
                      << '\n';
            return 1;
        }
        ids.push_back(json::parse(res->body)["run"]);
    }
    int verified = 0;
    // Waiting on the ids in turn does not depend on the order they finish in, as the time is taken
    // once all have left "queued". Any other status ends the wait, but only "verified" adds to the
    // count.
    for (std::int64_t id : ids) {
        json run;
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            run = json::parse(c.Get("/v1/runs/" + std::to_string(id))->body);
        } while (run["status"] == "queued");
        verified += run["status"] == "verified";
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = cpuSeconds(pid) - cpuBefore;
    std::printf(
        "validation: %d runs of %d s (%d verified) in %.1f s: %.2f runs/s, %.1f CPU-s, "
        "%.2f runs per CPU-second\n",
        runs, seconds, verified, wall, runs / wall, cpu, runs / cpu);
    return verified == runs ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    auto f = flags(argc, argv);
    // Catches what the modes throw, such as std::stoi on a missing or malformed number, and exits
    // with 1. An unknown mode falls through to the usage text and 2.
    try {
        if (mode == "fill") return fill(f);
        if (mode == "boards") return boards(f);
        if (mode == "verify") return verify(f);
    } catch (const std::exception& e) {
        std::cerr << "server_load: " << e.what() << '\n';
        return 1;
    }
    std::cerr << "usage: server_load fill|boards|verify ... (see tools/server_load/main.cpp)\n";
    return 2;
}
