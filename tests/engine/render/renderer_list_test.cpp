// The renderer's list follows drawables through any order of pooling and destroying, and
// draws them by layer, order in layer and creation.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "engine/testing/stage.h"

namespace engine::testing {
namespace renderer_list_test {
namespace {

class Marker : public Drawable {
public:
    std::vector<std::string>* drawn = nullptr;
    void draw(DrawContext&) override { drawn->push_back(object().name()); }
};

TEST(RendererList, FollowsPoolingAndDestroyingInAnyOrder) {
    Stage stage;
    stage.createWith<Camera>("Camera");
    std::vector<std::string> drawn;
    std::vector<SceneObject*> objects;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        auto& m = stage.createWith<Marker>(name);
        m.drawn = &drawn;
        objects.push_back(&m.object());
    }
    objects[4]->findComponent<Marker>()->sortingLayer = SortingLayer::Background;
    objects[0]->findComponent<Marker>()->sortingOrder = 1;
    objects[1]->setActive(false);
    objects[3]->setActive(false);
    objects[1]->setActive(true);
    objects[1]->setActive(true);  // no second entry
    objects[2]->findComponent<Marker>()->setEnabled(false);
    destroyNow(*objects[3]);  // pooled, then destroyed
    Renderer& renderer = stage.engine().system<Renderer>();
    EXPECT_EQ(renderer.drawableCount(), 3u);

    auto canvas = makeOffscreenCanvas(10, 10);
    renderer.drawTo(*canvas);
    EXPECT_EQ(drawn, (std::vector<std::string>{"e", "b", "a"}));
    objects[2]->findComponent<Marker>()->setEnabled(true);
    drawn.clear();
    renderer.drawTo(*canvas);
    EXPECT_EQ(drawn, (std::vector<std::string>{"e", "b", "c", "a"}));
}

}  // namespace
}  // namespace renderer_list_test
}  // namespace engine::testing
