// The HTTP client against a real server on loopback: what reaches the server, answers on a later
// frame's start, and failures (nothing listening, no answer in time, the client gone first).
#include "engine/net/http.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "engine/testing/stage.h"
#include "tests/support/loopback_server.h"

namespace engine::testing {
namespace http_client_test {
namespace {

using namespace std::chrono_literals;

struct Answer {
    std::optional<HttpResponse> response;
    std::uint64_t frame = 0;
};

struct ClientRig {
    Stage stage;
    std::unique_ptr<HttpClient> client = makeHttpClient(stage.engine().mainThread());
    redrun::testing::LoopbackServer server;

    void send(HttpRequest request, Answer& answer) {
        client->send(std::move(request), [&answer, this](HttpResponse r) {
            answer.response = std::move(r);
            answer.frame = stage.engine().clock().frame();
        });
    }
    // Frames until the answer is in, at most `limit`: the test fails rather than hangs.
    int framesUntil(const Answer& answer, int limit = 3000) {
        int frames = 0;
        while (!answer.response && frames < limit) {
            stage.frame();
            ++frames;
            if (client->pending() > 0) std::this_thread::sleep_for(1ms);
        }
        return frames;
    }
};

TEST(HttpClient, SendsTheRequestAsGivenAndAnswersAtALaterFrame) {
    ClientRig rig;
    std::mutex mutex;
    std::string method, body, header;
    rig.server.http.Post("/v1/echo", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        method = req.method;
        body = req.body;
        header = req.get_header_value("X-Redrun-Player");
        res.status = 429;
        res.set_header("Retry-After", "17");
        res.set_content(R"({"error":"rate-limited"})", "application/json");
    });
    rig.server.http.Get("/health", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"status":"ok"})", "application/json");
    });
    ASSERT_NE(rig.server.start(), 0);

    Answer post, get;
    HttpRequest request{"POST",
                        rig.server.url() + "/v1/echo",
                        {{"X-Redrun-Player", "ab12"}},
                        std::string("{\"name\":\"R\xC3\xB6\"}\n\0tail", 19),
                        5s};
    const std::uint64_t asked = rig.stage.engine().clock().frame();
    rig.send(request, post);
    rig.send({"GET", rig.server.url() + "/health", {}, {}, 5s}, get);
    EXPECT_FALSE(post.response) << "answered inside the call";
    rig.framesUntil(post);
    rig.framesUntil(get);

    ASSERT_TRUE(post.response && get.response);
    EXPECT_GT(post.frame, asked);
    EXPECT_EQ(post.response->status, 429);
    EXPECT_EQ(post.response->retryAfter, 17);
    EXPECT_EQ(post.response->body, R"({"error":"rate-limited"})");
    EXPECT_EQ(get.response->status, 200);
    EXPECT_TRUE(get.response->ok());
    EXPECT_EQ(get.response->retryAfter, -1);
    std::lock_guard lock(mutex);
    EXPECT_EQ(method, "POST");
    EXPECT_EQ(body, request.body) << "the body goes byte for byte, a zero byte too";
    EXPECT_EQ(header, "ab12");
    EXPECT_EQ(rig.client->pending(), 0);
}

// A server that holds its answer: every frame runs while the request is out, and the answer
// the timeout gives up on comes as "no answer".
TEST(HttpClient, NoFrameWaitsForAServerThatDoesNotAnswer) {
    // Before the rig, so that they outlive its server: a request the client gave up on may
    // reach the handler only after the test's last line.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<bool> arrived{false};
    ClientRig rig;
    rig.server.http.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        arrived = true;
        std::unique_lock lock(mutex);
        released.wait_for(lock, 20s, [&] { return release; });
        res.set_content("late", "text/plain");
    });
    ASSERT_NE(rig.server.start(), 0);

    Answer slow, timedOut;
    rig.send({"GET", rig.server.url() + "/slow", {}, {}, 30s}, slow);
    rig.send({"GET", rig.server.url() + "/slow", {}, {}, 300ms}, timedOut);
    while (!arrived) std::this_thread::sleep_for(1ms);
    // 600 frames with the first request held at the server: none of them can be waiting on it.
    rig.stage.frames(600);
    EXPECT_FALSE(slow.response);
    rig.framesUntil(timedOut);
    ASSERT_TRUE(timedOut.response);
    EXPECT_EQ(timedOut.response->status, 0);
    EXPECT_FALSE(timedOut.response->error.empty());
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    rig.framesUntil(slow);
    ASSERT_TRUE(slow.response);
    EXPECT_EQ(slow.response->body, "late");
}

TEST(HttpClient, NothingListeningIsNoAnswer) {
    ClientRig rig;
    ASSERT_NE(rig.server.start(), 0);
    const std::string url = rig.server.url();
    rig.server.stop();
    Answer answer;
    rig.send({"POST", url + "/v1/runs", {}, "{}", 5s}, answer);
    rig.framesUntil(answer);
    ASSERT_TRUE(answer.response);
    EXPECT_FALSE(answer.response->answered());
    EXPECT_FALSE(answer.response->error.empty());
}

// Closing the client with a request out returns at once and calls back no one.
TEST(HttpClient, AClientClosedWithARequestOutCallsNoOne) {
    ClientRig rig;
    std::atomic<bool> arrived{false};
    rig.server.http.Get("/never", [&](const httplib::Request&, httplib::Response&) {
        arrived = true;
        std::this_thread::sleep_for(1500ms);
    });
    ASSERT_NE(rig.server.start(), 0);
    bool called = false;
    rig.client->send({"GET", rig.server.url() + "/never", {}, {}, 30s},
                     [&](HttpResponse) { called = true; });
    while (!arrived) std::this_thread::sleep_for(1ms);
    rig.client.reset();
    rig.stage.frames(3);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace http_client_test
}  // namespace engine::testing
