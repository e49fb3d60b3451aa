// Pointer input and press routing: the per-frame state, which object a press reaches and for how
// long, and the drag-into-a-trigger scenario every drag component relies on.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/input/event_system.h"
#include "platform/engine/input/press_router.h"
#include "platform/engine/physics2d/box_collider2d.h"
#include "platform/engine/physics2d/contact_system.h"
#include "platform/engine/sort_key.h"
#include "tests/support/test_input.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

// A log shared by the probes of one test. Because they write to the same list, the order of events
// between different objects can be checked too.
struct Journal {
    std::vector<std::string> lines;
    // Counts exact matches of a whole line, so "knife:drag" does not count drags of other objects.
    int Count(const std::string& line) const {
        int n = 0;
        for (auto& l : lines) n += l == line;
        return n;
    }
};

// Notes "<object>:begin", ":drag" and ":end" (":cancel" for a cancelled end).
class PressProbe : public Component {
public:
    // The probe keeps a reference, so the journal has to outlive the world that owns the probe.
    explicit PressProbe(Journal& j) : journal(j) {}
    void OnPressBegin(const PointerEvent& e) override { Note("begin", e); }
    void OnPressDrag(const PointerEvent& e) override { Note("drag", e); }
    // A cancelled press arrives through the same callback as a release, and only the phase tells
    // them apart.
    void OnPressEnd(const PointerEvent& e) override {
        Note(e.phase == PointerPhase::Canceled ? "cancel" : "end", e);
    }
    void Note(const char* what, const PointerEvent& e) {
        journal.lines.push_back(gameObject().name() + ":" + what);
        // A copy of the newest event, so a test can look at its phase and position after the frame
        // has finished.
        last = e;
    }
    Journal& journal;
    PointerEvent last;
};

// A sprite's sort key, as the renderer will answer it.
class FakeSprite : public Component, public SortKeySource {
public:
    // The key is a layer followed by an order within that layer, as the cases below use it.
    explicit FakeSprite(SortKey k) : key(k) {}
    SortKey sortKey() const override { return key; }
    SortKey key;
};

// An interface control covering a rectangle of the screen.
class FakeUi : public UiHitTester {
public:
    FakeUi(GameObject& control, Rect screenRect) : element(&control), rect(screenRect) {}
    // The point and the rectangle are both in screen coordinates, so tests convert world points
    // with ScreenOf before building one.
    GameObject* HitTest(Vec2 p) override { return rect.Contains(p) ? element.get() : nullptr; }
    ObjectRef element;
    Rect rect;
};

// Declaration order matters here. Members are destroyed in reverse, so the input goes before the
// world it was built on, and the journal outlives the probes that refer to it.
struct Rig {
    Journal j;
    test::TestWorld tw;
    test::TestInput in{tw};

    // Makes an object that can be hit and that reports its presses to the shared journal. Objects
    // made later come later in the hierarchy, which decides ties between overlapping ones.
    GameObject& Pressable(const std::string& name, Vec2 at, Vec2 size = {1, 1},
                          GameObject* parent = nullptr) {
        GameObject& o = tw.Create(name, parent);
        o.transform().SetPosition(Vec3(at));
        o.AddComponent<BoxCollider2D>().size = size;
        o.AddComponent<PressProbe>(j);
        return o;
    }
};

// The press belongs to the object it began on until release, even while the pointer is over
// another one.
TEST(Press, BeginDragEndReachTheObjectWhereThePressBegan) {
    Rig r;
    GameObject& knife = r.Pressable("knife", {0, 0});
    r.Pressable("board", {3, 0});
    r.in.PressAt({0, 0});
    EXPECT_EQ(r.j.lines, (std::vector<std::string>{"knife:begin"}));
    r.in.DragTo({3, 0}, 5);  // off the knife and over the board
    r.in.Hold(3);            // a held pointer drags every frame, moved or not
    // Five frames of movement and three of holding give 5 + 3 = 8 drags.
    EXPECT_EQ(r.j.Count("knife:drag"), 8);
    EXPECT_NEAR(knife.GetComponent<PressProbe>()->last.WorldPoint().x, 3, 1e-4);
    // The newest event comes from the hold, so its phase is Stationary although it was delivered
    // as a drag.
    EXPECT_EQ(knife.GetComponent<PressProbe>()->last.phase, PointerPhase::Stationary);
    r.in.Release();
    // Extra frames after the release show that the end is delivered once and not repeated.
    r.in.Frames(2);
    EXPECT_EQ(r.j.lines.back(), "knife:end");
    EXPECT_EQ(r.j.Count("knife:end"), 1);
    EXPECT_EQ(r.j.Count("board:begin") + r.j.Count("board:drag") + r.j.Count("board:end"), 0);
}

TEST(Press, AnObjectHiddenWhileHeldLetsGoOfThePressForGood) {
    Rig r;
    GameObject& spoon = r.Pressable("spoon", {0, 0});
    r.in.PressAt({0, 0});
    // Hiding the object drops the press without an end or a cancel, so a component cannot count on
    // hearing OnPressEnd after OnPressBegin.
    spoon.SetActive(false);  // swapped for another while the finger is down
    r.in.DragTo({1, 0}, 3);
    spoon.SetActive(true);
    r.in.DragTo({2, 0}, 3);
    r.in.Release();
    // Shown again, it follows nothing and hears no end: the press went with it.
    EXPECT_EQ(r.j.lines, (std::vector<std::string>{"spoon:begin"}));
    r.in.PressAt({0, 0});  // a new press on it is its own
    EXPECT_EQ(r.j.lines.back(), "spoon:begin");
}

// Sort keys are compared first, layer before order, and equal keys fall back to the hierarchy,
// where the later object wins. Each case is built so that the rule it names decides the winner.
TEST(Press, TheObjectOnTopWins) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> build;  // objects under the point (0, 0)
        const char* winner;
    };
    const std::vector<Case> cases = {
        {"later in the hierarchy",
         [](Rig& r) {
             r.Pressable("first", {0, 0});
             // Shifted to cover x from -0.2 to 0.8, so both boxes contain the origin and the later
             // one wins.
             r.Pressable("second", {0.3f, 0});
         },
         "second"},
        {"child over its parent",
         [](Rig& r) {
             GameObject& pan = r.Pressable("pan", {0, 0}, {3, 3});
             r.Pressable("lid", {0, 0}, {1, 1}, &pan);
             // Comes after the lid in the hierarchy but lies well away from the origin, so being
             // last does not help it.
             r.Pressable("other", {-4, 0});
         },
         "lid"},
        {"sibling moved last",
         [](Rig& r) {
             GameObject& shelf = r.tw.Create("shelf");
             GameObject& jar = r.Pressable("jar", {0, 0}, {1, 1}, &shelf);
             r.Pressable("tin", {0, 0}, {1, 1}, &shelf);
             // Without this move the tin, created after the jar, would be on top.
             jar.transform().SetAsLastSibling();
         },
         "jar"},
        {"higher order in the layer",
         [](Rig& r) {
             // Created first, so the hierarchy alone would favour "back". Order 5 against 1 in the
             // same layer overrides that.
             r.Pressable("front", {0, 0}).AddComponent<FakeSprite>(SortKey{0, 5});
             r.Pressable("back", {0, 0}).AddComponent<FakeSprite>(SortKey{0, 1});
         },
         "front"},
        {"higher layer beats any order",
         [](Rig& r) {
             // Layer 2 against layer 0 settles it before the orders, 0 against 40, are looked at.
             r.Pressable("carried", {0, 0}).AddComponent<FakeSprite>(SortKey{2, 0});
             r.Pressable("plate", {0, 0}).AddComponent<FakeSprite>(SortKey{0, 40});
         },
         "carried"},
        {"no sprite sorts as the default layer",
         [](Rig& r) {
             // With no sprite it counts as layer 0, which beats layer -1 even though the backdrop
             // has order 9 and was created later.
             r.Pressable("plain", {0, 0});
             r.Pressable("backdrop", {0, 0}).AddComponent<FakeSprite>(SortKey{-1, 9});
         },
         "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        c.build(r);
        // The direct query and the real tap below have to agree on the winner.
        EXPECT_EQ(PressRouter::ObjectAt(r.tw.world(), {0, 0})->name(), c.winner);
        r.in.Tap({0, 0});
        // Comparing the whole journal also proves that the losing object heard nothing, and that a
        // tap gives a begin and an end with no drag between.
        EXPECT_EQ(r.j.lines, (std::vector<std::string>{std::string(c.winner) + ":begin",
                                                       std::string(c.winner) + ":end"}));
    }
}

// The bowl has a probe in each case, so a press that reached it by mistake would show up in the
// journal.
TEST(Press, NothingIsPressedWithoutATakingPartCollider) {
    struct Case {
        const char* name;
        std::function<void(Rig&, GameObject& o)> make;
    };
    const std::vector<Case> cases = {
        {"no collider", [](Rig&, GameObject&) {}},
        {"collider disabled", [](Rig&, GameObject& o) { o.AddComponent<BoxCollider2D>().SetEnabled(false); }},
        {"inside the bounds, outside the shape",
         [](Rig&, GameObject& o) {
             // A unit square turned by 45 degrees reaches about 0.707 from its centre along each
             // axis. Centred at (0.6, 0.6), its bounds start near -0.107 and include the origin,
             // but the origin is 0.6 + 0.6 = 1.2 away in summed distance, more than 0.707, and so
             // outside the shape.
             o.transform().SetLocalEulerAngles({0, 0, 45});
             o.AddComponent<BoxCollider2D>();
             o.transform().SetPosition({0.6f, 0.6f, 0});  // the diamond's bounds reach the origin
         }},
        {"collider on a child (the press is the child's)",
         [](Rig& r, GameObject& o) { r.tw.Create("handle", &o).AddComponent<BoxCollider2D>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        GameObject& o = r.tw.Create("bowl");
        o.AddComponent<PressProbe>(r.j);
        c.make(r, o);
        r.in.PressAt({0, 0});
        r.in.DragTo({1, 0}, 2);
        r.in.Release();
        EXPECT_TRUE(r.j.lines.empty());
    }
}

TEST(Press, APressOverTheInterfaceReachesNoWorldCollider) {
    Rig r;
    r.Pressable("stove", {0, 0});
    GameObject& button = r.tw.Create("button");
    const Vec2 at = r.in.ScreenOf({0, 0});
    // A square of 100 by 100 pixels centred on the stove's screen position, so the press point
    // lies under both.
    FakeUi ui(button, {at.x - 50, at.y - 50, 100, 100});
    EventSystem::Of(r.tw.world()).AddHitTester(ui);

    r.in.PressAt({0, 0});
    EXPECT_TRUE(EventSystem::Of(r.tw.world()).IsPointerOverUi());
    r.in.DragTo({0.2f, 0}, 2);
    r.in.Release();
    EXPECT_TRUE(r.j.lines.empty());

    // A press that began on the world keeps going when it slides under the interface.
    EventSystem::Of(r.tw.world()).RemoveHitTester(ui);
    r.in.PressAt({0, 0});
    EventSystem::Of(r.tw.world()).AddHitTester(ui);
    r.in.Hold(1);
    r.in.Release();
    EXPECT_EQ(r.j.lines, (std::vector<std::string>{"stove:begin", "stove:drag", "stove:end"}));
    // The tester is declared after the rig and is destroyed before it, so it is unregistered while
    // it still exists.
    EventSystem::Of(r.tw.world()).RemoveHitTester(ui);
}

// On a letterboxed screen the bars are no part of the scene: a stove parked below the view is not
// pressed by a tap in the bar where it would be, and the tap counts as off the game.
TEST(Press, ATapInALetterboxBarReachesNothingParkedThere) {
    Rig r;
    // The screen is set before any world point is converted, because ScreenOf depends on it.
    Camera::SetScreen(r.tw.world(), {720, 1280});
    r.Pressable("parked stove", {0, -12});
    const Vec2 at = r.in.ScreenOf({0, -12});
    // Screen y grows upwards, so a small value is near the bottom. The check makes sure the tap
    // really lands in the bar, without which the test would prove nothing.
    ASSERT_LT(at.y, 370) << "in the bottom bar";
    r.in.Tap({0, -12});
    EXPECT_TRUE(r.j.lines.empty());
    // The same screen with an object inside the view does respond, so the silence above comes from
    // the bar and not from broken input.
    r.Pressable("pan", {0, 0});
    r.in.Tap({0, 0});
    EXPECT_EQ(r.j.lines, (std::vector<std::string>{"pan:begin", "pan:end"}));
}

TEST(Press, AControlThatHidesInAnswerToThePressStillKeepsItFromTheWorld) {
    // The interface answers presses before the router does; over-interface is decided from the
    // frame's input, before any of that runs.
    struct HidingUi : System {
        EventSystem* events = nullptr;
        UiHitTester* control = nullptr;
        void RoutePointer(World& w) override {
            // Removes the control in the very frame of the press, during routing and before the
            // router has run.
            if (InputState::Of(w).primaryWentDown()) events->RemoveHitTester(*control);
        }
    };
    Journal j;
    test::TestWorld tw;
    GameObject& button = tw.Create("button");
    // Large enough to cover the whole screen, so the tap is over the control wherever the pot
    // appears.
    FakeUi ui(button, {0, 0, 1e6f, 1e6f});
    // Added before the test input is created, so that this system handles the pointer ahead of the
    // router.
    auto& hiding = tw->AddSystem(std::make_unique<HidingUi>());
    hiding.events = &EventSystem::Of(tw.world());
    hiding.control = &ui;
    hiding.events->AddHitTester(ui);
    test::TestInput in(tw);  // the router comes after the interface
    GameObject& pot = tw.Create("pot");
    pot.AddComponent<BoxCollider2D>();
    pot.AddComponent<PressProbe>(j);

    in.Tap({0, 0});
    // The press stays blocked although the control had already gone when the router handled it.
    EXPECT_TRUE(j.lines.empty());
    in.Tap({0, 0});  // the control is gone now
    EXPECT_EQ(j.Count("pot:begin"), 1);
}

TEST(Press, InterfaceQueriesPerFingerAndSelection) {
    Rig r;
    GameObject& panel = r.tw.Create("panel");
    const Vec2 left = r.in.ScreenOf({-5, 0});
    // A small rectangle around the first finger's position only, so the two fingers give different
    // answers in the same frame.
    FakeUi ui(panel, {left.x - 10, left.y - 10, 20, 20});
    EventSystem& events = EventSystem::Of(r.tw.world());
    events.AddHitTester(ui);
    r.Pressable("wok", {3, 0});

    r.in.Touch(0, PointerPhase::Began, Vec2{-5, 0});
    r.in.Touch(1, PointerPhase::Began, Vec2{3, 0});
    r.in.Frames(1);
    EXPECT_TRUE(events.IsPointerOverUi(0));
    EXPECT_FALSE(events.IsPointerOverUi(1));
    EXPECT_TRUE(events.IsAnyPointerOverUi());
    EXPECT_EQ(r.j.lines, (std::vector<std::string>{"wok:begin"}));

    EXPECT_FALSE(events.HasSelection());
    events.SetSelected(&panel);
    EXPECT_TRUE(events.HasSelection());
    panel.SetActive(false);  // an inactive element is not selected, nor hit
    // The selection is gone at once, with no frame in between, while the pointer query below is
    // read after another frame.
    EXPECT_FALSE(events.HasSelection());
    r.in.Frames(1);
    // Neither finger has been lifted, so the answer changes only because the panel is inactive.
    EXPECT_FALSE(events.IsAnyPointerOverUi());
    events.RemoveHitTester(ui);
}

TEST(Press, ACancelledPressEndsLikeARelease) {
    struct Case {
        const char* name;
        // A cancel must have run its frame by the time it returns, because primaryWentUp is read
        // straight after it and holds for that frame.
        std::function<void(test::TestInput&)> cancel;
    };
    const std::vector<Case> cases = {
        {"focus lost", [](test::TestInput& in) { in.LoseFocus(); }},
        {"touch cancelled",
         [](test::TestInput& in) {
             // Queues the event. It takes effect in the frame run on the next line.
             in.Touch(0, PointerPhase::Canceled);
             in.Frames(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.Pressable("spoon", {0, 0});
        r.in.Touch(0, PointerPhase::Began, Vec2{0, 0});
        r.in.Frames(1);
        r.in.Touch(0, PointerPhase::Moved, Vec2{1, 0});
        r.in.Frames(1);
        c.cancel(r.in);
        // Code that polls the state sees a cancel as the pointer going up, while a component can
        // still tell it from a release by the phase.
        EXPECT_TRUE(r.in.state().primaryWentUp());
        // More frames show that no further drag or second end follows the cancel.
        r.in.Frames(3);
        EXPECT_EQ(r.j.lines, (std::vector<std::string>{"spoon:begin", "spoon:drag", "spoon:cancel"}));
    }
}

// Presses are tracked per finger, so ending one leaves the other running.
TEST(Press, EachFingerPressesItsOwnObject) {
    Rig r;
    r.Pressable("left", {-3, 0});
    r.Pressable("right", {3, 0});
    r.in.Touch(0, PointerPhase::Began, Vec2{-3, 0});
    r.in.Touch(1, PointerPhase::Began, Vec2{3, 0});
    r.in.Frames(1);
    r.in.Touch(0, PointerPhase::Moved, Vec2{0, 0});
    r.in.Touch(1, PointerPhase::Moved, Vec2{0, 1});
    r.in.Frames(1);
    r.in.Touch(0, PointerPhase::Ended);
    // The first frame delivers the left end and a right drag, the second another right drag. The
    // right finger is not moving but is still held.
    r.in.Frames(2);
    r.in.Touch(1, PointerPhase::Ended);
    r.in.Frames(1);
    EXPECT_EQ(r.j.lines, (std::vector<std::string>{"left:begin", "right:begin", "left:drag", "right:drag",
                                                   "left:end", "right:drag", "right:drag", "right:end"}));
}

TEST(InputState, PrimaryPointerDownHeldUpFrameByFrame) {
    Rig r;
    // A reference to the live state, so the same name shows new values after each frame.
    const InputState& s = r.in.state();
    struct Expect {
        bool down, held, up;
        PointerPhase phase;
    };
    auto check = [&](Expect e) {
        EXPECT_EQ(s.primaryWentDown(), e.down);
        EXPECT_EQ(s.primaryHeld(), e.held);
        EXPECT_EQ(s.primaryWentUp(), e.up);
        // Guards the index below. A failure here leaves only this lambda, and the test itself goes
        // on.
        ASSERT_EQ(s.pointers().size(), 1u);
        EXPECT_EQ(s.pointers()[0].phase, e.phase);
    };
    r.in.PressAt({1, 2});
    // On the first frame the pointer is both down and held. On the release frame it is up and no
    // longer held.
    check({true, true, false, PointerPhase::Began});
    EXPECT_NEAR(s.primaryWorldPoint().x, 1, 1e-4);
    // The argument is a distance in front of the camera, so z is the camera's z plus 3.
    EXPECT_NEAR(s.primaryWorldPoint(3).z, Camera::MainView(r.tw.world()).position.z + 3, 1e-5);
    r.in.Hold(1);
    check({false, true, false, PointerPhase::Stationary});
    r.in.DragTo({2, 2}, 1);
    check({false, true, false, PointerPhase::Moved});
    EXPECT_GT(s.pointers()[0].deltaPosition.x, 0);
    r.in.Release();
    // An ended pointer stays in the list for the frame that reports it and is gone in the next.
    check({false, false, true, PointerPhase::Ended});
    r.in.Frames(1);
    EXPECT_TRUE(s.pointers().empty());
    EXPECT_FALSE(s.primaryHeld() || s.primaryWentUp());
    EXPECT_EQ(s.primaryPosition(), r.in.ScreenOf({2, 2}));  // where it was last seen
}

// Events that arrive together are spread over frames, so code that polls once per frame misses
// neither the press nor the release.
TEST(InputState, ATapWithinOneFrameReadsAsDownThenUpOnTheNextFrame) {
    Rig r;
    std::vector<RawInput::Kind> taken;
    // Records each raw event, to show that spreading them out neither loses nor repeats one.
    r.in.source().SetObserver([&](const RawInput& e) { taken.push_back(e.kind); });
    const Vec2 p = r.in.ScreenOf({0, 0});
    using K = RawInput::Kind;
    for (K k : {K::Down, K::Up, K::Down, K::Up, K::BackDown, K::BackUp, K::BackDown, K::BackUp})
        r.in.source().Push(k == K::BackDown || k == K::BackUp ? RawInput::Of(k) : RawInput::Mouse(k, p));
    const InputState& s = r.in.state();
    std::vector<std::string> frames;
    for (int i = 0; i < 5; ++i) {
        r.in.Frames(1);
        frames.push_back(std::string(s.primaryWentDown() ? "down " : "") + (s.primaryWentUp() ? "up " : "") +
                         (s.backKeyReleased() ? "back" : ""));
    }
    // The two clicks take four frames: down, up, down, up. The first back release shares frame 4
    // with the last mouse up, and the second waits for frame 5 so the two do not merge into one.
    EXPECT_EQ(frames, (std::vector<std::string>{"down ", "up ", "down ", "up back", "back"}));
    EXPECT_EQ(taken.size(), 8u);
}

TEST(InputState, TheEarliestFingerIsThePrimary) {
    Rig r;
    const InputState& s = r.in.state();
    // The finger with the higher id goes down first, so that order of arrival and not the id
    // decides which is primary.
    r.in.Touch(3, PointerPhase::Began, Vec2{-2, 0});
    r.in.Frames(1);
    r.in.Touch(1, PointerPhase::Began, Vec2{2, 0});
    r.in.Frames(1);
    EXPECT_FALSE(s.primaryWentDown());  // finger 1 is not the primary
    EXPECT_EQ(s.primaryPosition(), r.in.ScreenOf({-2, 0}));
    ASSERT_NE(s.Find(1), nullptr);
    EXPECT_EQ(s.Find(1)->phase, PointerPhase::Began);
    r.in.Touch(3, PointerPhase::Ended);
    r.in.Frames(1);
    // The lifted finger is still the primary on its last frame. The other takes over on the next
    // one, held and at its own position.
    EXPECT_TRUE(s.primaryWentUp());
    r.in.Frames(1);
    EXPECT_TRUE(s.primaryHeld());
    EXPECT_EQ(s.primaryPosition(), r.in.ScreenOf({2, 0}));
}

TEST(InputState, BackKeyIsReleasedOnTheFrameItComesUp) {
    Rig r;
    const InputState& s = r.in.state();
    r.in.source().Push(RawInput::Of(RawInput::Kind::BackDown));
    r.in.Frames(1);
    EXPECT_TRUE(s.backKeyHeld());
    EXPECT_FALSE(s.backKeyReleased());
    r.in.source().Push(RawInput::Of(RawInput::Kind::BackUp));
    r.in.Frames(1);
    EXPECT_TRUE(s.backKeyReleased());
    r.in.Frames(1);
    EXPECT_FALSE(s.backKeyReleased() || s.backKeyHeld());
    // The helper leaves the state on the release frame, so no extra frame is run before the check.
    r.in.BackKey();
    EXPECT_TRUE(s.backKeyReleased());
}

// The drag protocol's base case: a box carried by the pointer into a trigger zone.
TEST(Scenario, ADraggedBoxGetsOneEnterStaysWhileHeldAndAnExitOnReleaseAway) {
    struct Follow : Component {  // follows the pointer while pressed, returns on release
        Vec3 start, grab;
        void OnPressBegin(const PointerEvent& e) override {
            start = transform().position();
            // The offset from pointer to box at the grab. Adding it back on each drag keeps the
            // box from jumping to the pointer.
            grab = start - e.WorldPoint();
        }
        void OnPressDrag(const PointerEvent& e) override {
            const Vec3 p = e.WorldPoint() + grab;
            transform().SetPosition({p.x, p.y, 0});
        }
        void OnPressEnd(const PointerEvent&) override { transform().SetPosition(start); }
    };
    // Sits on the box and not on the zone, so it shows that the trigger callbacks reach the object
    // that enters.
    struct Count : Component {
        int enters = 0, stays = 0, exits = 0;
        void OnTriggerEnter(Collider2D&) override { ++enters; }
        void OnTriggerStay(Collider2D&) override { ++stays; }
        void OnTriggerExit(Collider2D&) override { ++exits; }
    };
    test::TestWorld tw;
    test::TestInput in(tw);
    GameObject& zone = tw.Create("zone");
    zone.transform().SetPosition({4, 0, 0});
    auto& zoneBox = zone.AddComponent<BoxCollider2D>();
    zoneBox.size = {2, 2};
    zoneBox.isTrigger = true;
    GameObject& box = tw.Create("box");
    box.transform().SetPosition({-4, 0, 0});
    box.AddComponent<BoxCollider2D>();
    box.AddComponent<Follow>();
    auto& seen = box.AddComponent<Count>();

    // Inside the box but off its centre, so the grab offset is (0.2, -0.1) and not zero.
    in.PressAt({-4.2f, 0.1f});
    in.DragTo({4.2f, 0.1f}, 20);
    in.Hold(2);
    EXPECT_EQ(seen.enters, 1);
    // The pointer ends at 4.2 and the offset adds 0.2, which gives 4.4. The box then spans 3.9 to
    // 4.9, inside the zone's 3 to 5.
    EXPECT_NEAR(box.transform().position().x, 4.4f, 1e-3);  // keeps its grab offset

    const int stays = seen.stays;
    const double from = tw->time().fixedTime;
    in.Hold(60);
    // Rounded because the difference of two accumulated times may fall just short of a whole
    // number, and a plain cast would then lose a step.
    const int steps =
        static_cast<int>(std::lround((tw->time().fixedTime - from) / tw->time().fixedDeltaTime));
    EXPECT_EQ(steps, 50);
    // Stays come once per fixed physics step and not once per frame: 60 frames here contain 50
    // steps.
    EXPECT_EQ(seen.stays - stays, steps);

    in.Release();
    EXPECT_NEAR(box.transform().position().x, -4, 1e-5);
    // The release has moved the box home outside a physics step, so a few frames are run to let
    // the contact system notice that it has left.
    in.Hold(10);
    EXPECT_EQ(seen.enters, 1);
    EXPECT_EQ(seen.exits, 1);
    // No pair is left touching, so the exit also cleared the contact and not just the count.
    EXPECT_EQ(ContactSystem::Install(tw.world()).touchingCount(), 0u);
}

}  // namespace
}  // namespace ws
