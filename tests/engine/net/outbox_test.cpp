// The outbox: requests kept in order across instances (a restart), named ones replaced in place,
// and files that are not requests left alone.
#include "engine/net/outbox.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/testing/stage.h"

namespace engine::testing {
namespace outbox_test {
namespace {

std::vector<std::string> paths(const Outbox& outbox) {
    std::vector<std::string> out;
    for (const OutboxItem& item : outbox.items()) out.push_back(item.path + " " + item.body);
    return out;
}

TEST(Outbox, KeepsRequestsInOrderAcrossRestartsWithNamedOnesFirstAndReplaced) {
    Stage stage;
    const auto folder = stage.tempFolder() / "outbox";
    {
        Outbox outbox(folder);
        EXPECT_TRUE(outbox.add("run", "POST", "/v1/runs", "first"));
        EXPECT_TRUE(outbox.put("progress", "POST", "/v1/players/me/progress", "old"));
        EXPECT_TRUE(outbox.add("run", "POST", "/v1/runs", "second"));
        EXPECT_TRUE(outbox.put("player", "POST", "/v1/players", "name"));
        EXPECT_TRUE(outbox.put("progress", "POST", "/v1/players/me/progress", "new"));
    }
    Outbox reopened(folder);
    const std::vector<std::string> expected{"/v1/players name", "/v1/players/me/progress new",
                                            "/v1/runs first", "/v1/runs second"};
    EXPECT_EQ(paths(reopened), expected);
    // Added later, after a restart: still after the ones before.
    reopened.add("run", "POST", "/v1/runs", "third");
    EXPECT_EQ(paths(reopened).back(), "/v1/runs third");

    reopened.remove(reopened.front()->name);
    EXPECT_EQ(paths(reopened).front(), "/v1/players/me/progress new");
}

TEST(Outbox, LeavesFilesThatAreNotRequestsAlone) {
    Stage stage;
    const auto folder = stage.tempFolder() / "outbox";
    Outbox outbox(folder);
    outbox.add("run", "POST", "/v1/runs", "kept");
    // A write cut short by a kill leaves its temporary file; a hand leaves anything.
    std::ofstream(folder / "1-00000000000000000001-run.request.new-1234") << "{\"meth";
    std::ofstream(folder / "0-broken.request") << "{\"method\": 3}";
    stage.log().expect(LogLevel::Warning, "0-broken.request\" is not a request");
    EXPECT_EQ(paths(outbox), std::vector<std::string>{"/v1/runs kept"});
    EXPECT_EQ(paths(outbox), std::vector<std::string>{"/v1/runs kept"}) << "logged once";
    EXPECT_TRUE(std::filesystem::exists(folder / "0-broken.request"));
}

}  // namespace
}  // namespace outbox_test
}  // namespace engine::testing
