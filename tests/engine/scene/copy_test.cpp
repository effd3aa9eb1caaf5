// Copies: fresh components with the source's settings, references into the copied hierarchy
// redirected to the copy, private state from the class's defaults.
#include <gtest/gtest.h>

#include "engine/scene/registry.h"
#include "engine/testing/stage.h"
#include "tests/engine/support/recorder.h"

namespace engine::testing {
namespace copy_test {
namespace {

// Copies a small hierarchy with engine::copy and checks what carries over to the new objects.
// Linker holds references that point inside and outside the copied tree, and CopyRig wires them up
// before each copy. The described fields arrive in the copy, with inside references redirected,
// while a field left out of describe starts from its default. Two further tests cover the hooks of
// a copied component and the copy of an inactive source.
class Linker : public Component {
public:
    Ref<SceneObject> root;
    Ref<SceneObject> part;
    Ref<SceneObject> outside;
    Ref<Linker> peer;
    std::vector<Ref<SceneObject>> list;
    int setting = 0;
    int framesSeen = 0;  // private state: not a setting

    // Lists what a copy takes over. framesSeen is left out on purpose, so a copied Linker counts
    // from 0 again.
    static void describe(Settings<Linker>& s) {
        s.field("root", &Linker::root)
            .field("part", &Linker::part)
            .field("outside", &Linker::outside)
            .field("peer", &Linker::peer)
            .field("list", &Linker::list)
            .field("setting", &Linker::setting);
    }

protected:
    void onFrame() override { ++framesSeen; }
};

struct CopyRig {
    Stage stage;
    SceneObject& other = stage.createObject("other");
    SceneObject& root = stage.createObject("Enemy");
    SceneObject& part = stage.createObject("Part");
    Linker* rootLinker;
    Linker* partLinker;

    CopyRig() {
        registerComponent<Linker>("CopyTestLinker");
        // The part must sit under the root before the copy is made, because that places it inside
        // the copied hierarchy while other stays outside.
        part.setParent(&root);
        rootLinker = &root.addComponent<Linker>();
        partLinker = &part.addComponent<Linker>();
        rootLinker->root = &root;
        rootLinker->part = &part;
        rootLinker->outside = &other;
        rootLinker->peer = partLinker;
        // One entry inside the tree and one outside, so each element of a list has to be judged by
        // itself: part is redirected, other is kept.
        rootLinker->list = {&part, &other};
        rootLinker->setting = 9;
        partLinker->root = &root;
        root.setTag("EnemiesTag");
        root.placement().setPosition({1, 2, 0});
    }
};

TEST(Copy, ReferencesIntoTheCopiedHierarchyPointAtTheCopy) {
    CopyRig r;
    // Brings the source's framesSeen to 3, so a count that leaked into the copy would differ from
    // the expected 0.
    r.stage.frames(3);
    SceneObject& copy = engine::copy(r.root);
    ASSERT_EQ(copy.children().size(), 1u);
    SceneObject& copiedPart = *copy.children()[0];
    auto* linker = copy.findComponent<Linker>().get();
    auto* partLinker = copiedPart.findComponent<Linker>().get();
    ASSERT_TRUE(linker && partLinker);

    EXPECT_EQ(linker->root.get(), &copy);
    EXPECT_EQ(linker->part.get(), &copiedPart);
    EXPECT_EQ(linker->peer.get(), partLinker);
    EXPECT_EQ(linker->outside.get(), &r.other) << "outside references stay";
    ASSERT_EQ(linker->list.size(), 2u);
    EXPECT_EQ(linker->list[0].get(), &copiedPart);
    EXPECT_EQ(linker->list[1].get(), &r.other);
    EXPECT_EQ(partLinker->root.get(), &copy);
    EXPECT_EQ(linker->setting, 9);
    EXPECT_EQ(linker->framesSeen, 0) << "private state starts from the defaults";
    EXPECT_EQ(r.rootLinker->framesSeen, 3);

    EXPECT_EQ(copy.name(), "Enemy");
    EXPECT_EQ(copy.tag(), "EnemiesTag");
    EXPECT_EQ(copy.parent(), nullptr);
    // Ids grow with creation, so the copy made later has the larger one.
    EXPECT_GT(copy.instanceId(), r.root.instanceId());
    EXPECT_FLOAT_EQ(copy.placement().position().y, 2);
}

TEST(Copy, TheCopysHooksRunAsForAnyNewObject) {
    registerComponent<Recorder>("CopyTestRecorder");
    Journal j;  // outlives the stage, whose shutdown still records
    Stage stage;
    auto& source = stage.createObject("src");
    auto& rec = addRecorder(source, "src", j);
    stage.frame();
    // Drops what the source recorded while it was created and ran its first frame, so the
    // comparison starts at the copy.
    j.clear();
    (void)rec;
    auto& copy = engine::copy(source);
    // The journal is attached after copy has returned, so the expected entries start with
    // copy.begin and hold no create or enable of the copy.
    copy.findComponent<Recorder>()->journal = &j;
    copy.findComponent<Recorder>()->label = "copy";
    j.push_back("|");
    stage.frame();
    // New components begin before any frame hook of that frame runs.
    EXPECT_EQ(j, (Journal{"|", "copy.begin", "src.frame", "copy.frame"}));
}

TEST(Copy, AnInactiveSourceGivesAnInactiveCopy) {
    CopyRig r;
    // Only the root is switched off. The copy takes that flag over as its own, which also keeps
    // its Linker from counting as active and enabled.
    r.root.setActive(false);
    SceneObject& copy = engine::copy(r.root);
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_FALSE(copy.findComponent<Linker>()->isActiveAndEnabled());
}

}  // namespace
}  // namespace copy_test
}  // namespace engine::testing
