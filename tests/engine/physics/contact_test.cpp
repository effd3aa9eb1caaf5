// Trigger contacts: reported once per physics step while two colliders overlap, to both sides,
// whatever their bodies; skipped for colliders that stopped being live.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/engine/physics/physics_rig.h"

namespace engine::testing {
namespace contact_test {
namespace {

// The counts read from this world are per pair: contactsThisFrame is 1 for two overlapping
// triggers, though both sides hear it.
PhysicsWorld& worldOf(Stage& stage) {
    return stage.engine().system<PhysicsWorld>();
}

// Radii of 0.5 reach 1.0 together, so centres 0.6 apart overlap and centres 3 apart do not.
TEST(Contacts, OverlappingTriggersReportOncePerStepToEachSide) {
    Stage stage(oneStepPerFrame());
    auto& a = circleAt(stage, "a", {0, 0}, true);
    auto& b = circleAt(stage, "b", {0.6f, 0}, true);
    stage.frames(5);
    EXPECT_EQ(heard(a), (Hearing{{1, "b"}, {2, "b"}, {3, "b"}, {4, "b"}, {5, "b"}}));
    EXPECT_EQ(heard(b), (Hearing{{1, "a"}, {2, "a"}, {3, "a"}, {4, "a"}, {5, "a"}}));
    EXPECT_EQ(worldOf(stage).contactsThisFrame(), 1);

    b.placement().setPosition({3, 0});
    stage.frames(3);
    EXPECT_EQ(heard(a).size(), 5u);
    EXPECT_EQ(heard(b).size(), 5u);
    EXPECT_EQ(worldOf(stage).contactsThisFrame(), 0);
}

// BodyKind::None means no RigidBody2D at all. The name also becomes part of the test's name, so it
// must be unique and hold only letters, digits or underscores.
struct PairCase {
    const char* name;
    bool triggerA;
    BodyKind bodyA;
    bool triggerB;
    BodyKind bodyB;
    bool reported;
    friend void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }
};

class PairKinds : public ::testing::TestWithParam<PairCase> {};

// Every rigid body is given a velocity: only the simulated ones may move.
TEST_P(PairKinds, ReportPairsWithATriggerAndMoveOnlySimulatedBodies) {
    const PairCase& c = GetParam();
    Stage stage(oneStepPerFrame());
    auto& a = circleAt(stage, "a", {0, 0}, c.triggerA, c.bodyA);
    auto& b = circleAt(stage, "b", {0.6f, 0}, c.triggerB, c.bodyB);
    // Objects made with None have no rigid body to find. At 1 unit a second, three steps shift a
    // dynamic circle by only 0.06, so a pair that overlaps at 0.6 still does at the end.
    for (auto* o : {&a, &b})
        if (auto rb = o->findComponent<RigidBody2D>()) rb->setVelocity({1, 0});
    stage.frames(3);
    // One report per step over three steps, or none at all.
    std::size_t expected = c.reported ? 3 : 0;
    EXPECT_EQ(heard(a).size(), expected);
    EXPECT_EQ(heard(b).size(), expected);
    // Exact equality is meant: without a dynamic body the position must not change at all, even
    // for a kinematic one with a velocity.
    if (c.bodyA != BodyKind::Dynamic) {
        EXPECT_EQ(a.placement().position(), Vec3(0, 0));
    }
    if (c.bodyB != BodyKind::Dynamic) {
        EXPECT_EQ(b.placement().position(), Vec3(0.6f, 0));
    }
}

using enum BodyKind;
// In each row a pair is reported exactly when at least one side is a trigger; the body kinds vary
// to show that they make no difference.
const PairCase kPairCases[] = {
    {"TwoTriggers", true, None, true, None, true},
    {"TriggerAndBodylessCollider", true, None, false, None, true},
    {"TriggerAndDynamicBody", true, None, false, Dynamic, true},
    {"TriggerAndKinematicBody", true, None, false, Kinematic, true},
    {"DynamicTriggerAndDynamicBody", true, Dynamic, false, Dynamic, true},
    {"TwoBodylessColliders", false, None, false, None, false},
    {"KinematicAndBodylessCollider", false, Kinematic, false, None, false},
    {"BodylessColliderAndDynamicBody", false, None, false, Dynamic, false},
    {"TwoDynamicBodies", false, Dynamic, false, Dynamic, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, PairKinds, ::testing::ValuesIn(kPairCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The trigger's radius of 1 plus 0.5 reaches both neighbours at 0.9, while those two, 1.8 apart,
// do not touch each other.
TEST(Contacts, ATriggerHearsEveryColliderItTouchesInInstanceIdOrder) {
    Stage stage(oneStepPerFrame());
    auto& trigger = circleAt(stage, "trigger", {0, 0}, true, None, 1.0f);
    auto& wall = circleAt(stage, "wall", {0.9f, 0});
    auto& body = circleAt(stage, "body", {-0.9f, 0}, false, Dynamic);
    stage.frames(2);
    // The wall was created first and comes first, although "body" sorts earlier by name and stands
    // further left.
    EXPECT_EQ(heard(trigger), (Hearing{{1, "wall"}, {1, "body"}, {2, "wall"}, {2, "body"}}));
    EXPECT_EQ(heard(wall), (Hearing{{1, "trigger"}, {2, "trigger"}}));
    EXPECT_EQ(heard(body), (Hearing{{1, "trigger"}, {2, "trigger"}}));
}

TEST(Contacts, NoneAtTimeScaleZero) {
    Stage stage;
    auto& a = circleAt(stage, "a", {0, 0}, true);
    circleAt(stage, "b", {0.5f, 0});
    stage.clock().setTimeScale(0);
    stage.frames(10);
    EXPECT_EQ(worldOf(stage).stepCount(), 0u);
    EXPECT_TRUE(heard(a).empty());
    stage.clock().setTimeScale(1);
    stage.frames(2);  // 2/60 s: one step
    // The only step is number 1, so the ten frozen frames saved up no time; at full scale they
    // would have made eight steps of 0.02 s.
    EXPECT_EQ(heard(a), (Hearing{{1, "b"}}));
}

// Pools its own object at the first contact it hears, as a collected coin does.
class PoolOnContact : public Component {
protected:
    // This runs while the step's contacts are still being delivered, so the object stops being
    // live between two of its own pairs.
    void onContact(Collider2D&) override { object().setActive(false); }
};

// The coin overlaps both first and second at a distance of 0.5. The pair x and y stands far off,
// to show that delivery goes on after the coin is gone.
TEST(Contacts, AnObjectPooledByAContactMissesItsRemainingPairsOfTheStep) {
    Stage stage(oneStepPerFrame());
    auto& coin = circleAt(stage, "coin", {0, 0}, true);
    coin.addComponent<PoolOnContact>();  // after the log: the log hears the first contact
    auto& first = circleAt(stage, "first", {0.5f, 0});
    auto& second = circleAt(stage, "second", {-0.5f, 0});
    auto& x = circleAt(stage, "x", {10, 0}, true);
    auto& y = circleAt(stage, "y", {10.5f, 0});
    stage.frame();
    EXPECT_FALSE(coin.activeSelf());
    EXPECT_EQ(heard(coin), (Hearing{{1, "first"}}));
    // The pair under delivery completes; the coin's later pair is skipped; others go on.
    EXPECT_EQ(heard(first), (Hearing{{1, "coin"}}));
    EXPECT_TRUE(heard(second).empty());
    EXPECT_EQ(heard(x), (Hearing{{1, "y"}}));
    EXPECT_EQ(heard(y), (Hearing{{1, "x"}}));
    // Coin with first, and x with y: the skipped pair is not counted.
    EXPECT_EQ(worldOf(stage).contactsThisFrame(), 2);
}

class ThrowOnContact : public Component {
protected:
    void onContact(Collider2D&) override { throw std::runtime_error("bang"); }
};

TEST(Contacts, AThrowingHandlerIsLoggedAndTheOthersStillHear) {
    Stage stage(oneStepPerFrame());
    // Built by hand because circleAt adds the log before anything else; here the throwing
    // component must come ahead of the log on the same object.
    auto& a = stage.createObject("a");
    a.addComponent<CircleCollider2D>().isTrigger = true;
    a.addComponent<ThrowOnContact>();
    a.addComponent<ContactLog>();
    auto& b = circleAt(stage, "b", {0.5f, 0});
    stage.frame();
    EXPECT_EQ(stage.log().count(LogLevel::Error, "onContact failed on a: bang"), 1);
    stage.log().expect(LogLevel::Error, "onContact failed on a: bang");
    EXPECT_EQ(heard(a), (Hearing{{1, "b"}}));
    EXPECT_EQ(heard(b), (Hearing{{1, "a"}}));
}

TEST(Contacts, AnObjectNeverTouchesItsOwnDescendants) {
    Stage stage(oneStepPerFrame());
    auto& player = circleAt(stage, "Player", {0, 0}, true, BodyKind::Dynamic);
    // The sensor lies right on the player and both are triggers, so only their being parent and
    // child keeps them from hearing each other.
    auto& sensor = circleAt(stage, "ppl", {0, 0}, true);
    sensor.setParent(&player, true);
    auto& key = circleAt(stage, "Key", {0.2f, 0}, true);
    stage.frames(2);
    EXPECT_EQ(heard(player), (Hearing{{1, "Key"}, {2, "Key"}}));
    EXPECT_EQ(heard(sensor), (Hearing{{1, "Key"}, {2, "Key"}}));
    // Two steps, each with one contact from the player and one from the sensor, which count as
    // separate objects here.
    EXPECT_EQ(heard(key).size(), 4u);
}

TEST(Contacts, ABodylessColliderIsSeenWhereCodePutItAtTheNextStep) {
    Stage stage(oneStepPerFrame());
    auto& trigger = circleAt(stage, "trigger", {0, 0}, true);
    auto& c = circleAt(stage, "c", {5, 0});
    stage.frame();
    c.placement().setPosition({0.5f, 0});
    stage.frame();
    c.placement().setPosition({5, 0});
    stage.frame();
    // Through a parent: the collider follows its world placement.
    auto& parent = stage.createObject("parent");
    // The parent is moved to where c already stands before c is attached, so c's local position is
    // zero and its world position is then the parent's.
    parent.placement().setPosition({5, 0});
    c.setParent(&parent);
    parent.placement().setPosition({-0.5f, 0});
    stage.frame();
    // Steps 1 and 3 had c at 5, out of reach; step 2 had it at 0.5, and step 4 at -0.5 through the
    // parent.
    EXPECT_EQ(heard(trigger), (Hearing{{2, "c"}, {4, "c"}}));
    // Still zero: the physics step followed the parent's move without writing a position back into
    // c.
    EXPECT_EQ(c.placement().localPosition(), Vec3(0, 0));
}

TEST(Contacts, InactiveOrDisabledCollidersHaveNoneUntilLiveAgain) {
    Stage stage(oneStepPerFrame());
    auto& trigger = circleAt(stage, "trigger", {0, 0}, true);
    auto& c = circleAt(stage, "c", {0.5f, 0});
    c.addComponent<BoxCollider2D>();  // a second collider on the same body
    // One body for the trigger and one for c, whose two colliders share it.
    EXPECT_EQ(worldOf(stage).bodyCount(), 2u);
    stage.frame();  // step 1: both colliders
    c.setActive(false);
    EXPECT_EQ(worldOf(stage).bodyCount(), 1u);
    stage.frames(3);
    c.setActive(true);
    EXPECT_EQ(worldOf(stage).bodyCount(), 2u);
    stage.frame();  // step 5
    // The box is still enabled, so c keeps its body in the world and goes on being heard through
    // that one collider.
    c.findComponent<CircleCollider2D>()->setEnabled(false);
    stage.frame();  // step 6: the box alone
    // Contacts are per pair of colliders, not of objects, so c is heard twice in a step while both
    // its colliders are live. Steps 2 to 4 are missing because c was inactive.
    EXPECT_EQ(heard(trigger), (Hearing{{1, "c"}, {1, "c"}, {5, "c"}, {5, "c"}, {6, "c"}}));
    EXPECT_EQ(heard(c).size(), 5u);
}

// The trigger's radius is 0.5. Each frame changes a scale, size or offset without moving any
// object, so a contact gained or lost can come only from the changed shape.
TEST(Contacts, ScaleSizeAndOffsetChangesArePickedUpBeforeTheNextStep) {
    Stage stage(oneStepPerFrame());
    auto& trigger = circleAt(stage, "trigger", {0, 0}, true);
    auto& circle = circleAt(stage, "circle", {1.5f, 0});
    auto& box = stage.createObject("box");
    box.placement().setPosition({0, 2});
    auto& boxCollider = box.addComponent<BoxCollider2D>();
    stage.frame();                                // step 1: out of reach
    // The radius becomes 0.5 times 3, or 1.5, which with the trigger's 0.5 reaches across the 1.5
    // between the centres.
    circle.placement().setLocalScale({1, 3, 1});  // the larger scale sizes a circle
    // A height of 4 centred on y 2 brings the lower edge down to 0, into the trigger.
    boxCollider.size = {1, 4};
    stage.frame();  // step 2: both reach
    circle.placement().setLocalScale({1, 1, 1});
    // Back at radius 0.5, the circle touches only because its centre is now at 1.5 - 1, or 0.5.
    circle.findComponent<CircleCollider2D>()->offset = {-1, 0};
    // The box's centre goes to y 5 and its lower edge to 3, clear of the trigger.
    boxCollider.offset = {0, 3};
    stage.frame();  // step 3: the circle by its offset, the box moved away
    box.placement().setLocalScale({0, 1, 1});
    // With the offset gone the box would span the trigger again as in step 2, so only its zero
    // width keeps it silent.
    boxCollider.offset = {};
    stage.frame();  // step 4: a box scaled to nothing touches nothing
    EXPECT_EQ(heard(trigger), (Hearing{{2, "circle"}, {2, "box"}, {3, "circle"}, {4, "circle"}}));
}

}  // namespace
}  // namespace contact_test
}  // namespace engine::testing
