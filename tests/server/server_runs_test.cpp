// Runs through the real server: a recorded run is replayed and ranked with the replay's own
// score; every kind of cheat is refused with its reason and ranks nothing; a server killed or
// stopped loses no run it accepted.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>

#include "tests/server/server_fixture.h"

namespace server {
namespace server_runs_test {
namespace {

using redrun::testing::json;
using redrun::testing::KeyPair;
using redrun::testing::recorded;
using redrun::testing::ServerFixture;
namespace client = redrun::server_client;

// Drives a server process over HTTP, from signed submission to the board a run ends up on. Each
// test starts its own server through the inherited fixture and posts a recording with its claimed
// summary. An accepted run is answered with 202 and an id before it has been judged, so a test
// waits for the run to settle before it reads status, reason or rank. The last two tests end one
// server and look up its ids through a second, so they rely on the fixture giving both the same
// stored data.
class ServerRuns : public ServerFixture {};

TEST_F(ServerRuns, ARecordedRunIsReplayedAndRankedWithTheReplaysScore) {
    auto& server = startServer();
    auto& c = client(server);
    const KeyPair key = registered(c, "  Ada  ");
    // Registering again renames.
    auto again = client::signedPost(c, key, "/v1/players", R"({"name":"Ada L."})");
    // A result without a response tests false and has nothing to dereference, so ASSERT must end
    // the test before `->` is used; EXPECT would carry on into it.
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(body(again)["name"], "Ada L.");

    auto r = submit(c, key, recorded().recording, recorded().summary);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 202) << r->body;
    EXPECT_EQ(body(r)["status"], "queued");
    // The explicit integer type converts the JSON value here; `auto` would keep a json object,
    // which std::to_string below does not take.
    const std::int64_t id = body(r)["run"];

    json run = settled(c, id);
    EXPECT_EQ(run["status"], "verified") << run.dump();
    EXPECT_EQ(run["board"], "rr_lb_world_0");
    EXPECT_EQ(run["score"], recorded().summary["score"]);
    EXPECT_EQ(run["coins"], recorded().summary["coins"]);
    EXPECT_EQ(run["ended"], recorded().summary["ended"]);
    EXPECT_EQ(run["rank"], 1);

    // One request asks for the top rows and for the row of a given player with its neighbours, so
    // the checks below compare three views of the same board.
    json board = body(c.Get("/v1/boards/rr_lb_world_0?top=5&player=" + key.id()));
    EXPECT_EQ(board["players"], 1);
    ASSERT_EQ(board["top"].size(), 1u);
    // The whole object is compared, so an extra field in the reply fails as surely as a missing
    // one. The inner parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(board["top"][0], (json{{"rank", 1},
                                     {"player", key.id()},
                                     {"name", "Ada L."},
                                     {"score", recorded().summary["score"]},
                                     {"run", id}}));
    // With a single ranked player, that player's own row, the neighbourhood and the top list must
    // all be the same row.
    EXPECT_EQ(board["player"], board["top"][0]);
    EXPECT_EQ(board["around"], board["top"]);
    EXPECT_EQ(body(c.Get("/v1/boards/rr_lb_world_2"))["players"], 0);

    json player = body(c.Get("/v1/players/" + key.id()));
    // json::array states that the outer list is an array; with braces alone the library guesses
    // between array and object from the contents.
    EXPECT_EQ(player["bests"], (json::array({{{"board", "rr_lb_world_0"},
                                              {"score", recorded().summary["score"]},
                                              {"rank", 1},
                                              {"run", id}}})));
    auto kept = c.Get("/v1/runs/" + std::to_string(id) + "/recording");
    ASSERT_TRUE(kept);
    EXPECT_EQ(json::parse(kept->body), recorded().recording);

    // The same player sending it again gets the same run; another player is refused it.
    auto same = submit(c, key, recorded().recording, recorded().summary);
    ASSERT_TRUE(same);
    // 200 instead of 202 tells the sender that the run was already stored, and the id below proves
    // that no second one was made.
    EXPECT_EQ(same->status, 200);
    EXPECT_EQ(body(same)["run"], id);
    const KeyPair thief = registered(c, "Thief");
    auto stolen = submit(c, thief, recorded().recording, recorded().summary);
    ASSERT_TRUE(stolen);
    EXPECT_EQ(stolen->status, 409);
    EXPECT_EQ(body(stolen)["error"], "duplicate");
    // Nor does a field that nothing reads make it another recording.
    json marked = recorded().recording;
    // The extra field changes the bytes of the recording, so a digest over the raw text would let
    // this one through as new.
    marked["by"] = "thief";
    auto remarked = submit(c, thief, marked, recorded().summary);
    ASSERT_TRUE(remarked);
    EXPECT_EQ(remarked->status, 409) << remarked->body;
    // Nor a touch moved a hair: the run is known by what it started from.
    json nudged = recorded().recording;
    // The third element of a touch is its horizontal position, the one mirrored against the screen
    // width in the cheats below. A quarter of a unit is enough to make the recording differ.
    nudged["touches"].back()[2] = nudged["touches"].back()[2].get<double>() + 0.25;
    auto renudged = submit(c, thief, nudged, recorded().summary);
    ASSERT_TRUE(renudged);
    EXPECT_EQ(renudged->status, 409) << renudged->body;
    // Thief is registered and has submitted three times, yet the board still counts one player.
    EXPECT_EQ(body(c.Get("/v1/boards/rr_lb_world_0"))["players"], 1);
    EXPECT_EQ(server.stop(), 0);
}

// All cheats are submitted first and only then waited for, so that the workers can replay several
// at a time. The two loops match a run to its cheat by index, which is why every submission has to
// be accepted before the second one starts.
TEST_F(ServerRuns, CheatsAreRefusedEachWithItsReasonAndNothingIsRanked) {
    // Each on a run of its own, recorded with `seed` (0: the shared recording): another
    // recording from one start is the run already submitted. Only the edits of touches and
    // steps need the bot's touches; the others stand still for ten seconds.
    struct Cheat {
        const char* what;
        std::function<void(json& recording, json& summary)> edit;
        const char* reason;
        int seed = 0;
        int seconds = 10;
        bool autoplay = false;
    };
    // Entries that end at the seed take the defaults of ten seconds and no autoplay, and the
    // dropped frame has no seed and so edits the shared recording. Seeds must stay distinct: a
    // repeated start would be answered as a known run, not with 202. The last entry's count comes
    // to 1,296,001 frames.
    const std::vector<Cheat> cheats = {
        {"a score above the replay's",
         [](json&, json& s) { s["score"] = s["score"].get<int>() + 1; }, "summary-mismatch", 21},
        {"more coins than the replay's",
         [](json&, json& s) { s["coins"] = s["coins"].get<int>() + 1; }, "summary-mismatch", 22},
        {"another end than the replay's", [](json&, json& s) { s["ended"] = "boss"; },
         "summary-mismatch", 23},
        // The second half's drags mirrored, so that the character goes the other way.
        {"touches moved",
         [](json& r, json&) {
             const double width = r["screens"][0][1].get<double>();
             auto& touches = r["touches"];
             // Integer division picks the start, so with 7 touches the first 3 stay and the other
             // 4 are mirrored. On a screen 400 wide, a touch at 100 moves to 300.
             for (std::size_t i = touches.size() / 2; i < touches.size(); ++i)
                 touches[i][2] = width - touches[i][2].get<double>();
         },
         "summary-mismatch", 9, 45, true},
        {"the frame step changed", [](json& r, json&) { r["steps"][0][0] = 1.0 / 30; },
         "summary-mismatch", 8, 20, true},
        {"a frame dropped",
         [](json& r, json&) { r["steps"][0][1] = r["steps"][0][1].get<int>() - 1; },
         "summary-mismatch"},
        {"another version", [](json& r, json&) { r["version"] = "0.9.0"; }, "other-version", 24},
        {"other scene files", [](json& r, json&) { r["scenes"] = std::string(64, 'e'); },
         "other-scenes", 25},
        {"more frames than a run may have",
         [](json& r, json&) { r["steps"][0][1] = 6 * 3600 * 60 + 1; }, "too-long", 26},
    };
    auto& server = startServer({"--workers", "3"});
    auto& c = client(server);
    const KeyPair key = registered(c);
    std::vector<std::int64_t> ids;
    int claimedScore = 0;
    for (std::size_t i = 0; i < cheats.size(); ++i) {
        const Cheat& cheat = cheats[i];
        const redrun::testing::MadeRun own =
            cheat.seed ? redrun::testing::recordRun(cheat.seconds, cheat.seed, 2, cheat.autoplay)
                       : recorded();
        // The check of the refusal's detail further down uses this number with ids[0], so the
        // raised score has to remain the first entry of the list.
        if (i == 0) claimedScore = own.summary["score"].get<int>() + 1;
        // The edits work on copies, so the unaltered recording and summary stay as they were for
        // later use.
        json recording = own.recording, summary = own.summary;
        cheat.edit(recording, summary);
        auto r = submit(c, key, recording, summary);
        ASSERT_TRUE(r);
        // Even a cheat is accepted at this point, since its verdict comes only when the run
        // settles.
        ASSERT_EQ(r->status, 202) << cheat.what << ": " << r->body;
        ids.push_back(body(r)["run"]);
    }
    for (std::size_t i = 0; i < cheats.size(); ++i) {
        json run = settled(c, ids[i]);
        EXPECT_EQ(run["status"], "refused") << cheats[i].what << ": " << run.dump();
        EXPECT_EQ(run["reason"], cheats[i].reason) << cheats[i].what << ": " << run.dump();
        // A refused run shows neither the claimed score nor a replayed one, and its recording is
        // not served either.
        EXPECT_TRUE(run["rank"].is_null() && run["score"].is_null()) << cheats[i].what;
        EXPECT_EQ(c.Get("/v1/runs/" + std::to_string(ids[i]) + "/recording")->status, 404);
    }
    // The refusal says what was claimed and what the replay made of it.
    const std::string detail = settled(c, ids[0])["detail"];
    EXPECT_NE(detail.find("claimed score " + std::to_string(claimedScore)), std::string::npos)
        << detail;
    EXPECT_EQ(body(c.Get("/v1/boards/rr_lb_world_0"))["players"], 0);

    // Not a recording at all: refused at once.
    auto junk = submit(c, key, json{{"redrun-recording", 2}}, recorded().summary);
    ASSERT_TRUE(junk);
    // Input that is no recording gets its error in the reply itself, unlike the cheats above,
    // which were accepted and refused later.
    EXPECT_EQ(junk->status, 400);
    EXPECT_EQ(body(junk)["error"], "bad-recording");
    EXPECT_EQ(server.stop(), 0);
}

TEST_F(ServerRuns, ARunOfTheBossWorldHasNoBoard) {
    auto& server = startServer();
    auto& c = client(server);
    // The summary is sent as recorded, so the refusal can only come from the missing board and not
    // from a false claim.
    const redrun::testing::MadeRun boss = redrun::testing::recordRun(5, 3, 3);
    auto r = submit(c, registered(c), boss.recording, boss.summary);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 202);
    json run = settled(c, body(r)["run"]);
    EXPECT_EQ(run["status"], "refused");
    EXPECT_EQ(run["reason"], "no-board");
    EXPECT_EQ(server.stop(), 0);
}

TEST_F(ServerRuns, AReplayPastItsTimeIsRefusedAndTheServerGoesOn) {
    auto& server = startServer({"--replay-seconds", "1"});
    auto& c = client(server);
    const KeyPair key = registered(c);
    // A million frames of a finger held still: far more than a second to replay.
    json recording = recorded().recording;
    // The count stays below the 1,296,001 frames refused as too-long in the cheats test, so this
    // run gets as far as the replay and is ended by the one-second limit.
    recording["steps"][0][1] = 1'000'000;
    auto r = submit(c, key, recording, recorded().summary);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 202);
    json run = settled(c, body(r)["run"]);
    EXPECT_EQ(run["status"], "refused");
    EXPECT_EQ(run["reason"], "replay-failed");
    // The same server must still answer after it has given up on the replay.
    EXPECT_EQ(body(c.Get("/health"))["status"], "ok");
    // The server is stopped before the folder is looked at, so that nothing is still writing
    // there.
    EXPECT_EQ(server.stop(), 0);
    // The replay ended mid-run leaves no scratch folder behind.
    EXPECT_TRUE(std::filesystem::is_empty(temporary()));
}

TEST_F(ServerRuns, AStoppedServerLeavesItsQueueForTheNextStart) {
    // With no workers the run cannot be replayed, so it is certain to be still queued when the
    // server stops.
    auto& first = startServer({"--workers", "0"});
    auto& c = client(first);
    const KeyPair key = registered(c);
    const std::string sent =
        json{{"recording", recorded().recording}, {"summary", recorded().summary}}.dump();
    // The request is signed by hand because the signature is needed again for the log check. The
    // text is dumped once, so the bytes signed are the bytes sent.
    const httplib::Headers headers = client::signedHeaders(key, "POST", "/v1/runs", sent);
    auto r = c.Post("/v1/runs", headers, sent, "application/json");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 202);
    const std::int64_t id = body(r)["run"];
    EXPECT_EQ(first.stop(SIGTERM), 0);
    // One line a request, naming the player by the key that is their id and nothing more.
    const std::string log = first.log();
    EXPECT_NE(log.find("POST /v1/runs 202 "), std::string::npos) << log;
    EXPECT_NE(log.find(" ms player=" + key.id()), std::string::npos) << log;
    // The lookup needs the header to be present in the signed set; its value must not appear
    // anywhere in the log.
    EXPECT_EQ(log.find(headers.find("X-Redrun-Signature")->second), std::string::npos);

    auto& second = startServer({"--workers", "1"});
    auto& c2 = client(second);
    // Only the second server has a worker, so a verified status proves that it took the run over
    // from the first one's queue.
    EXPECT_EQ(settled(c2, id)["status"], "verified");
    EXPECT_EQ(second.stop(SIGINT), 0);
}

TEST_F(ServerRuns, AServerKilledDuringSubmissionsLosesNoAcceptedRun) {
    auto& first = startServer({"--workers", "2"});
    const KeyPair key = registered(client(first));
    // Holds only ids whose 202 reached the client. A run stored just before the kill but never
    // answered is not counted, as nobody was promised it.
    std::vector<std::int64_t> accepted;
    std::mutex mutex;
    std::atomic<bool> stop{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t)
        senders.emplace_back([&, t] {
            httplib::Client c("127.0.0.1", first.port());
            for (int i = 0; !stop; ++i) {
                // Another seed makes another recording, which replays to another summary.
                json recording = recorded().recording;
                // Thread 0 counts from 1000, thread 1 from 11000 and thread 2 from 21000, so their
                // seeds stay apart for the first 10,000 submissions of each.
                recording["seed"] = 1000 + t * 10000 + i;
                auto r = submit(c, key, recording, recorded().summary);
                // No response means that the connection is gone, which is how a sender normally
                // learns of the kill.
                if (!r) break;
                if (r->status == 202) {
                    std::lock_guard lock(mutex);
                    accepted.push_back(body(r)["run"]);
                }
            }
        });
    while (true) {
        // The sleep comes before the lock is taken, so the senders are not kept waiting for the
        // mutex while this loop idles.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::lock_guard lock(mutex);
        if (accepted.size() >= 30) break;
    }
    // The senders are still posting at this moment, so the kill can fall in the middle of a
    // submission. The expected status is 128 + 9 = 137.
    EXPECT_EQ(first.stop(SIGKILL), 128 + SIGKILL);
    stop = true;
    // After the joins no thread touches the list any more, so it is read below without the mutex.
    for (std::thread& t : senders) t.join();

    auto& second = startServer();
    auto& c = client(second);
    std::set<std::string> seen;
    for (std::int64_t id : accepted) {
        auto r = c.Get("/v1/runs/" + std::to_string(id));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << "run " << id << " was accepted and is lost";
        seen.insert(body(r)["status"]);
    }
    // How far the workers have got is a matter of timing, so each of the three statuses is
    // allowed; what counts is that the run is found.
    for (const std::string& s : seen)
        EXPECT_TRUE(s == "queued" || s == "verified" || s == "refused") << s;
    EXPECT_EQ(second.stop(), 0);
}

}  // namespace
}  // namespace server_runs_test
}  // namespace server
