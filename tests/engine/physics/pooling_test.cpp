// Pooled objects: a trip out of the world and back keeps the object's body, its velocity and
// its shapes; the body is out of the world while the object is inactive, comes back where the
// object is, and is freed only with its components.
#include <gtest/gtest.h>

#include "tests/engine/physics/physics_rig.h"

namespace engine::testing {
namespace pooling_test {
namespace {

constexpr float kNear = 1e-4f;

PhysicsWorld& worldOf(Stage& stage) {
    return stage.engine().system<PhysicsWorld>();
}

struct TripCase {
    const char* name;
    BodyKind body;
    bool throughParent;  // the object is pooled by deactivating its parent
    friend void PrintTo(const TripCase& c, std::ostream* os) { *os << c.name; }
};

class Trip : public ::testing::TestWithParam<TripCase> {};

TEST_P(Trip, KeepsTheBodyWhichHasNoContactsWhileOutAndHasThemAgainOnceBack) {
    const TripCase& c = GetParam();
    Stage stage(oneStepPerFrame());
    auto& player = circleAt(stage, "player", {0, 0}, true);
    auto& enemy = circleAt(stage, "enemy", {0.5f, 0}, false, c.body);
    auto& root = c.throughParent ? stage.createObject("pool") : enemy;
    if (c.throughParent) enemy.setParent(&root);
    PhysicsWorld& world = worldOf(stage);
    ASSERT_EQ(world.bodiesMade(), 2u);
    stage.frame();  // step 1
    for (int trip = 0; trip < 3; ++trip) {
        root.setActive(false);
        EXPECT_EQ(world.bodyCount(), 1u);
        EXPECT_EQ(world.bodiesHeld(), 2u);
        stage.frames(2);
        root.setActive(true);
        EXPECT_EQ(world.bodyCount(), 2u);
        stage.frame();
    }
    EXPECT_EQ(world.bodiesMade(), 2u);
    EXPECT_EQ(heard(player), (Hearing{{1, "enemy"}, {4, "enemy"}, {7, "enemy"}, {10, "enemy"}}));
    EXPECT_EQ(heard(enemy), (Hearing{{1, "player"}, {4, "player"}, {7, "player"}, {10, "player"}}));
}

const TripCase kTripCases[] = {
    {"WithoutARigidBody", BodyKind::None, false},
    {"Dynamic", BodyKind::Dynamic, false},
    {"Kinematic", BodyKind::Kinematic, false},
    {"DynamicThroughItsParent", BodyKind::Dynamic, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, Trip, ::testing::ValuesIn(kTripCases),
                         [](const auto& test) { return std::string(test.param.name); });

struct ResumeCase {
    const char* name;
    bool rigidBodyFirst;  // the component order decides which leaves the world first
    bool rigidBody;
    friend void PrintTo(const ResumeCase& c, std::ostream* os) { *os << c.name; }
};

class Resume : public ::testing::TestWithParam<ResumeCase> {};

// Moved by code while out of the world: back in, it is where it was put, touches what is
// there, and (with a rigid body) goes on at the velocity it had or was given meanwhile.
TEST_P(Resume, FromWhereCodePutItWhileItWasOut) {
    const ResumeCase& c = GetParam();
    Stage stage(oneStepPerFrame());
    auto& there = circleAt(stage, "there", {5, 5}, true);
    auto& o = stage.createObject("o");
    RigidBody2D* rb = nullptr;
    if (c.rigidBody && c.rigidBodyFirst) rb = &o.addComponent<RigidBody2D>();
    o.addComponent<CircleCollider2D>().radius = 0.25f;
    if (c.rigidBody && !c.rigidBodyFirst) rb = &o.addComponent<RigidBody2D>();
    o.addComponent<ContactLog>();
    if (rb) rb->setVelocity({1, 0});
    stage.frame();  // step 1
    o.setActive(false);
    o.placement().setPosition({5, 5});
    if (rb) {
        EXPECT_NEAR(rb->velocity().x, 1, kNear);
        rb->setVelocity({0, 2});
        rb->setAngularVelocity(90);
    }
    stage.frames(2);  // steps 2 and 3: out of the world where it now stands
    EXPECT_EQ(o.placement().position(), Vec3(5, 5));
    EXPECT_TRUE(heard(there).empty());
    if (rb) {
        EXPECT_EQ(rb->velocity(), Vec2(0, 2));
        EXPECT_EQ(rb->angularVelocity(), 90.0f);
    }
    o.setActive(true);
    stage.frame();  // step 4
    EXPECT_EQ(heard(there), (Hearing{{4, "o"}}));
    if (rb) {
        EXPECT_NEAR(o.placement().position().x, 5, kNear);
        EXPECT_NEAR(o.placement().position().y, 5 + 2 * kPhysicsStep, kNear);
        EXPECT_NEAR(o.placement().rotation(), 90 * kPhysicsStep, 0.01f);
        EXPECT_NEAR(rb->velocity().y, 2, kNear);
    } else {
        EXPECT_EQ(o.placement().position(), Vec3(5, 5));
    }
    EXPECT_EQ(worldOf(stage).bodiesMade(), 2u);
}

const ResumeCase kResumeCases[] = {
    {"ColliderAlone", false, false},
    {"ColliderThenRigidBody", false, true},
    {"RigidBodyThenCollider", true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, Resume, ::testing::ValuesIn(kResumeCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Pooling, DestroyingTheObjectFreesItsBodyWhetherInTheWorldOrOut) {
    Stage stage(oneStepPerFrame());
    auto& trigger = circleAt(stage, "trigger", {0, 0}, true);
    auto& active = circleAt(stage, "active", {0.5f, 0}, false, BodyKind::Dynamic);
    auto& pooled = circleAt(stage, "pooled", {-0.5f, 0}, false, BodyKind::Dynamic);
    pooled.setActive(false);
    PhysicsWorld& world = worldOf(stage);
    ASSERT_EQ(world.bodiesHeld(), 3u);
    stage.engine().destroy(active);
    stage.engine().destroy(pooled);
    stage.frame();  // step 1: destroys wait for the end of the frame
    EXPECT_EQ(world.bodiesHeld(), 1u);
    EXPECT_EQ(world.bodyCount(), 1u);
    stage.frame();
    EXPECT_EQ(heard(trigger), (Hearing{{1, "active"}}));
}

TEST(Pooling, ADisabledColliderStopsTakingPartWhileItsObjectStaysInTheWorld) {
    Stage stage(oneStepPerFrame());
    // The wall's box blocks the ball; its far circle keeps the wall's body in the world.
    auto& wall = stage.createObject("wall");
    wall.placement().setPosition({1, 0});
    auto& box = wall.addComponent<BoxCollider2D>();
    box.size = {0.5f, 4};
    wall.addComponent<CircleCollider2D>().offset = {0, 10};
    auto& ball = circleAt(stage, "ball", {0, 0}, false, BodyKind::Dynamic, 0.25f);
    auto& rb = *ball.findComponent<RigidBody2D>();
    rb.setMass(50);
    rb.setVelocity({5, 0});
    box.setEnabled(false);
    EXPECT_EQ(worldOf(stage).bodyCount(), 2u);
    stage.frames(25);  // half a second: 2.5 units, through where the box was
    EXPECT_NEAR(ball.placement().position().x, 2.5f, 0.01f);

    // Back in: a trigger box, heard again, with the same body.
    box.isTrigger = true;
    box.setEnabled(true);
    ball.placement().setPosition({1, 0});
    rb.stop();
    stage.frame();
    EXPECT_EQ(heard(ball), (Hearing{{26, "wall"}}));
    EXPECT_EQ(worldOf(stage).bodiesMade(), 2u);
}

TEST(Pooling, AnObjectWhoseOnlyColliderIsDisabledLeavesTheWorldAndKeepsItsBody) {
    Stage stage(oneStepPerFrame());
    auto& trigger = circleAt(stage, "trigger", {0, 0}, true);
    auto& c = circleAt(stage, "c", {0.5f, 0});
    auto collider = c.findComponent<CircleCollider2D>();
    stage.frame();
    collider->setEnabled(false);
    EXPECT_EQ(worldOf(stage).bodyCount(), 1u);
    stage.frame();
    collider->setEnabled(true);
    stage.frame();
    EXPECT_EQ(heard(trigger), (Hearing{{1, "c"}, {3, "c"}}));
    EXPECT_EQ(worldOf(stage).bodiesMade(), 2u);
}

}  // namespace
}  // namespace pooling_test
}  // namespace engine::testing
