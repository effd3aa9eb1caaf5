// Rigid bodies: forces over one step, velocities, write-back to the placement, teleports by
// game code, activation, and the physical response against a collider without a body.
#include <gtest/gtest.h>

#include "engine/scene/registry.h"
#include "tests/engine/physics/physics_rig.h"

namespace engine::testing {
namespace rigid_body_test {
namespace {

// Builds scenes of one or two objects and checks where a rigid body has left them after a counted
// number of frames. Most scenes run one physics step per frame, so a frame count is also a step
// count and expected positions are multiples of kPhysicsStep. Values go from the body's setters
// through the step into the object's placement, and back into the body when code moves the
// placement between frames. A force or velocity has to be set before the frame that should use it.
// Things that must not move are compared exactly, the rest within a small tolerance. The last test
// runs no frame and checks what scene text puts into the components.
constexpr float kNear = 1e-4f;

// Leaves z unchecked. At 1 unit per second a single step moves a body 0.02 units, so one step too
// many or too few is far outside the tolerance.
void expectNear(Vec3 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, kNear);
    EXPECT_NEAR(actual.y, expected.y, kNear);
}

enum class Shapes { None, Circle, BigBox, CircleAndOffsetBox };

struct ForceCase {
    const char* name;
    Shapes shapes;
    float mass;
    std::vector<Vec2> forces;  // added before the first step
    Vec2 velocity;             // after it
    friend void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.name; }
};

class Force : public ::testing::TestWithParam<ForceCase> {};

// The first frame turns the summed force into velocity as force / mass * step. The next three add
// no force and must change nothing.
TEST_P(Force, ActsOverOneStepAndTheBodyThenCoasts) {
    const ForceCase& c = GetParam();
    Stage stage(oneStepPerFrame());
    auto& o = stage.createObject("o");
    // The combined case passes both this test and the offset box's below, so it ends up with two
    // colliders on one body.
    if (c.shapes == Shapes::Circle || c.shapes == Shapes::CircleAndOffsetBox)
        o.addComponent<CircleCollider2D>();
    if (c.shapes == Shapes::BigBox) o.addComponent<BoxCollider2D>().size = {3, 3};
    if (c.shapes == Shapes::CircleAndOffsetBox) o.addComponent<BoxCollider2D>().offset = {1, 0};
    auto& rb = o.addComponent<RigidBody2D>();
    rb.setMass(c.mass);
    for (Vec2 f : c.forces) rb.addForce(f);
    stage.frame();
    EXPECT_NEAR(rb.velocity().x, c.velocity.x, kNear);
    EXPECT_NEAR(rb.velocity().y, c.velocity.y, kNear);
    // A force left in place after its step would show here: 200 on mass 1 would reach 16 units per
    // second instead of staying at 4.
    stage.frames(3);
    EXPECT_NEAR(rb.velocity().x, c.velocity.x, kNear);
    EXPECT_NEAR(rb.velocity().y, c.velocity.y, kNear);
    // Four full steps at the final velocity, so the first step already moves with the speed it has
    // just gained: 4 * 0.08 = 0.32. Moving before the speed changes would give 0.24.
    expectNear(o.placement().position(), c.velocity * (4 * kPhysicsStep));
}

// The step is 0.02 s, so 200 / 1 * 0.02 = 4. Forces {100, 0} and {100, 50} add up to {200, 50} and
// give {4, 1}. The big box has area 9 but mass 2, so 200 / 2 * 0.02 = 2; a mass taken from the
// area would give about 0.44.
const ForceCase kForceCases[] = {
    {"NoCollider", Shapes::None, 1, {{200, 0}}, {4, 0}},
    {"Circle", Shapes::Circle, 1, {{200, 0}}, {4, 0}},
    {"SeveralForcesAddUp", Shapes::Circle, 1, {{100, 0}, {100, 50}}, {4, 1}},
    {"MassNotArea", Shapes::BigBox, 2, {{200, 0}}, {2, 0}},
    {"SeveralCollidersOneMass", Shapes::CircleAndOffsetBox, 1, {{0, 200}}, {0, 4}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Force, ::testing::ValuesIn(kForceCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(RigidBody, StopZeroesBothVelocitiesAndThePendingForce) {
    Stage stage(oneStepPerFrame());
    auto& o = stage.createObject("o");
    o.addComponent<CircleCollider2D>();
    auto& rb = o.addComponent<RigidBody2D>();
    rb.setVelocity({3, 1});
    rb.setAngularVelocity(90);
    stage.frame();
    // Angular velocity is in degrees per second: one step at 90 turns the object by 1.8 degrees.
    EXPECT_NEAR(o.placement().rotation(), 90 * kPhysicsStep, 0.01f);
    // Still waiting for a step when stop() comes. If it survived, the next frame would set the
    // body moving at 2 units per second.
    rb.addForce({100, 0});
    rb.stop();
    EXPECT_EQ(rb.velocity(), Vec2{});
    EXPECT_EQ(rb.angularVelocity(), 0.0f);
    // Taken after stop(), so the two frames below must leave the placement exactly as it is here.
    Vec3 at = o.placement().position();
    float turned = o.placement().rotation();
    stage.frames(2);
    EXPECT_EQ(o.placement().position(), at);
    EXPECT_EQ(o.placement().rotation(), turned);
}

TEST(RigidBody, FrozenRotationDoesNotTurn) {
    Stage stage(oneStepPerFrame());
    auto& o = stage.createObject("o");
    o.placement().setRotation(30);
    o.addComponent<BoxCollider2D>();
    auto& rb = o.addComponent<RigidBody2D>();
    rb.freezeRotation = true;
    rb.setVelocity({1, 0});
    stage.frame();
    rb.setAngularVelocity(90);  // on a body already frozen
    stage.frames(2);
    // Two frames at 90 degrees per second would have reached 33.6.
    EXPECT_EQ(o.placement().rotation(), 30.0f);
    // Freezing the rotation must not hold back the movement: three steps at 1 unit per second.
    expectNear(o.placement().position(), {3 * kPhysicsStep, 0});
}

TEST(RigidBody, AnObjectMovedByCodeIsTeleportedAndKeepsItsVelocity) {
    Stage stage(oneStepPerFrame());
    auto& o = stage.createObject("o");
    o.addComponent<CircleCollider2D>();
    auto& rb = o.addComponent<RigidBody2D>();
    rb.setVelocity({1, 0});
    stage.frame();
    expectNear(o.placement().position(), {kPhysicsStep, 0});
    // Written between frames, so the next step has to start from here and not put back the
    // position the body had reached by itself.
    o.placement().setPosition({10, 5});
    o.placement().setRotation(30);
    stage.frame();
    expectNear(o.placement().position(), {10 + kPhysicsStep, 5});
    EXPECT_NEAR(o.placement().rotation(), 30, kNear);
    EXPECT_NEAR(rb.velocity().x, 1, kNear);
}

TEST(RigidBody, WritesWorldValuesUnderAMovedTurnedAndScaledParent) {
    Stage stage(oneStepPerFrame());
    auto& parent = stage.createObject("parent");
    parent.placement().setPosition({5, 0});
    parent.placement().setRotation(90);
    parent.placement().setLocalScale({2, 2, 1});
    auto& child = stage.createObject("child");
    // With false the child keeps its local placement of zero, so it lands on the parent at {5, 0},
    // turned by 90 degrees.
    child.setParent(&parent, false);
    child.addComponent<CircleCollider2D>();
    child.addComponent<RigidBody2D>().setVelocity({1, 0});  // world units per second
    stage.frames(2);
    // The velocity is in world space: the parent's turn and scale neither bend nor stretch it.
    expectNear(child.placement().position(), {5 + 2 * kPhysicsStep, 0});
    // The world shift {0.04, 0} turned back by 90 degrees is {0, -0.04}, and the parent's scale of
    // 2 halves it to {0, -0.02}.
    expectNear(child.placement().localPosition(), {0, -kPhysicsStep});  // turned and halved
    EXPECT_NEAR(child.placement().rotation(), 90, kNear);
    EXPECT_EQ(parent.placement().position(), Vec3(5, 0));
}

TEST(RigidBody, KeepsItsVelocityWhileInactiveAndResumesFromItsPlacement) {
    Stage stage(oneStepPerFrame());
    auto& o = stage.createObject("o");
    o.setActive(false);
    o.addComponent<CircleCollider2D>();
    auto& rb = o.addComponent<RigidBody2D>();
    rb.setVelocity({2, 0});  // before the body exists
    stage.frames(2);
    EXPECT_EQ(o.placement().position(), Vec3(0, 0));
    o.setActive(true);
    rb.addForce({100, 0});  // 2 more units per second, gained inside the body
    stage.frame();
    // The stored 2 and the 2 from the force are both at work in this step: 4 * 0.02 = 0.08.
    expectNear(o.placement().position(), {4 * kPhysicsStep, 0});
    o.setActive(false);
    o.placement().setPosition({-3, 1});
    stage.frames(3);
    EXPECT_EQ(o.placement().position(), Vec3(-3, 1));
    // Read while inactive, this must include the speed gained from the force and not just the
    // value last passed to setVelocity.
    EXPECT_NEAR(rb.velocity().x, 4, kNear);
    o.setActive(true);
    stage.frame();
    expectNear(o.placement().position(), {-3 + 4 * kPhysicsStep, 1});
}

TEST(RigidBody, AKinematicBodyMadeDynamicStartsFromItsPlacementWithItsVelocity) {
    Stage stage(oneStepPerFrame());
    auto& o = stage.createObject("o");
    o.addComponent<CircleCollider2D>();
    auto& rb = o.addComponent<RigidBody2D>();
    rb.isKinematic = true;
    rb.setVelocity({1, 0});
    stage.frames(2);
    // While kinematic, the body keeps its velocity but is not carried along by it.
    EXPECT_EQ(o.placement().position(), Vec3(0, 0));
    o.placement().setPosition({2, 0});
    rb.isKinematic = false;
    stage.frame();
    expectNear(o.placement().position(), {2 + kPhysicsStep, 0});
}

TEST(RigidBody, IsNotPushedByTheCollidersOfItsOwnChildren) {
    Stage stage(oneStepPerFrame());
    auto& o = stage.createObject("o");
    o.addComponent<CircleCollider2D>();
    o.addComponent<RigidBody2D>();
    auto& arm = stage.createObject("arm");
    arm.setParent(&o);
    arm.placement().setLocalPosition({0.3f, 0});
    // This box has no body of its own and overlaps the parent's circle off centre. Treated as a
    // separate obstacle, it would push the parent sideways within the five frames.
    arm.addComponent<BoxCollider2D>();
    stage.frames(5);
    EXPECT_EQ(o.placement().position(), Vec3(0, 0));
}

TEST(RigidBody, IsStoppedByABodylessColliderThatStaysPut) {
    Stage stage(oneStepPerFrame());
    auto& wall = stage.createObject("wall");
    wall.placement().setPosition({1, 0});
    wall.addComponent<BoxCollider2D>().size = {0.5f, 4};
    auto& ball = stage.createObject("ball");
    ball.addComponent<CircleCollider2D>().radius = 0.25f;
    auto& rb = ball.addComponent<RigidBody2D>();
    rb.setMass(50);  // heavy: the wall must not give way
    // At 0.1 units per step the ball touches the wall after about five steps, which leaves some
    // twenty for it to settle.
    rb.setVelocity({5, 0});
    stage.frames(25);  // half a second: 2.5 units without the wall
    // The lower bound catches a ball that bounces back or stops short, the upper one a ball that
    // sinks into the wall.
    EXPECT_GT(ball.placement().position().x, 0.45f);
    EXPECT_LT(ball.placement().position().x, 0.52f);  // the wall's face at 0.75, less the radius
    EXPECT_LT(rb.velocity().x, 0.1f);
    EXPECT_EQ(wall.placement().position(), Vec3(1, 0));
}

TEST(PhysicsSettings, AreReadFromSceneFilesByTheirNames) {
    // The names have to be registered before the load, which finds component types by them.
    registerComponent<RigidBody2D>("RigidBody2D");
    registerComponent<CircleCollider2D>("CircleCollider2D");
    registerComponent<BoxCollider2D>("BoxCollider2D");
    Stage stage;
    ASSERT_TRUE(stage.loadSceneText(R"({"objects": [{"name": "p", "components": [
        {"component": "RigidBody2D", "mass": 2, "linearDamping": 0.5, "angularDamping": 0.25,
         "gravityScale": 1, "isKinematic": true, "freezeRotation": true},
        {"component": "CircleCollider2D", "radius": 0.3, "offset": [0.1, 0.2], "isTrigger": true},
        {"component": "BoxCollider2D", "size": [2, 3], "offset": [-1, 0]}]}]})"));
    auto rb = stage.engine().findFirst<RigidBody2D>();
    ASSERT_TRUE(rb);
    EXPECT_EQ(rb->mass(), 2.0f);
    EXPECT_EQ(rb->linearDamping, 0.5f);
    EXPECT_EQ(rb->angularDamping, 0.25f);
    EXPECT_EQ(rb->gravityScale, 1.0f);
    EXPECT_TRUE(rb->isKinematic);
    EXPECT_TRUE(rb->freezeRotation);
    auto circle = rb->findComponent<CircleCollider2D>();
    EXPECT_EQ(circle->radius, 0.3f);
    EXPECT_EQ(circle->offset, Vec2(0.1f, 0.2f));
    EXPECT_TRUE(circle->isTrigger);
    auto box = rb->findComponent<BoxCollider2D>();
    EXPECT_EQ(box->size, Vec2(2, 3));
    EXPECT_EQ(box->offset, Vec2(-1, 0));
    // The text gives no isTrigger for the box, so it keeps its default.
    EXPECT_FALSE(box->isTrigger);
    EXPECT_EQ(circle->attachedRigidbody(), rb);
    // Both colliders share the one body of their object, and it exists before any frame has run.
    EXPECT_EQ(stage.engine().system<PhysicsWorld>().bodyCount(), 1u);
}

}  // namespace
}  // namespace rigid_body_test
}  // namespace engine::testing
