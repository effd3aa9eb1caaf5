#pragma once
// What the server's tests share: a server of their own on a scratch data folder, a real HTTP
// client that signs as a player does, and a real recording made by the game program.
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/server_process.h"
#include "tests/support/scratch_folder.h"
#include "tools/server_load/signed_client.h"

namespace redrun::testing {

using nlohmann::json;
using server_client::KeyPair;

// A run recorded by the program itself, with what it printed at its end.
struct MadeRun {
    json recording;
    json summary;  // {"score", "coins", "ended"}
};

// Records `seconds` of a world (by build index; 2 is world 0) played by the autoplay bot with
// `seed`, from a fresh folder.
// With `autoplay` false the run has no touches: the character stands where it starts.
inline MadeRun recordRun(int seconds, int seed, int scene = 2, bool autoplay = true) {
    std::string folder =
        (std::filesystem::temp_directory_path() / "redrun-server-rec-XXXXXX").string();
    if (!mkdtemp(folder.data())) throw std::runtime_error("no folder for a recording");
    const std::string file = folder + "/run.json";
    const std::string command =
        std::string(REDRUN_PROGRAM) + " --headless" + (autoplay ? " --autoplay" : "") +
        " --scene " + std::to_string(scene) + " --seconds " + std::to_string(seconds) + " --seed " +
        std::to_string(seed) + " --record " + file + " --data-dir " + folder + "/data";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buffer{};
    while (pipe && fgets(buffer.data(), int(buffer.size()), pipe)) out += buffer.data();
    const int status = pipe ? pclose(pipe) : -1;
    std::ifstream in(file);
    MadeRun run;
    if (status == 0 && in) {
        run.recording = json::parse(in);
        const json line = json::parse(out.substr(out.rfind('{')));
        run.summary = {
            {"score", line["score"]}, {"coins", line["coins"]}, {"ended", line["ended"]}};
    }
    std::filesystem::remove_all(folder);
    if (run.recording.is_null()) throw std::runtime_error("the program recorded no run: " + out);
    return run;
}

// 45 seconds: long enough that an edited touch changes how the run ends.
inline const MadeRun& recorded() {
    static const MadeRun run = recordRun(45, 7);
    return run;
}

class ServerFixture : public ScratchFolderTest {
protected:
    ServerFixture() : ScratchFolderTest("redrun_server_") {}

    void TearDown() override {
        clients_.clear();
        servers_.clear();
        ScratchFolderTest::TearDown();
    }

    // A server on `data` (the test's data folder by default) with these options as well.
    ServerProcess& startServer(const std::vector<std::string>& options = {},
                               std::filesystem::path data = {}) {
        if (data.empty()) data = dir_ / "data";
        std::vector<std::string> args = {"--data", data.string(), "--port", "0"};
        args.insert(args.end(), options.begin(), options.end());
        std::filesystem::create_directories(temporary());
        servers_.push_back(std::make_unique<ServerProcess>(
            dir_ / ("server-" + std::to_string(servers_.size()) + ".log"), temporary()));
        ServerProcess& s = *servers_.back();
        EXPECT_TRUE(s.start(args)) << "the server did not start:\n" << s.log();
        return s;
    }

    // The servers' temporary folder.
    std::filesystem::path temporary() const { return dir_ / "tmp"; }

    httplib::Client& client(const ServerProcess& server) {
        clients_.push_back(std::make_unique<httplib::Client>("127.0.0.1", server.port()));
        clients_.back()->set_read_timeout(60, 0);
        return *clients_.back();
    }

    static json body(const httplib::Result& r) {
        return r ? json::parse(r->body, nullptr, false) : json();
    }

    static KeyPair registered(httplib::Client& c, const std::string& name = "Runner") {
        KeyPair key = KeyPair::make();
        auto r = server_client::signedPost(c, key, "/v1/players", json{{"name", name}}.dump());
        EXPECT_TRUE(r && r->status == 201) << (r ? r->body : "no answer");
        return key;
    }

    static httplib::Result submit(httplib::Client& c, const KeyPair& key, const json& recording,
                                  const json& summary) {
        return server_client::signedPost(
            c, key, "/v1/runs", json{{"recording", recording}, {"summary", summary}}.dump());
    }

    // The run once a worker has ended it (or as it stands after a minute).
    static json settled(httplib::Client& c, std::int64_t id) {
        json run;
        for (int i = 0; i < 600; ++i) {
            run = body(c.Get("/v1/runs/" + std::to_string(id)));
            if (run.value("status", "") != "queued") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return run;
    }

    std::vector<std::unique_ptr<ServerProcess>> servers_;
    std::vector<std::unique_ptr<httplib::Client>> clients_;
};

}  // namespace redrun::testing
