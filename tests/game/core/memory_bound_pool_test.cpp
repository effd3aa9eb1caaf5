// The copies a scene's pool makes ahead count as the scene's own: a pool asking for more than
// a scene may hold is refused at load, with the file, the pool and the count, before any copy
// is made. Over the shipped templates.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/scene/scene_file.h"
#include "engine/testing/stage.h"
#include "game/game.h"

namespace game {
namespace memory_bound_pool_test {
namespace {

using engine::LogLevel;
using engine::testing::Stage;

// A camera and a pool of `items` items, each asking for `buffer` copies of `templateName`.
std::string poolScene(const std::string& templateName, int items, int buffer) {
    std::string list;
    for (int i = 0; i < items; ++i)
        list += std::string(i ? "," : "") + R"({"ObjectPrefab": {"template": ")" + templateName +
                R"("}, "BufferAmount": )" + std::to_string(buffer) + "}";
    return R"({"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
         "components": [{"component": "Camera", "orthographicSize": 5}]},
        {"name": "Pool", "components": [{"component": "ObjectPool", "ObjectPoolItems": [)" +
           list + "]}]}]}";
}

TEST(MemoryBoundPool, APoolMakingMoreThanASceneHoldsIsRefusedAtLoad) {
    Stage stage;
    game::configure(stage.engine());
    // The shipped obstacle is 3 objects and 16 components: seven items of the most copies an
    // item may ask for make 21000 objects and 112000 components. The objects are counted
    // first: 2 of the file's own and the pool's.
    const std::string reason =
        "the file makes 21002 objects with the 21000 its ObjectPool makes "
        "ahead, more than the 20000 a scene may hold";
    stage.log().expect(LogLevel::Error, reason);
    EXPECT_FALSE(stage.loadSceneText(poolScene("Obstacle", 7, 1000), 7));
    const std::string message = stage.log().entries().back().text;
    EXPECT_NE(message.find("scene7.json"), std::string::npos) << message;
    EXPECT_NE(message.find("(Pool):ObjectPool"), std::string::npos) << message;
    EXPECT_EQ(stage.engine().objectCount(), 0u) << "no copy is made for a refused file";

    // The shipped spike (1 object, 8 components): 8000 objects but 64000 components.
    stage.log().expect(LogLevel::Error, "makes 64002 components with the 64000 its ObjectPool makes ahead");
    EXPECT_FALSE(stage.loadSceneText(poolScene("Spike", 8, 1000), 7));
    EXPECT_EQ(stage.engine().objectCount(), 0u);
}

// Under the bound the same pool loads and makes its copies when the scene starts.
TEST(MemoryBoundPool, APoolUnderTheBoundLoadsAndMakesItsCopies) {
    Stage stage;
    game::configure(stage.engine());
    ASSERT_TRUE(stage.loadSceneText(poolScene("Spike", 2, 1000), 7));
    stage.frame();
    EXPECT_EQ(stage.engine().objectCount(), 2u + 2000u);
}

}  // namespace
}  // namespace memory_bound_pool_test
}  // namespace game
