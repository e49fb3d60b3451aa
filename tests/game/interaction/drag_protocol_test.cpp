// The drag protocol as every carried object follows it: press, carry, release away from the
// target, contact while the finger is down, and the tools' own variations (the spoon's rectangle
// and loop sound, the tools' rest angle).

#include <gtest/gtest.h>

#include <functional>

#include "game/interaction/ind_item.h"
#include "game/interaction/ind_item2.h"
#include "game/interaction/plate_drag.h"
#include "game/interaction/pouring_using_bowl.h"
#include "game/interaction/spoon_drag.h"
#include "game/interaction/tool_drag.h"
#include "platform/render/animator.h"
#include "tests/game/interaction/spine_fixture.h"

namespace ws {
namespace {

using test::SpineWorld;

// Picks the component that Build attaches to the jar. ReleaseAway runs over all six values;
// ContactWhileHeld leaves out Tool and Spoon, which have no placement of their own here.
enum class Kind { Tool, Spoon, Item, ShopItem, Plate, Pour };

// The result becomes the last part of the parameterised test's name, so each value needs its own
// string of letters, digits or underscores. The strings follow the class names, including the
// spelling of IndITem2.
const char* NameOf(Kind k) {
    switch (k) {
        case Kind::Tool:
            return "ToolDrag";
        case Kind::Spoon:
            return "SpoonDrag";
        case Kind::Item:
            return "IndItem";
        case Kind::ShopItem:
            return "IndITem2";
        case Kind::Plate:
            return "PlateDrag";
        case Kind::Pour:
            return "PouringUsingBowl";
    }
    return "";
}

// A carried object "Jar" under a table at (0.5, 0.5), its start at local (-3, 0), with a sprite, a
// child sprite and an animator; the target "Stove" at (4, 0) and the hint pointer parked at (8, 8).
struct Scene {
    // The pointers do not own anything: the objects are created in the SpineWorld given to Build,
    // so a Scene may be used only while that world lives.
    GameObject* item = nullptr;
    GameObject* target = nullptr;
    GameObject* hint = nullptr;
    DragComponent* drag = nullptr;
    // With the table at (0.5, 0.5) and the jar at local (-3, 0), this comes out as (-2.5, 0.5).
    Vec3 start;  // world
};

// A template because it needs just the two member names, not a base class that has them. The pour
// cannot use it, since its target is called SecondObject.
template <class T>
void SetTargetAndHint(T& d, GameObject& target, GameObject& hint) {
    d.otherGameObject = &target;
    d.Indication = &hint;
}

// Sets up one complete scene and hands it back with the object already offered. The order matters:
// objects first, then the drag and its fields, then one frame, and the permission last.
Scene Build(SpineWorld& w, Kind kind) {
    Scene s;
    GameObject& table = w.tw.Create("Table");
    // The table stands off the origin so that local and world positions differ. With it at (0, 0)
    // the tests could not tell which space a drag saved its start in.
    table.transform().SetPosition({0.5f, 0.5f, 0});
    s.target = &w.Box("Stove", {4, 0});
    s.hint = &w.tw.Create("Hint");
    s.hint->transform().SetPosition({8, 8, 0});
    s.item = &w.Box("Jar", {-3, 0}, &table);
    s.item->AddComponent<SpriteRenderer>();
    // Created before any other child so that it is child 0, the one ChildLayerOf reads. The pour
    // adds a second child, Stream, further down.
    w.tw.Create("Lid", s.item).AddComponent<SpriteRenderer>();
    s.item->AddComponent<Animator>();
    // Read before a drag is attached, so it is the untouched position that later checks compare
    // against.
    s.start = s.item->transform().position();
    switch (kind) {
        case Kind::Tool: {
            auto& d = s.item->AddComponent<ToolDrag>();
            SetTargetAndHint(d, *s.target, *s.hint);
            s.drag = &d;
            break;
        }
        case Kind::Spoon: {
            auto& d = s.item->AddComponent<SpoonDrag>();
            d.otherGameObject = s.target;
            d.Indication = s.hint;
            // Wide enough that the clamp plays no part in these tests: the carry to (-2.5, 3.5)
            // lies well inside. The rectangle has its own test below.
            d.MinX = d.MinY = -10;
            d.maxX = d.MaxY = 10;
            s.drag = &d;
            break;
        }
        case Kind::Item: {
            auto& d = s.item->AddComponent<IndItem>();
            SetTargetAndHint(d, *s.target, *s.hint);
            s.drag = &d;
            break;
        }
        case Kind::ShopItem: {
            auto& d = s.item->AddComponent<IndITem2>();
            SetTargetAndHint(d, *s.target, *s.hint);
            s.drag = &d;
            break;
        }
        case Kind::Plate: {
            auto& d = s.item->AddComponent<PlateDrag>();
            SetTargetAndHint(d, *s.target, *s.hint);
            // The place where the plate comes to rest after contact; ContactWhileHeld expects this
            // same (4, 1.5).
            d.PositionToMoveObjectSecond = {4, 1.5f, 0};
            d.RotationAsNeeded = {0, 0, 40};
            s.drag = &d;
            break;
        }
        case Kind::Pour: {
            auto& d = s.item->AddComponent<PouringUsingBowl>();
            d.SecondObject = s.target;
            d.Indication = s.hint;
            d.ReqParticle = &w.tw.Create("Stream", s.item).AddComponent<ParticleSystem>();
            d.ScaleUpObject = &w.tw.Create("Water", s.target).AddComponent<SpriteRenderer>();
            d.Scaling = true;
            // The second position is where the pour happens and the third is where the container
            // is put away, so (6, -3) is the resting place that ContactWhileHeld expects.
            d.PositionToMoveObjectSecond = {4, 2, 0};
            d.PositionToMoveObjectThird = {6, -3, 0};
            d.RotationOfObject = {0, 0, 60};
            s.drag = &d;
            break;
        }
    }
    w.tw.Frames(1);  // first frames: the pouring container takes its permission back here
    // Given through the base class, so one line serves every kind. Moved above the frame, it would
    // be lost again for the pour.
    s.drag->AllowToDrag = true;
    return s;
}

SortingLayer LayerOf(GameObject& o) { return o.GetComponent<SpriteRenderer>()->layer; }
// Needs at least one child, and a sprite renderer on the first one; neither is checked.
SortingLayer ChildLayerOf(GameObject& o) {
    return o.transform().GetChild(0)->gameObject().GetComponent<SpriteRenderer>()->layer;
}

// Compares x and y only, so a test that cares about z has to check it separately, as the grab
// offset test does.
void ExpectAt(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
}

// --- release away from the target: one table over every drag ---

struct ReleaseCase {
    // One row of expectations per drag. The fields say where the drags differ while held; what
    // must hold after the release is the same for all, apart from the height of the hint.
    Kind kind;
    bool dragLayerWhileHeld;
    bool animatorOffWhileHeld;
    // Height of the hint over the target while held and over the object afterwards. For the pour,
    // with 1, that is (4, 1) and then (-2.5, 1.5).
    float hintAbove;
    // Whether the drag saves its start as the local (-3, 0) or as the world (-2.5, 0.5).
    bool localSpace;
};

class ReleaseAway : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(ReleaseAway, PutsTheObjectBackWithItsLayerAnimatorAndHint) {
    const ReleaseCase& c = GetParam();
    SpineWorld w;
    w.AddSoundManager();
    w.AddAllControllers();
    Scene s = Build(w, c.kind);
    Animator* animator = s.item->GetComponent<Animator>();

    // Pressing exactly on the object's position makes the grab offset zero, so the object ends up
    // at the pointer itself.
    w.in.PressAt(s.start.xy());
    ExpectAt(s.drag->pos, c.localSpace ? Vec3{-3, 0, 0} : s.start, "start saved in the drag's own space");
    // Straight up to (-2.5, 3.5), far from the stove at (4, 0), so that no contact can end the
    // drag before the release.
    w.in.DragTo(s.start.xy() + Vec2{0, 3});
    ExpectAt(s.item->transform().position(), s.start + Vec3{0, 3, 0}, "follows the finger");
    EXPECT_EQ(LayerOf(*s.item), c.dragLayerWhileHeld ? SortingLayer::Drag_Layer : SortingLayer::Default);
    EXPECT_EQ(ChildLayerOf(*s.item), LayerOf(*s.item)) << "children are carried on the same layer";
    EXPECT_EQ(animator->enabled(), !c.animatorOffWhileHeld);
    ExpectAt(s.hint->transform().position(), {4, c.hintAbove, 0}, "hint on the target while held");

    w.in.Release();
    // Compared with == and without stepping the world in between, so a return that glides back
    // over time would fail here.
    EXPECT_EQ(s.item->transform().position(), s.start) << "exactly back at the start";
    EXPECT_EQ(LayerOf(*s.item), SortingLayer::Default);
    EXPECT_EQ(ChildLayerOf(*s.item), SortingLayer::Default);
    EXPECT_TRUE(animator->enabled());
    ExpectAt(s.hint->transform().position(), s.start + Vec3{0, c.hintAbove, 0},
             "hint on the object after release");
    EXPECT_TRUE(s.drag->AllowToDrag) << "still offered";
    EXPECT_EQ(w.PlayedCount("click.wav"), 1);
    EXPECT_TRUE(w.calls.empty());
}

// The columns follow the fields of ReleaseCase. The spoon stays on its own layer, the pour leaves
// the animator running and lifts the hint by 1, and the tool and the plate save a local start.
INSTANTIATE_TEST_SUITE_P(EveryDrag, ReleaseAway,
                         ::testing::Values(ReleaseCase{Kind::Tool, true, true, 0, true},
                                           ReleaseCase{Kind::Spoon, false, true, 0, false},
                                           ReleaseCase{Kind::Item, true, true, 0, false},
                                           ReleaseCase{Kind::ShopItem, true, true, 0, false},
                                           ReleaseCase{Kind::Plate, true, true, 0, true},
                                           ReleaseCase{Kind::Pour, true, false, 1, false}),
                         [](const auto& p) { return std::string(NameOf(p.param.kind)); });

// --- contact while the finger is down ---

struct ContactCase {
    Kind kind;
    // The target's own position for the two items, and the configured end position for the plate
    // and the pour.
    Vec3 restsAt;  // where the placement leaves it
};

class ContactWhileHeld : public ::testing::TestWithParam<ContactCase> {};

TEST_P(ContactWhileHeld, EndsTheDragAtOnceAndTheReleaseDoesNothing) {
    const ContactCase& c = GetParam();
    SpineWorld w;
    w.AddSoundManager();
    // The shop item reports to the shop controller even with no flag set, so the controllers have
    // to be there when it lands.
    w.AddAllControllers();
    Scene s = Build(w, c.kind);

    w.in.PressAt(s.start.xy());
    w.in.DragTo({3.5f, 0.5f}, 10);  // onto the stove's box
    // Contacts are found on fixed steps, which not every frame has, so the object waits over the
    // stove before the permission is checked.
    w.in.Hold(2);
    EXPECT_FALSE(s.drag->AllowToDrag) << "the contact took the permission away";
    w.in.DragTo({-4, -4}, 10);
    // A loose bound, because the object may still be in flight. At the stove it would be about 8.9
    // from the finger, while an object that still followed would be at 0.
    EXPECT_GT(Vec3::Distance(s.item->transform().position(), Vec3{-4, -4, 0}), 3)
        << "no longer follows the finger";
    w.in.Release();
    // Outlasts the longest placement, the pour, which takes 5 seconds from contact to being put
    // away.
    w.tw.Step(8);
    EXPECT_NE(s.item->transform().position(), s.start) << "the release did not send it back";
    ExpectAt(s.item->transform().position(), c.restsAt, "placed");
}

// The tool and the spoon lose their permission from outside instead, which
// PermissionWithdrawnDuringPress covers.
INSTANTIATE_TEST_SUITE_P(PlacingDrags, ContactWhileHeld,
                         ::testing::Values(ContactCase{Kind::Item, {4, 0, 0}},
                                           ContactCase{Kind::ShopItem, {4, 0, 0}},
                                           ContactCase{Kind::Plate, {4, 1.5f, 0}},
                                           ContactCase{Kind::Pour, {6, -3, 0}}),
                         [](const auto& p) { return std::string(NameOf(p.param.kind)); });

TEST(DragProtocol, PressWithoutPermissionIsIgnoredEntirely) {
    SpineWorld w;
    w.AddSoundManager();
    Scene s = Build(w, Kind::Item);
    // Has to come after Build, which grants the permission as its last step.
    s.drag->AllowToDrag = false;
    w.in.PressAt(s.start.xy());
    w.in.DragTo({0, 3});
    EXPECT_EQ(s.item->transform().position(), s.start);
    EXPECT_EQ(LayerOf(*s.item), SortingLayer::Default);
    EXPECT_TRUE(s.item->GetComponent<Animator>()->enabled());
    w.in.Release();
    EXPECT_EQ(w.PlayedCount("click.wav"), 0);
    ExpectAt(s.hint->transform().position(), {8, 8, 0}, "hint untouched");
}

TEST(DragProtocol, TwoPressesWithoutMovingLeaveTheObjectWithTheHintOnIt) {
    SpineWorld w;
    w.AddSoundManager();
    Scene s = Build(w, Kind::Plate);
    // Taken off centre on purpose: an object that jumped to the finger would end at (-2.3, 0.4)
    // instead of (-2.5, 0.5). The second tap would also show a start saved wrongly after the
    // first.
    w.in.Tap(s.start.xy() + Vec2{0.2f, -0.1f});
    w.in.Tap(s.start.xy() + Vec2{0.2f, -0.1f});
    EXPECT_EQ(s.item->transform().position(), s.start);
    ExpectAt(s.hint->transform().position(), s.start, "hint on the object");
    EXPECT_EQ(w.PlayedCount("click.wav"), 2);
}

TEST(DragProtocol, GrabOffsetKeepsThePointWhereTheObjectWasTaken) {
    SpineWorld w;
    Scene s = Build(w, Kind::Item);
    w.in.PressAt(s.start.xy() + Vec2{0.3f, -0.2f});
    // The object at (-2.5, 0.5) minus the pointer at (-2.2, 0.3) gives (-0.3, 0.2). Adding that to
    // the pointer at (0, 3) gives the (-0.3, 3.2) expected below.
    ExpectAt(s.drag->OffSet, {-0.3f, 0.2f, 0}, "object minus pointer");
    w.in.DragTo({0, 3});
    ExpectAt(s.item->transform().position(), {-0.3f, 3.2f, 0}, "held by the same point");
    EXPECT_EQ(s.item->transform().position().z, 0);
}

// --- the tools ---

TEST(SpoonDrag, StaysInsideItsRectangleAndGoesBackToAStartOutsideIt) {
    SpineWorld w;
    SoundManager& sound = w.AddSoundManager();
    GameObject& spoon = w.Box("Spoon", {-4, 0});
    auto& d = spoon.AddComponent<SpoonDrag>();
    // The spoon starts at x = -4, to the left of this edge, so a release that clamped the start as
    // well would leave it at -2.
    d.MinX = -2;
    d.maxX = 2;
    d.MinY = -1;
    d.MaxY = 1;
    d.ToolSound = "stir_loop.wav";
    d.AllowToDrag = true;

    w.in.PressAt({-4, 0});
    EXPECT_TRUE(sound.loopSource->isPlaying());
    EXPECT_EQ(sound.loopSource->clip, "stir_loop.wav");
    // Each axis is clamped by itself: 5 becomes 2 in x and 1 in y.
    w.in.DragTo({5, 5});
    ExpectAt(spoon.transform().position(), {2, 1, 0}, "clamped to the top right");
    w.in.DragTo({-6, -3});
    ExpectAt(spoon.transform().position(), {-2, -1, 0}, "clamped to the bottom left");
    w.in.DragTo({0.5f, 0.25f});
    ExpectAt(spoon.transform().position(), {0.5f, 0.25f, 0}, "free inside");
    w.in.Release();
    EXPECT_EQ(spoon.transform().position(), (Vec3{-4, 0, 0}));
    EXPECT_FALSE(sound.loopSource->isPlaying());
    // The source belongs to the sound manager, not to the spoon, so the clip is cleared as well as
    // stopped.
    EXPECT_EQ(sound.loopSource->clip, "");
}

// A stirring contact takes a tool's permission away during the press: the spoon still goes quiet
// at the release, the tool keeps its sound and particle going.
struct WithdrawnCase {
    bool spoon;
    // Expected for the sound and the particle alike.
    bool silencedAtRelease;
};

class PermissionWithdrawnDuringPress : public ::testing::TestWithParam<WithdrawnCase> {};

TEST_P(PermissionWithdrawnDuringPress, Release) {
    SpineWorld w;
    SoundManager& sound = w.AddSoundManager();
    GameObject& tool = w.Box("Tool", {-4, 0});
    auto& particle = w.tw.Create("Drops", &tool).AddComponent<ParticleSystem>();
    // Kept from starting by itself, so that emission after the press can be put down to the press.
    particle.playOnAwake = false;
    DragComponent* drag = nullptr;
    // Stays null in the spoon's case, where the sound comes from the sound manager's loop source;
    // each read below therefore checks the case first.
    AudioSource* ownSound = nullptr;
    if (GetParam().spoon) {
        auto& d = tool.AddComponent<SpoonDrag>();
        d.MinX = d.MinY = -10;
        d.maxX = d.MaxY = 10;
        d.ToolSound = "stir_loop.wav";
        d.REqPArticle = &particle;
        drag = &d;
    } else {
        ownSound = &w.tw.Create("Hum", &tool).AddComponent<AudioSource>();
        ownSound->clip = "mash_loop.wav";
        ownSound->loop = true;
        auto& d = tool.AddComponent<ToolDrag>();
        d.ToolSound = ownSound;
        d.REqPArticle = &particle;
        drag = &d;
    }
    drag->AllowToDrag = true;
    w.in.PressAt({-4, 0});
    w.in.DragTo({-1, 0});
    const bool soundingBefore = GetParam().spoon ? sound.loopSource->isPlaying() : ownSound->isPlaying();
    // Must stop the test on failure: the checks after the release mean something only if sound and
    // particle were running before.
    ASSERT_TRUE(soundingBefore);
    ASSERT_TRUE(particle.isEmitting());

    drag->AllowToDrag = false;  // what the stirring contact does when the work is done
    w.in.DragTo({1, 0});
    w.in.Release();
    // Neither at the finger, (1, 0), nor back at the start, (-4, 0): the withdrawn permission
    // stops both the following and the return.
    ExpectAt(tool.transform().position(), {-1, 0, 0}, "stays where the permission went");
    const bool soundingAfter = GetParam().spoon ? sound.loopSource->isPlaying() : ownSound->isPlaying();
    EXPECT_EQ(soundingAfter, !GetParam().silencedAtRelease);
    EXPECT_EQ(particle.isEmitting(), !GetParam().silencedAtRelease);
}

INSTANTIATE_TEST_SUITE_P(Tools, PermissionWithdrawnDuringPress,
                         ::testing::Values(WithdrawnCase{true, true}, WithdrawnCase{false, false}),
                         [](const auto& p) { return std::string(p.param.spoon ? "SpoonDrag" : "ToolDrag"); });

TEST(ToolDrag, TurnsUprightWhileCarriedAndBackToItsRestAngle) {
    SpineWorld w;
    GameObject& table = w.tw.Create("Table");
    table.transform().SetPosition({1, 1, 0});
    GameObject& roller = w.Box("Roller", {-3, 0}, &table);
    roller.transform().SetLocalEulerAngles({0, 0, 30});
    auto& d = roller.AddComponent<ToolDrag>();
    // The same 30 degrees as the roller's starting rotation, so the tool should end as it began.
    d.asRequiredFloot = 30;
    d.AllowToDrag = true;

    w.in.PressAt({-2, 1});
    // Gives the turn time to finish before the angle is read.
    w.tw.Step(0.35);
    EXPECT_NEAR(roller.transform().eulerAngles().z, 0, 1e-3);
    ExpectAt(d.pos, {-3, 0, 0}, "local start");
    // World (0, 2) less the table's (1, 1) is local (-1, 1). The roller itself starts at world
    // (-2, 1), which is where the press goes.
    w.in.DragTo({0, 2});
    ExpectAt(roller.transform().localPosition(), {-1, 1, 0}, "moved in its parent's space");
    w.in.Release();
    w.tw.Step(0.35);
    EXPECT_NEAR(roller.transform().eulerAngles().z, 30, 1e-3);
    ExpectAt(roller.transform().localPosition(), {-3, 0, 0}, "back at its local start");
}

}  // namespace
}  // namespace ws
