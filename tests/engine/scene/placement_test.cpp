// World and local placement through parents.
#include <gtest/gtest.h>

#include "engine/testing/stage.h"

namespace engine::testing {
namespace placement_test {
namespace {

// Checks how position, rotation and scale combine between a parent and its child, in both
// directions. Three of the four tests start from a Rig, whose parent is moved to (10, 0, 0),
// turned 90° and scaled by 2. The second argument of setParent decides what survives a
// reparenting: true keeps the world values, false the local ones.
void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

struct Rig {
    // Must stay above the two references: members are initialised in the order they are declared,
    // and both objects are made by the stage.
    Stage stage;
    SceneObject& parent = stage.createObject("parent");
    SceneObject& child = stage.createObject("child");
    Rig() {
        parent.placement().setLocalPosition({10, 0, 0});
        parent.placement().setLocalRotation(90);
        parent.placement().setLocalScale({2, 2, 1});
    }
};

TEST(Placement, WorldValuesCombineThroughTheParent) {
    Rig r;
    r.child.setParent(&r.parent, false);
    r.child.placement().setLocalPosition({1, 0, 0});
    r.child.placement().setLocalRotation(10);
    expectNear(r.child.placement().position(), {10, 2, 0});  // turned 90°, scaled 2
    EXPECT_NEAR(r.child.placement().rotation(), 100, 1e-4f);
    expectNear(r.child.placement().worldScale(), {2, 2, 1});

    // Setting a world position works back through the parent: (10, 4) less (10, 0) is (0, 4),
    // turned back by 90° it is (4, 0), and halved it is (2, 0).
    r.child.placement().setPosition({10, 4, 0});
    expectNear(r.child.placement().localPosition(), {2, 0, 0});
    expectNear(r.child.placement().toLocal(r.child.placement().toWorld({0.5f, 0.25f, 0})),
               {0.5f, 0.25f, 0});
}

TEST(Placement, ReparentingKeepsWorldOrLocalValues) {
    Rig keepWorld;
    keepWorld.child.placement().setLocalPosition({3, 4, 0});
    keepWorld.child.setParent(&keepWorld.parent, true);
    expectNear(keepWorld.child.placement().position(), {3, 4, 0});
    EXPECT_NEAR(keepWorld.child.placement().rotation(), 0, 1e-4f);
    expectNear(keepWorld.child.placement().worldScale(), {1, 1, 1});

    Rig keepLocal;
    keepLocal.child.placement().setLocalPosition({3, 4, 0});
    keepLocal.child.setParent(&keepLocal.parent, false);
    expectNear(keepLocal.child.placement().localPosition(), {3, 4, 0});
    // (3, 4) scaled by 2 is (6, 8), turned 90° it is (-8, 6), and moved by 10 it is (2, 6).
    expectNear(keepLocal.child.placement().position(), {2, 6, 0});

    keepLocal.child.setParent(nullptr, true);
    expectNear(keepLocal.child.placement().position(), {2, 6, 0});
    EXPECT_EQ(keepLocal.parent.children().size(), 0u);
}

TEST(Placement, RotateTurnsRelativeToTheCurrentRotation) {
    Stage stage;
    auto& o = stage.createObject("o");
    o.placement().setRotation(30);
    o.placement().rotate(15);
    o.placement().rotate(-5);
    EXPECT_NEAR(o.placement().rotation(), 40, 1e-4f);
    // Up is (0, 1) turned counterclockwise by 30 + 15 - 5 = 40°, so the minus sign also pins the
    // direction of turning.
    EXPECT_NEAR(o.placement().up().x, -std::sin(degToRad(40)), 1e-5f);
}

TEST(Placement, AnObjectCannotBecomeItsOwnAncestor) {
    ScopedThrowingAsserts asserts;
    Rig r;
    r.child.setParent(&r.parent);
    EXPECT_THROW(r.parent.setParent(&r.child), AssertionFailure);
    EXPECT_THROW(r.parent.setParent(&r.parent), AssertionFailure);
}

}  // namespace
}  // namespace placement_test
}  // namespace engine::testing
