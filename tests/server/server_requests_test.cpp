// Requests the server must refuse or bound: forged, stale and replayed signatures, bodies over
// the limit, a player's hourly submissions, display names that hide or turn text; and what it
// reads back: boards of many players, a player's progress, its options.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "server/options.h"
#include "server/signing.h"
#include "server/store/sqlite_store.h"
#include "tests/server/server_fixture.h"

namespace server {
namespace server_requests_test {
namespace {

using redrun::testing::json;
using redrun::testing::KeyPair;
using redrun::testing::recorded;
using redrun::testing::ServerFixture;
namespace client = redrun::server_client;

// Checks the server from two sides: over real HTTP with signed requests, and in process through
// its store, name check and option parser. The HTTP tests start a server, take a client for it,
// send requests and compare the status and the error code in the JSON body. A test that needs
// exact scores or times writes them through SqliteStore into the test's "data" folder, which is
// also where startServer looks by default, so a server started afterwards serves those rows. The
// fixture owns servers and clients until TearDown, so the references a test holds stay valid to
// its end.
class ServerRequests : public ServerFixture {};

// Each refusal starts from a request that would be accepted and spoils one thing in it, so the
// error code tells which check caught it. The order matters: the refused cases run first, then the
// untouched request has to succeed once and fail the second time.
TEST_F(ServerRequests, ForgedStaleAndReplayedRequestsAreRefused) {
    auto& server = startServer();
    auto& c = client(server);
    const KeyPair key = registered(c);
    const KeyPair other = KeyPair::make();
    const std::string path = "/v1/players/me/progress";
    const std::string sent = R"({"achievements":["rr_ach_alive_50"]})";
    // An empty `b` stands for the signed body, so a case fills in its body only when the body
    // itself is what was changed.
    auto post = [&](const httplib::Headers& headers, const std::string& b = "") {
        return c.Post(path, headers, b.empty() ? sent : b, "application/json");
    };
    // Headers is a multimap: emplace alone would leave the old value beside the new one, so the
    // header is erased first. `h` is a copy, and the caller's headers stay as they were.
    auto named = [&](httplib::Headers h, const std::string& header, const std::string& value) {
        h.erase(header);
        h.emplace(header, value);
        return h;
    };
    // Signed once and used four times: in two refused cases with a part changed, then twice
    // unchanged at the end.
    const httplib::Headers good = client::signedHeaders(key, "POST", path, sent);
    struct Case {
        const char* what;
        httplib::Headers headers;
        std::string body;
        int status;
        const char* error;
    };
    // The first and last cases both use a key the server has not seen. Sent under the registered
    // player's id, its signature does not match (401); sent under its own id, the signature is
    // right but there is no such player (404). The two times are 360 seconds either side of now,
    // so the clock check is tried in both directions.
    const std::vector<Case> cases = {
        {"signed by another key",
         named(client::signedHeaders(other, "POST", path, sent), "X-Redrun-Player", key.id()), "",
         401, "bad-signature"},
        {"a body changed after signing", good, R"({"achievements":["rr_ach_alive_500"]})", 401,
         "bad-signature"},
        {"signed for another path", client::signedHeaders(key, "POST", "/v1/runs", sent), "", 401,
         "bad-signature"},
        {"no signature", named(good, "X-Redrun-Signature", ""), "", 401, "bad-signature"},
        {"a time six minutes old",
         client::signedHeaders(key, "POST", path, sent, client::unixNow() - 360), "", 401, "stale"},
        {"a time six minutes ahead",
         client::signedHeaders(key, "POST", path, sent, client::unixNow() + 360), "", 401, "stale"},
        {"a key never registered", client::signedHeaders(other, "POST", path, sent), "", 404,
         "unknown-player"},
    };
    for (const Case& k : cases) {
        auto r = post(k.headers, k.body);
        ASSERT_TRUE(r) << k.what;
        EXPECT_EQ(r->status, k.status) << k.what << ": " << r->body;
        EXPECT_EQ(body(r)["error"], k.error) << k.what;
    }
    // None of the refused requests may have left a trace: the player exists, with an empty list of
    // achievements.
    EXPECT_EQ(body(c.Get("/v1/players/" + key.id()))["achievements"], json::array());
    // The one good request counts once; the same bytes again are a replay.
    auto first = post(good);
    ASSERT_TRUE(first);
    // A 200 here also shows that a refusal does not use up a request: the changed body and the
    // missing signature were sent with these same headers, time and nonce included.
    EXPECT_EQ(first->status, 200) << first->body;
    auto twice = post(good);
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->status, 409);
    EXPECT_EQ(body(twice)["error"], "replayed");
    // stop() sends SIGTERM and would return 128 + 15 = 143 if the signal itself had ended the
    // process. A 0 means that the server caught it and left by its own exit.
    EXPECT_EQ(server.stop(), 0);
}

// The limits are set low so that a few requests reach them. With no workers the submitted runs
// stay queued, so the altered recordings below are accepted with 202 and are not replayed.
TEST_F(ServerRequests, BodiesAndHourlySubmissionsAreBounded) {
    auto& server = startServer({"--max-body-bytes", "262144", "--submissions-per-hour", "3",
                                "--workers", "0", "--registrations-per-hour", "3"});
    auto& c = client(server);
    const KeyPair key = registered(c);
    // A copy, because recorded() hands out one recording shared by the whole test program.
    json padded = recorded().recording;
    // The padding alone is 300,000 bytes against a limit of 262,144, so the body is too large
    // whatever the length of the recording.
    padded["padding"] = std::string(300'000, 'x');
    auto big = submit(c, key, padded, recorded().summary);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    EXPECT_EQ(body(big)["error"], "too-large");
    // All three of the hour's submissions are still there, so the body refused with 413 did not
    // count as one. The seed makes each recording differ from the others.
    for (int i = 0; i < 3; ++i) {
        json recording = recorded().recording;
        recording["seed"] = i;
        auto r = submit(c, key, recording, recorded().summary);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 202) << r->body;
    }
    json fourth = recorded().recording;
    fourth["seed"] = 3;
    auto limited = submit(c, key, fourth, recorded().summary);
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->status, 429);
    EXPECT_EQ(body(limited)["error"], "rate-limited");
    EXPECT_FALSE(limited->get_header_value("Retry-After").empty());
    // Another player has an hour of their own.
    auto others = submit(c, registered(c, "Other"), fourth, recorded().summary);
    ASSERT_TRUE(others);
    EXPECT_EQ(others->status, 202);
    // Three registrations from this address this hour; the fourth waits.
    registered(c, "Third");
    // Runner, Other and Third have used the three registrations. A fresh key does not help: this
    // limit goes by address, unlike the one on submissions.
    auto fourthKey = client::signedPost(c, KeyPair::make(), "/v1/players", R"({"name":"Fourth"})");
    ASSERT_TRUE(fourthKey);
    EXPECT_EQ(fourthKey->status, 429);
    EXPECT_EQ(body(fourthKey)["error"], "rate-limited");
    EXPECT_EQ(server.stop(), 0);
}

// Calls displayName directly, without a server. A name that is kept comes back trimmed; nullopt
// means it is refused.
TEST(ServerNames, DisplayNamesAreTrimmedPrintableAndShort) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> names = {
        {"Ada", "Ada"},
        {"  Ada Lovelace \u00a0", "Ada Lovelace"},
        {"Юлия", "Юлия"},
        {"李小龍", "李小龍"},
        {std::string(24, 'x'), std::string(24, 'x')},
        {std::string(25, 'x'), std::nullopt},
        {std::string(24, 'x') + "  ", std::string(24, 'x')},
        {"   ", std::nullopt},
        {"", std::nullopt},
        {"tab\there", std::nullopt},
        {"line\nbreak", std::nullopt},
        {"del\x7f", std::nullopt},
        {"c1\u0085", std::nullopt},
        {"evil\u202Egnp.exe", std::nullopt},  // right-to-left override
        {"a\u2066b\u2069", std::nullopt},     // isolates
        {"a\u200Fb", std::nullopt},           // right-to-left mark
        {"zero\u200Bwidth", std::nullopt},
        {"join\u200Der", std::nullopt},
        {"\uFEFFbom", std::nullopt},
        {"soft\u00ADhyphen", std::nullopt},
        {"tag\U000E0041", std::nullopt},
        {"\xC0\xAF", std::nullopt},      // overlong
        {"\xED\xA0\x80", std::nullopt},  // a surrogate
        {"cut\xE2\x82", std::nullopt},   // cut short
    };
    for (const auto& [given, kept] : names) EXPECT_EQ(displayName(given), kept) << given;
}

TEST_F(ServerRequests, RegistrationRefusesABadName) {
    auto& server = startServer();
    auto& c = client(server);
    const KeyPair key = KeyPair::make();
    auto r = client::signedPost(c, key, "/v1/players", R"({"name":"evil\u202egnp"})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(body(r)["error"], "bad-name");
    // The refused registration must not leave a player behind.
    EXPECT_EQ(c.Get("/v1/players/" + key.id())->status, 404);
    EXPECT_EQ(server.stop(), 0);
}

// Two devices of one player send what each has seen. Merging by union and by the larger count
// gives the same result in either order, and sending a report again adds nothing twice.
TEST_F(ServerRequests, ProgressIsAUnionWithTheLargestCountOfEachEvent) {
    auto& server = startServer();
    auto& c = client(server);
    const KeyPair key = registered(c);
    const std::string path = "/v1/players/me/progress";
    auto first = client::signedPost(
        c, key, path,
        R"({"achievements":["rr_ach_caged","rr_ach_alive_50"],"events":{"rr_ev_coins_won":40,"rr_ev_coins_spent":5}})");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    // A second device, behind on one count and ahead on the other.
    auto second = client::signedPost(
        c, key, path,
        R"({"achievements":["rr_ach_alive_50","rr_ach_slowmo"],"events":{"rr_ev_coins_won":30,"rr_ev_coins_spent":9}})");
    ASSERT_TRUE(second);
    // Coins won stays at max(40, 30) = 40 and coins spent rises to max(5, 9) = 9. JSON arrays
    // compare in order, so this also fixes the achievements as sorted by name: rr_ach_caged was
    // sent first but comes second.
    const json expected = {{"achievements", {"rr_ach_alive_50", "rr_ach_caged", "rr_ach_slowmo"}},
                           {"events", {{"rr_ev_coins_spent", 9}, {"rr_ev_coins_won", 40}}}};
    EXPECT_EQ(body(second), expected);
    json player = body(c.Get("/v1/players/" + key.id()));
    EXPECT_EQ(player["achievements"], expected["achievements"]);
    EXPECT_EQ(player["events"], expected["events"]);
    auto bad = client::signedPost(c, key, path, R"({"events":{"rr_ev_coins_won":-1}})");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    EXPECT_EQ(server.stop(), 0);
}

// Builds the board through the store, works out the expected order separately, then compares what
// the server returns for the top, for the middle and for the last rank.
TEST_F(ServerRequests, BoardsRankEachPlayersBestWithEarlierRunsAheadOnTies) {
    // Thirty ranked players in the store, as workers would have left them.
    struct Ranked {
        std::string key;
        int score;
    };
    std::vector<Ranked> players;
    {
        // The store lives in its own block so that it is closed before the server opens the same
        // folder. `players` is declared outside because the expected order is built from it
        // afterwards.
        SqliteStore store(dir_ / "data");
        for (int i = 0; i < 30; ++i) {
            // A hash is enough for a player's id here: boards are read with unsigned requests, so
            // no key pair is needed.
            const std::string key = sha256Hex("player " + std::to_string(i));
            store.putPlayer({key, "P" + std::to_string(i)});
            // 7 and 20 share no factor, so players 0 to 19 get each score from 0 to 19 once, and
            // players 20 to 29 repeat the scores of players 0 to 9. Players 8 and 28, for example,
            // both have 16.
            const int score = (i * 7) % 20;  // ties among the thirty
            const RunRecord run = store.addRun(key, sha256Hex("run " + std::to_string(i)), "{}",
                                               "{}", client::unixNow());
            store.verify(run.id, "rr_lb_world_2", score, 0, "died");
            players.push_back({key, score});
        }
        // A lower score later keeps the best; a higher one replaces it.
        const RunRecord worse = store.addRun(players[3].key, sha256Hex("worse"), "{}", "{}", 0);
        store.verify(worse.id, "rr_lb_world_2", 0, 0, "died");
        // Player 1 goes from 7 to 19 and so ties with player 17, who was verified earlier. The
        // local copy is updated to match, while player 3's is left alone.
        const RunRecord better = store.addRun(players[1].key, sha256Hex("better"), "{}", "{}", 0);
        store.verify(better.id, "rr_lb_world_2", 19, 0, "died");
        players[1].score = 19;
        // A refused run ranks nothing.
        const RunRecord refused = store.addRun(players[0].key, sha256Hex("refused"), "{}", "{}", 0);
        store.refuse(refused.id, "summary-mismatch");
    }
    // Expected order: score down; an equal score is behind the one verified before it, and
    // player 1's best came last of all.
    std::vector<Ranked> order = players;
    // `players` is in order of verification, apart from player 1's new best, and a stable sort
    // keeps that order among equal scores.
    std::stable_sort(order.begin(), order.end(),
                     [](const Ranked& a, const Ranked& b) { return a.score > b.score; });
    auto at = std::find_if(order.begin(), order.end(),
                           [&](const Ranked& r) { return r.key == players[1].key; });
    // The sort leaves player 1 ahead of player 17, by position in the list. The rotation moves
    // player 1 behind the others with 19, up to the first lower score, so the order begins 17, 1,
    // 14.
    std::rotate(at, at + 1,
                std::find_if(at + 1, order.end(), [](const Ranked& r) { return r.score < 19; }));

    auto& server = startServer({"--workers", "0"});
    auto& c = client(server);
    // Index 12 is rank 13, as ranks count from 1. With around=2 the answer covers ranks 11 to 15,
    // which are indexes 10 to 14.
    const std::string probe = order[12].key;
    json board = body(c.Get("/v1/boards/rr_lb_world_2?top=5&around=2&player=" + probe));
    EXPECT_EQ(board["players"], 30);
    ASSERT_EQ(board["top"].size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(board["top"][i]["rank"], i + 1);
        EXPECT_EQ(board["top"][i]["player"], order[i].key) << i;
        EXPECT_EQ(board["top"][i]["score"], order[i].score) << i;
    }
    EXPECT_EQ(board["player"]["rank"], 13);
    ASSERT_EQ(board["around"].size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(board["around"][i]["rank"], 11 + i);
        EXPECT_EQ(board["around"][i]["player"], order[10 + i].key);
    }
    // The last ranks: around reaches no further than the board.
    json last = body(c.Get("/v1/boards/rr_lb_world_2?top=0&player=" + order[29].key));
    EXPECT_EQ(last["player"]["rank"], 30);
    // With no `around` given, the player comes with the five above: ranks 25 to 30, six entries.
    // Nothing follows rank 30 to fill the other side.
    EXPECT_EQ(last["around"].size(), 6u);
    // A player who is not on the board reads as null in an ordinary answer, not as an error.
    EXPECT_TRUE(
        body(c.Get("/v1/boards/rr_lb_world_2?player=" + std::string(64, '0')))["player"].is_null());
    EXPECT_EQ(c.Get("/v1/boards/rr_lb_world_2?top=101")->status, 400);
    EXPECT_EQ(server.stop(), 0);
}

// Works on the store alone and passes the times in as plain numbers, so a claim can run out
// without any waiting. The first claim is made at 100 and holds until 200: at 150 another worker
// gets nothing, at 201 it gets the run.
TEST_F(ServerRequests, AClaimOfAWorkerThatDiedRunsOutAndTheRunIsClaimedAgain) {
    SqliteStore store(dir_ / "data");
    const std::string key = sha256Hex("player");
    store.putPlayer({key, "P"});
    const std::int64_t id = store.addRun(key, sha256Hex("run"), "{}", "{}", 0).id;
    ASSERT_EQ(store.claimQueued("killed", 100, 200)->id, id);
    EXPECT_FALSE(store.claimQueued("other", 150, 250));
    auto again = store.claimQueued("other", 201, 300);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, id);
    // The first worker, late, cannot end it twice: one verification ranks it once.
    store.verify(id, "rr_lb_world_0", 5, 0, "died");
    // 50 would beat the 5 already ranked, so the entry would show it if a second verification were
    // taken. Once a run is verified, neither a verify nor a refuse changes it, and it cannot be
    // claimed again.
    store.verify(id, "rr_lb_world_0", 50, 0, "died");
    store.refuse(id, "replay-failed");
    EXPECT_EQ(store.run(id)->status, RunStatus::Verified);
    EXPECT_EQ(store.entry("rr_lb_world_0", key)->score, 5);
    EXPECT_FALSE(store.claimQueued("other", 400, 500));
}

// The file sets more than the command line does, so each value shows where it came from: port 0
// from the command line over the file's 9000, workers and submissions from the file, and the
// listen address from the default.
TEST_F(ServerRequests, OptionsComeFromTheCommandLineOverTheConfigFile) {
    const auto config = dir_ / "server.conf";
    std::ofstream(config) << "# the test's\nport = 9000\nworkers = 4\nsubmissions-per-hour = 7\n"
                             "allow-origin = http://a.test\nallow-origin = http://b.test:8000\n"
                             "data = "
                          << (dir_ / "data").string() << "\n";
    std::string error;
    auto o = parseServerOptions({"--config", config.string(), "--port", "0"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->port, 0);
    EXPECT_EQ(o->workers, 4);
    EXPECT_EQ(o->limits.submissionsPerHour, 7);
    EXPECT_EQ(o->data, (dir_ / "data").string());
    EXPECT_EQ(o->listen, "127.0.0.1");
    EXPECT_EQ(o->allowOrigins, (std::vector<std::string>{"http://a.test", "http://b.test:8000"}));
    // A repeatable option given on the command line takes the place of the file's.
    o = parseServerOptions(
        {"--config", config.string(), "--allow-origin", "https://c.test", "--allow-origin", "*"},
        error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->allowOrigins, (std::vector<std::string>{"https://c.test", "*"}));
    EXPECT_TRUE(parseServerOptions({"--data", "d"}, error)->allowOrigins.empty());
    // One mistake to a line: a port one above the highest, 65535; a count that is no number; an
    // unknown option; no place for the data; a folder and a database together; an option without
    // its value; a config file that does not exist; and origins lacking a scheme, ending in a
    // slash or lacking a host.
    const std::vector<std::vector<std::string>> refused = {
        {"--data", "d", "--port", "65536"},
        {"--data", "d", "--workers", "many"},
        {"--data", "d", "--colour", "red"},
        {"--port", "0"},
        {"--data", "d", "--database", "postgresql://x"},
        {"--data"},
        {"--config", (dir_ / "missing.conf").string()},
        {"--data", "d", "--allow-origin", "a.test"},
        {"--data", "d", "--allow-origin", "http://a.test/"},
        {"--data", "d", "--allow-origin", "http://"},
    };
    for (const auto& args : refused)
        EXPECT_FALSE(parseServerOptions(args, error)) << args.front() << " " << args.back();

#ifndef REDRUN_SERVER_POSTGRES
    // Built without PostgreSQL, the server must say so and exit instead of listening. Exit code 2
    // tells this apart from a program that could not be run at all, which start() reports as 127.
    redrun::testing::ServerProcess pg(dir_ / "pg.log");
    EXPECT_FALSE(pg.start({"--database", "postgresql://localhost/redrun"}));
    EXPECT_EQ(pg.exitCode(), 2);
    EXPECT_NE(pg.log().find("no PostgreSQL store"), std::string::npos) << pg.log();
#endif
}

// A page of a listed origin may call the API from a browser: its preflight is answered with
// the signing headers allowed, and every answer (a refusal too) names the origin. Other pages,
// and every page of a server that lists none, get no such header.
TEST_F(ServerRequests, PagesOfTheAllowedOriginsMayCallTheApi) {
    const std::string page = "http://127.0.0.1:8123";
    auto& open = startServer({"--allow-origin", page, "--allow-origin", "http://other.test"});
    // A data folder of its own keeps the two servers apart. The fixture holds servers by pointer,
    // so `open` stays valid when this one is added.
    auto& closed = startServer({}, dir_ / "closed");
    auto& c = client(open);
    const httplib::Headers fromPage = {{"Origin", page}};

    auto preflight = c.Options("/v1/runs", {{"Origin", page},
                                            {"Access-Control-Request-Method", "POST"},
                                            {"Access-Control-Request-Headers",
                                             "content-type,x-redrun-player,x-redrun-signature"}});
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), page);
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("POST"),
              std::string::npos);
    // The request names two of the signing headers, yet all four must be allowed along with
    // Content-Type, so the server answers with its full list and not an echo of what was asked.
    // The search is case-sensitive, so the spelling counts too.
    const std::string allowed = preflight->get_header_value("Access-Control-Allow-Headers");
    for (const char* header : {"Content-Type", "X-Redrun-Player", "X-Redrun-Time", "X-Redrun-Nonce",
                               "X-Redrun-Signature"})
        EXPECT_NE(allowed.find(header), std::string::npos) << header;

    struct Case {
        const char* path;
        int status;
    };
    // The last two are 404s, one from a known route and one from no route at all. Without the
    // header on them, the page's script could not read the error.
    for (const Case& k : {Case{"/health", 200}, Case{"/v1/boards/rr_lb_world_0", 200},
                          Case{"/v1/runs/999999", 404}, Case{"/nowhere", 404}}) {
        auto r = c.Get(k.path, fromPage);
        ASSERT_TRUE(r) << k.path;
        EXPECT_EQ(r->status, k.status) << k.path;
        EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), page) << k.path;
    }
    // A signed request from the page, as the browser sends it after the preflight.
    const KeyPair key = KeyPair::make();
    const std::string name = json{{"name", "Pia"}}.dump();
    httplib::Headers headers = client::signedHeaders(key, "POST", "/v1/players", name);
    // Origin is added after signing, as a browser does it, so the signature must not depend on it.
    // That is also why registered() is not used here: it sends no Origin.
    headers.emplace("Origin", page);
    auto signedUp = c.Post("/v1/players", headers, name, "application/json");
    ASSERT_TRUE(signedUp);
    EXPECT_EQ(signedUp->status, 201) << signedUp->body;
    EXPECT_EQ(signedUp->get_header_value("Access-Control-Allow-Origin"), page);

    auto stranger = c.Get("/health", {{"Origin", "http://evil.test"}});
    ASSERT_TRUE(stranger);
    // The request itself may be answered; it is the missing header that makes the browser keep the
    // answer from the page.
    EXPECT_FALSE(stranger->has_header("Access-Control-Allow-Origin"));
    auto strangerPreflight = c.Options("/v1/runs", {{"Origin", "http://evil.test"}});
    ASSERT_TRUE(strangerPreflight);
    EXPECT_FALSE(strangerPreflight->has_header("Access-Control-Allow-Origin"));
    EXPECT_FALSE(strangerPreflight->has_header("Access-Control-Allow-Headers"));

    auto& d = client(closed);
    // The same page that `open` admits gets nothing from a server with no origins listed, so the
    // default is to allow none.
    auto none = d.Get("/health", fromPage);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_header("Access-Control-Allow-Origin"));
    auto nonePreflight = d.Options("/v1/runs", fromPage);
    ASSERT_TRUE(nonePreflight);
    EXPECT_FALSE(nonePreflight->has_header("Access-Control-Allow-Origin"));
}

}  // namespace
}  // namespace server_requests_test
}  // namespace server
