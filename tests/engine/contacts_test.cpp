// Trigger contacts: when pairs enter, stay and exit, what the handlers may do meanwhile, and the
// shapes behind them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine_types.h"
#include "platform/engine/physics2d/box_collider2d.h"
#include "platform/engine/physics2d/circle_collider2d.h"
#include "platform/engine/physics2d/contact_system.h"
#include "platform/engine/physics2d/polygon_collider2d.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

// Every trigger hook, as "<object>:<hook>:<other object>".
struct Journal {
    // Lines stand in the order the hooks ran, so comparing the whole vector checks the order of
    // events as well as their number.
    std::vector<std::string> lines;
    int Count(const std::string& line) const {
        int n = 0;
        for (auto& l : lines) n += l == line;
        return n;
    }
    // Searching backwards from position 0 can match just at the start, which makes this a prefix
    // test. The colon keeps "box" from also counting the lines of "box1".
    int CountOf(const std::string& object) const {  // every hook an object heard
        int n = 0;
        for (auto& l : lines) n += l.rfind(object + ":", 0) == 0;
        return n;
    }
};

class Probe : public Component {
public:
    // Holds a reference, so the journal must live longer than the component.
    explicit Probe(Journal& j) : journal(j) {}
    void OnTriggerEnter(Collider2D& o) override { Note("enter", o); }
    void OnTriggerStay(Collider2D& o) override { Note("stay", o); }
    void OnTriggerExit(Collider2D& o) override { Note("exit", o); }
    // The line is written before onEnter runs, so an enter stays on record even when the callback
    // destroys or disables one of the two sides. Tests that set no callback leave onEnter empty,
    // and it is skipped.
    void Note(const char* hook, Collider2D& o) {
        journal.lines.push_back(gameObject().name() + ":" + hook + ":" + o.gameObject().name());
        if (onEnter && std::string(hook) == "enter") onEnter(o);
    }
    Journal& journal;
    std::function<void(Collider2D&)> onEnter;
};

// Destroys its object, or the object's collider, in its first every-frame call.
struct DestroyOnUpdate : Component {
    // True destroys the whole object. False destroys just the collider, so the object's Probe
    // keeps running and can still hear the exit.
    bool whole = true;
    void Update() override {
        if (whole)
            world().Destroy(gameObject());
        else if (auto* c = gameObject().GetComponent<Collider2D>())
            world().Destroy(*c);
    }
};

// A world with contacts and a journal that outlives it.
struct Rig {
    // The order of these members matters. They are destroyed in reverse, so probes inside tw can
    // still reach j while the world goes down, and contacts can be installed because tw is already
    // built.
    Journal j;
    test::TestWorld tw;
    ContactSystem& contacts = ContactSystem::Install(tw.world());

    // Makes an object with a box collider and a Probe writing to the shared journal. Call order is
    // creation order, which decides who hears an event first, so tests that compare whole journals
    // depend on the order of their Box calls.
    GameObject& Box(const std::string& name, Vec2 at, Vec2 size = {1, 1}, bool trigger = false,
                    GameObject* parent = nullptr) {
        GameObject& o = tw.Create(name, parent);
        o.transform().SetPosition(Vec3(at));
        auto& box = o.AddComponent<BoxCollider2D>();
        box.size = size;
        box.isTrigger = trigger;
        o.AddComponent<Probe>(j);
        return o;
    }
    // Runs frames until `n` more fixed steps have run.
    void Steps(int n) {
        // The small amount taken off keeps rounding in the summed fixedTime from costing an extra
        // frame. The count is exact as long as a frame is no longer than a fixed step; with a
        // shorter step, one frame could run several and overshoot n.
        const double until = tw->time().fixedTime + n * tw->time().fixedDeltaTime - 1e-9;
        while (tw->time().fixedTime < until) tw.Frames(1);
    }
};

// Finds a collider of any shape through the base class. The result is dereferenced unchecked, so
// the object must still have one.
Collider2D& ColliderOf(GameObject& o) { return *o.GetComponent<Collider2D>(); }

TEST(Contacts, EnterOnceThenStayEveryStepThenExitWhenApart) {
    Rig r;
    r.Box("zone", {0, 0}, {2, 2}, true);
    GameObject& box = r.Box("box", {5, 0});
    r.Steps(3);
    EXPECT_TRUE(r.j.lines.empty());

    // The zone reaches from -1 to 1 and the box now from 0 to 1, so they overlap without sharing a
    // centre.
    box.transform().SetPosition({0.5f, 0, 0});
    r.Steps(1);
    EXPECT_EQ(r.j.lines, (std::vector<std::string>{"zone:enter:box", "box:enter:zone"}));
    r.Steps(10);
    EXPECT_EQ(r.j.Count("zone:enter:box"), 1);
    // Ten steps give ten stays and the step of the enter adds none: in a given step a pair hears
    // either enter or stay, not both.
    EXPECT_EQ(r.j.Count("zone:stay:box"), 10);
    EXPECT_EQ(r.j.Count("box:stay:zone"), 10);

    box.transform().SetPosition({3, 0, 0});
    r.Steps(1);
    EXPECT_EQ(r.j.Count("zone:exit:box"), 1);
    EXPECT_EQ(r.j.Count("box:exit:zone"), 1);
    const size_t heard = r.j.lines.size();
    r.Steps(5);
    // The exit closes the pair; later steps add nothing while the two remain apart.
    EXPECT_EQ(r.j.lines.size(), heard);
}

TEST(Contacts, StaysPerGameSecondFollowTheFixedStepRate) {
    struct Case {
        double fixedDeltaTime;
        int staysPerSecond;
    };
    for (Case c : {Case{0.02, 50}, Case{0.01, 100}, Case{0.04, 25}}) {
        SCOPED_TRACE(c.fixedDeltaTime);
        Rig r;
        r.tw->time().fixedDeltaTime = c.fixedDeltaTime;
        r.Box("zone", {0, 0}, {2, 2}, true);
        r.Box("spoon", {0, 0});
        // Lets the enter go by first. Counted from the start, the first step would bring an enter
        // in place of a stay and the total would be one short.
        r.tw.Step(0.5);
        const int before = r.j.Count("zone:stay:spoon");
        // At a step of 0.01 the 60 frames must fit in 100 steps, so some frames run two; at 0.04
        // there are 25, so many frames run none. The stays follow the steps and not the frames.
        r.tw.Step(1.0);  // one game second of 60 frames
        EXPECT_EQ(r.j.Count("zone:stay:spoon") - before, c.staysPerSecond);
        EXPECT_EQ(r.j.Count("zone:enter:spoon"), 1);
    }
}

// Ways for a pair to come into contact without either moving onto the other from outside.
TEST(Contacts, EnterWhenAPairStartsToOverlapInAnyWay) {
    struct Case {
        const char* name;
        // off puts the pair out of contact before the first step, and on brings it into contact.
        // The box is a child of the holder at local x 0.5, so cases can act on it through its
        // parent.
        std::function<void(GameObject&, GameObject&, GameObject&)> off, on;  // (zone, box, holder)
    };
    const std::vector<Case> cases = {
        {"collider enabled", [](GameObject&, GameObject& b, GameObject&) { ColliderOf(b).SetEnabled(false); },
         [](GameObject&, GameObject& b, GameObject&) { ColliderOf(b).SetEnabled(true); }},
        {"object activated", [](GameObject&, GameObject& b, GameObject&) { b.SetActive(false); },
         [](GameObject&, GameObject& b, GameObject&) { b.SetActive(true); }},
        {"parent activated", [](GameObject&, GameObject&, GameObject& h) { h.SetActive(false); },
         [](GameObject&, GameObject&, GameObject& h) { h.SetActive(true); }},
        {"collider added", [](GameObject&, GameObject& b, GameObject&) { b.world().Destroy(ColliderOf(b)); },
         [](GameObject&, GameObject& b, GameObject&) { b.AddComponent<BoxCollider2D>(); }},
        {"moved into overlap",
         [](GameObject&, GameObject& b, GameObject&) {
             b.transform().SetPosition({5, 0, 0});
         },
         [](GameObject&, GameObject& b, GameObject&) {
             b.transform().SetPosition({0.5f, 0, 0});
         }},
        {"parent moved",
         [](GameObject&, GameObject&, GameObject& h) {
             // The box keeps its local 0.5 and so stands at 6.5, well clear of the zone, without
             // its own transform being touched.
             h.transform().SetPosition({6, 0, 0});
         },
         [](GameObject&, GameObject&, GameObject& h) {
             h.transform().SetPosition({0, 0, 0});
         }},
        {"re-parented into overlap",
         [](GameObject&, GameObject&, GameObject& h) {
             // The box starts at 6.5 under the holder. Re-parenting with false keeps the local
             // position, so under the zone at the origin it jumps to 0.5.
             h.transform().SetPosition({6, 0, 0});
         },
         [](GameObject& z, GameObject& b, GameObject&) { b.transform().SetParent(&z.transform(), false); }},
        {"grown into overlap",
         [](GameObject&, GameObject& b, GameObject&) {
             // At x 2 with a width of 0.5 the box starts at 1.75, beyond the zone's edge at 1.
             // Widened to 3 it starts at 0.5, so the resize alone makes the contact.
             b.transform().SetPosition({2, 0, 0});
             b.GetComponent<BoxCollider2D>()->size = {0.5f, 0.5f};
         },
         [](GameObject&, GameObject& b, GameObject&) {
             b.GetComponent<BoxCollider2D>()->size = {3, 1};
         }},
        {"scaled into overlap",
         [](GameObject&, GameObject& b, GameObject&) {
             // Scaled to 0.2 the box covers 1.4 to 1.6 and misses the zone's edge at 1; scaled to
             // 2 it covers 0.5 to 2.5.
             b.transform().SetPosition({1.5f, 0, 0});
             b.transform().SetLocalScale({0.2f, 0.2f, 1});
         },
         [](GameObject&, GameObject& b, GameObject&) {
             b.transform().SetLocalScale({2, 2, 1});
         }},
        {"became a trigger", [](GameObject& z, GameObject&, GameObject&) { ColliderOf(z).isTrigger = false; },
         [](GameObject& z, GameObject&, GameObject&) { ColliderOf(z).isTrigger = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        GameObject& zone = r.Box("zone", {0, 0}, {2, 2}, true);
        GameObject& holder = r.tw.Create("holder");
        GameObject& box = r.Box("box", {0.5f, 0}, {1, 1}, false, &holder);
        // Must come before any step: Box creates the pair already overlapping, and a step here
        // would deliver the enter too early.
        c.off(zone, box, holder);
        r.Steps(2);
        EXPECT_EQ(r.j.CountOf("zone"), 0);

        c.on(zone, box, holder);
        r.Steps(1);
        EXPECT_EQ(r.j.Count("zone:enter:box"), 1);
        EXPECT_EQ(r.j.Count("box:enter:zone"), 1);
        r.Steps(5);  // no second enter while the pair still overlaps
        EXPECT_EQ(r.j.Count("zone:enter:box"), 1);
        EXPECT_EQ(r.j.Count("zone:stay:box"), 5);
        EXPECT_EQ(r.j.Count("zone:exit:box"), 0);
    }
}

TEST(Contacts, ExitWhenAPairStopsInAnyWay) {
    struct Case {
        const char* name;
        // Ends the contact of a pair that has already met; the holder is the box's parent, as in
        // the test above.
        std::function<void(GameObject& zone, GameObject& box, GameObject& holder)> leave;
        // The zone is expected to hear the exit in every case. The box hears it while its object
        // is alive and active: losing just the collider leaves its Probe running, but a
        // deactivated or destroyed object hears nothing.
        bool boxSideHearsIt;  // the box's own components, when they are still running
    };
    const std::vector<Case> cases = {
        {"collider disabled",
         [](GameObject&, GameObject& b, GameObject&) { ColliderOf(b).SetEnabled(false); }, true},
        {"object deactivated", [](GameObject&, GameObject& b, GameObject&) { b.SetActive(false); }, false},
        {"parent deactivated", [](GameObject&, GameObject&, GameObject& h) { h.SetActive(false); }, false},
        {"object destroyed", [](GameObject&, GameObject& b, GameObject&) { b.world().Destroy(b); }, false},
        {"parent destroyed", [](GameObject&, GameObject&, GameObject& h) { h.world().Destroy(h); }, false},
        {"collider destroyed",
         [](GameObject&, GameObject& b, GameObject&) { b.world().Destroy(ColliderOf(b)); }, true},
        // Destroyed after the frame's fixed steps ran: gone before any step sees it switched off.
        {"object destroyed by an every-frame call",
         [](GameObject&, GameObject& b, GameObject&) { b.AddComponent<DestroyOnUpdate>().whole = true; },
         false},
        {"collider destroyed by an every-frame call",
         [](GameObject&, GameObject& b, GameObject&) { b.AddComponent<DestroyOnUpdate>().whole = false; },
         true},
        {"moved apart",
         [](GameObject&, GameObject& b, GameObject&) {
             b.transform().SetPosition({4, 0, 0});
         },
         true},
        {"re-parented away",
         [](GameObject&, GameObject& b, GameObject&) {
             // The shelf stands at 9 and the box keeps its local 0.5, so it ends up at 9.5.
             GameObject& shelf = b.world().CreateObject("shelf");
             shelf.transform().SetPosition({9, 0, 0});
             b.transform().SetParent(&shelf.transform(), false);
         },
         true},
        {"shrunk apart",
         [](GameObject&, GameObject& b, GameObject&) {
             // With a width of 0.2 the box covers 1.3 to 1.5, just past the zone's edge at 1.
             b.transform().SetPosition({1.4f, 0, 0});
             b.GetComponent<BoxCollider2D>()->size = {0.2f, 0.2f};
         },
         true},
        {"no longer a trigger",
         [](GameObject& z, GameObject&, GameObject&) { ColliderOf(z).isTrigger = false; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        GameObject& zone = r.Box("zone", {0, 0}, {2, 2}, true);
        GameObject& holder = r.tw.Create("holder");
        GameObject& box = r.Box("box", {0.5f, 0}, {1, 1}, false, &holder);
        r.Steps(2);
        ASSERT_EQ(r.j.Count("zone:enter:box"), 1);

        c.leave(zone, box, holder);
        // One step must be enough in every case. In the every-frame cases the destroy can come
        // after that step, so the exit has to be delivered when the collider goes and cannot wait
        // for a later step to notice.
        r.Steps(1);
        EXPECT_EQ(r.j.Count("zone:exit:box"), 1);
        EXPECT_EQ(r.j.Count("box:exit:zone"), c.boxSideHearsIt ? 1 : 0);
        const size_t heard = r.j.lines.size();
        r.Steps(5);
        EXPECT_EQ(r.j.lines.size(), heard) << "nothing more from a pair that ended";
    }
}

TEST(Contacts, AnEnterDroppedBecauseAHandlerSwitchedTheColliderOffHasNoExit) {
    // A dip counts once: the spoon switches its collider off on the first enter, while it
    // overlaps two zones in the same step.
    Rig r;
    // The bowl covers -2.1 to -0.1 and the pan 0.1 to 2.1, so these two triggers do not touch each
    // other, while the spoon, from -0.5 to 0.5, meets both in the first step.
    r.Box("bowl", {-1.1f, 0}, {2, 2}, true);
    r.Box("pan", {1.1f, 0}, {2, 2}, true);
    GameObject& spoon = r.Box("spoon", {0, 0});
    // The bowl's pair is older and goes first. Its zone side is told, then the spoon's own enter
    // switches the collider off, and the pan's enter, still waiting in the same step, is dropped.
    spoon.GetComponent<Probe>()->onEnter = [&](Collider2D&) { ColliderOf(spoon).SetEnabled(false); };
    r.Steps(3);
    EXPECT_EQ(r.j.lines, (std::vector<std::string>{"bowl:enter:spoon", "spoon:enter:bowl", "bowl:exit:spoon",
                                                   "spoon:exit:bowl"}));
    // An exit is owed just to those who heard an enter, so the pan hears nothing at all.
    EXPECT_EQ(r.j.CountOf("pan"), 0);
}

TEST(Contacts, ADestroyedSideHearsNothingMoreAndTheSurvivorGetsTheExit) {
    Rig r;
    GameObject& zone = r.Box("zone", {0, 0}, {2, 2}, true);
    r.Box("box", {0.5f, 0});
    // The handler destroys the object while its contact event is still being delivered, so
    // delivery has to check each side again before calling it.
    zone.GetComponent<Probe>()->onEnter = [&](Collider2D& other) {
        other.world().Destroy(other.gameObject());
    };
    r.Steps(1);
    // The zone hears first (it is older); the box's half of the same event is not delivered.
    // The box is gone at the end of that frame, and the zone hears the exit then.
    EXPECT_EQ(r.j.lines, (std::vector<std::string>{"zone:enter:box", "zone:exit:box"}));
    r.Steps(3);
    EXPECT_EQ(r.j.lines.size(), 2u);
}

TEST(Contacts, DestroyingCollidersOneByOneLeavesEveryOtherPairAsItWas) {
    // Two zones over a row of boxes: each destroy drops that collider's pairs and only those.
    Rig r;
    GameObject& wide = r.Box("wide", {0, 0}, {8, 2}, true);
    GameObject& narrow = r.Box("narrow", {0, 0}, {2, 2}, true);
    std::vector<GameObject*> boxes;
    // Centres run -3, -1.8, -0.6, 0.6, 1.8, 3, each box reaching 0.25 to either side. The wide
    // zone ends at 4 and holds all six; the narrow one ends at 1 and holds box2 and box3.
    for (int i = 0; i < 6; ++i) boxes.push_back(&r.Box("box" + std::to_string(i), {-3.0f + 1.2f * i, 0}, {0.5f, 0.5f}));
    r.Steps(1);
    auto touching = [&](GameObject& zone) {
        std::string out;
        for (GameObject* b : boxes)
            if (b && r.contacts.IsTouching(ColliderOf(zone), ColliderOf(*b))) out += b->name() + " ";
        return out;
    };
    EXPECT_EQ(touching(wide), "box0 box1 box2 box3 box4 box5 ");
    EXPECT_EQ(touching(narrow), "box2 box3 ");
    // Six pairs with the wide zone, two with the narrow one, and one between the zones.
    EXPECT_EQ(r.contacts.touchingCount(), 9u);  // the zones overlap each other too

    // Takes one from the middle, then the first, then the last. Box3 is in both zones, so its
    // going must remove two pairs at once.
    for (int i : {3, 0, 5}) {
        r.tw->Destroy(*boxes[i]);
        // Cleared so that touching() skips the slot; the pointer is no good once the object is
        // destroyed.
        boxes[i] = nullptr;
        r.j.lines.clear();
        r.Steps(1);
        EXPECT_EQ(r.j.Count("wide:exit:box" + std::to_string(i)), 1);
    }
    EXPECT_EQ(touching(wide), "box1 box2 box4 ");
    EXPECT_EQ(touching(narrow), "box2 ");
    r.j.lines.clear();
    r.tw->Destroy(wide);
    r.Steps(2);
    EXPECT_EQ(r.j.Count("box1:exit:wide") + r.j.Count("box2:exit:wide") + r.j.Count("box4:exit:wide"), 3);
    // Two steps bring two stays, so the pair misses no step, not even the one in which the wide
    // zone goes.
    EXPECT_EQ(r.j.Count("narrow:stay:box2"), 2);  // the other zone's pair is untouched
    // What remains is narrow with box2.
    EXPECT_EQ(r.contacts.touchingCount(), 1u);
}

// Colliders destroyed together (a scene unloading) leave the tree together before the next step:
// with none left, and with one left, what comes next meets as it would in a fresh scene.
TEST(Contacts, AfterManyGoAtOnceTheRestAndNewcomersMeetAsBefore) {
    for (const bool keepOne : {false, true}) {
        Rig r;
        std::vector<GameObject*> crowd;
        // Unit boxes 0.3 apart overlap up to three places along, since 0.9 is less than 1. Even
        // ones are triggers and a pair of two odd ones does not count, yet the 39 pairs of direct
        // neighbours alone pass the check below.
        for (int i = 0; i < 40; ++i) crowd.push_back(&r.Box("c" + std::to_string(i), {0.3f * i, 0}, {1, 1}, i % 2 == 0));
        r.Steps(1);
        ASSERT_GT(r.contacts.touchingCount(), 30u);
        // Starting at 1 spares c0, which is a trigger at the origin and serves as the partner for
        // the last check.
        for (size_t i = keepOne ? 1 : 0; i < crowd.size(); ++i) r.tw->Destroy(*crowd[i]);
        r.Steps(1);
        EXPECT_EQ(r.contacts.touchingCount(), 0u);
        r.j.lines.clear();
        r.Box("zone", {20, 0}, {2, 2}, true);
        GameObject& box = r.Box("box", {30, 0});
        // Steps once with the box far away, so that the enter below comes from a move and not from
        // its creation.
        r.Steps(1);
        box.transform().SetPosition({20.5f, 0, 0});
        r.Steps(1);
        EXPECT_EQ(r.j.Count("zone:enter:box"), 1) << "kept one: " << keepOne;
        if (keepOne) {
            box.transform().SetPosition({0.2f, 0, 0});  // onto the one left, a trigger
            r.Steps(1);
            EXPECT_EQ(r.j.Count("c0:enter:box"), 1);
        }
    }
}

TEST(Contacts, EventsArriveInCreationOrderOfThePairs) {
    Rig r;
    // Reaches 2 to each side and is the one trigger here, so a, b and c make pairs with it and
    // none among themselves.
    r.Box("zone", {0, 0}, {4, 4}, true);
    GameObject& a = r.Box("a", {9, 0});
    GameObject& b = r.Box("b", {9, 3});
    GameObject& c = r.Box("c", {9, 6});
    c.transform().SetPosition({-1, 0, 0});  // moved in first, created last
    a.transform().SetPosition({1, 0, 0});
    b.transform().SetPosition({0, 1, 0});
    r.Steps(1);
    // Neither the order of the moves (c, a, b) nor the position from left to right shows up: pairs
    // are sorted by creation, and within a pair the older object hears first.
    EXPECT_EQ(r.j.lines, (std::vector<std::string>{"zone:enter:a", "a:enter:zone", "zone:enter:b",
                                                   "b:enter:zone", "zone:enter:c", "c:enter:zone"}));
}

TEST(Contacts, OnlyPairsWithATriggerAndNeverWithinOneObject) {
    Rig r;
    r.Box("crate", {0, 0});
    r.Box("table", {0.5f, 0});  // two solid colliders: no trigger, no contact
    GameObject& pot = r.Box("pot", {5, 0}, {1, 1}, true);
    // Both of the pot's colliders are triggers at the same place, so nothing but the rule about
    // one object keeps them from being a pair.
    pot.AddComponent<CircleCollider2D>().isTrigger = true;  // its own second collider
    r.Steps(3);
    EXPECT_TRUE(r.j.lines.empty());
    EXPECT_EQ(r.contacts.touchingCount(), 0u);
}

// The narrow phase: each pair's bounds overlap, the shapes may not.
TEST(Contacts, ShapesOverlapByTheirOutlineNotTheirBounds) {
    struct Case {
        const char* name;
        std::function<Collider2D&(Rig&)> make;  // the first collider; the second is a unit box
        Vec2 boxAt;
        bool overlap;
    };
    // These shapes are made without a Probe, so the unit box is the side whose journal lines are
    // checked.
    auto box = [](Rig& r, Vec3 euler, Vec3 scale, Vec2 offset = {}) -> Collider2D& {
        GameObject& o = r.tw.Create("shape");
        o.transform().SetLocalEulerAngles(euler);
        o.transform().SetLocalScale(scale);
        auto& c = o.AddComponent<BoxCollider2D>();
        c.offset = offset;
        c.isTrigger = true;
        return c;
    };
    auto circle = [](Rig& r, float radius, Vec3 scale) -> Collider2D& {
        GameObject& o = r.tw.Create("shape");
        o.transform().SetLocalScale(scale);
        auto& c = o.AddComponent<CircleCollider2D>();
        c.radius = radius;
        c.isTrigger = true;
        return c;
    };
    auto ell = [](Rig& r) -> Collider2D& {
        auto& c = r.tw.Create("shape").AddComponent<PolygonCollider2D>();
        // The notch is the square from 1 to 2 on both axes. A unit box at (1.6, 1.6) starts at 1.1
        // and lies in it without touching; at (1.6, 0.5) it starts at y 0 and covers part of the
        // lower arm.
        c.points = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};  // an L, notch at the top right
        c.isTrigger = true;
        return c;
    };
    const std::vector<Case> cases = {
        {"diamond beside a box corner",
         [&](Rig& r) -> Collider2D& {
             // Turned by 45 degrees, the unit box is a diamond with x + y at most 0.707 on this
             // side. The other box's nearest corner is (0.5, 0.5), a sum of 1, so they miss
             // although their bounds overlap.
             return box(r, {0, 0, 45}, {1, 1, 1});
         },
         {1, 1},
         false},
        {"diamond tip inside a box",
         [&](Rig& r) -> Collider2D& {
             // The tip reaches 0.707 and the other box starts at 0.65.
             return box(r, {0, 0, 45}, {1, 1, 1});
         },
         {1.15f, 0},
         true},
        {"circle beside a box corner",
         [&](Rig& r) -> Collider2D& {
             // The box's nearest corner is (0.8, 0.8), about 1.13 from the centre and so outside
             // the radius of 1.
             return circle(r, 1, {1, 1, 1});
         },
         {1.3f, 1.3f},
         false},
        {"circle over a box edge",
         [&](Rig& r) -> Collider2D& {
             return circle(r, 1, {1, 1, 1});
         },
         {1.4f, 0},
         true},
        {"circle takes the larger scale",
         [&](Rig& r) -> Collider2D& {
             // The larger scale makes the radius 0.5 * 3 = 1.5, past the box's edge at 1.4. Scaled
             // by x alone it would stop at 0.5 and miss.
             return circle(r, 0.5f, {1, 3, 1});
         },
         {1.9f, 0},
         true},
        {"box in the notch of an L", ell, {1.6f, 1.6f}, false},
        {"box on the arm of an L", ell, {1.6f, 0.5f}, true},
        {"stretched box",
         [&](Rig& r) -> Collider2D& {
             return box(r, {}, {3, 1, 1});
         },
         {1.9f, 0},
         true},
        {"mirrored box with an offset",
         [&](Rig& r) -> Collider2D& {
             // The mirror applies to the offset too: the centre goes to -2 and the box covers -2.5
             // to -1.5, meeting the other, which ends at -2.3.
             return box(r, {}, {-1, 1, 1}, {2, 0});
         },
         {-2.8f, 0},
         true},
        {"collapsed box",
         [&](Rig& r) -> Collider2D& {
             // A zero scale leaves the box no width, so it touches nothing even with the other box
             // right on top of it.
             return box(r, {}, {0, 1, 1});
         },
         {0, 0},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        Collider2D& a = c.make(r);
        GameObject& other = r.Box("box", c.boxAt);
        // Asked before any step has run, so this is the geometry alone; the checks after the step
        // show that the contact system agrees with it.
        EXPECT_EQ(a.Overlaps(ColliderOf(other)), c.overlap);
        r.Steps(1);
        EXPECT_EQ(r.contacts.IsTouching(a, ColliderOf(other)), c.overlap);
        EXPECT_EQ(r.j.Count("box:enter:shape"), c.overlap ? 1 : 0);
    }
}

TEST(Contacts, ContainsPointFollowsTheOutline) {
    Rig r;
    auto& ell = r.tw.Create("ell").AddComponent<PolygonCollider2D>();
    ell.points = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    GameObject& turned = r.tw.Create("turned");
    turned.transform().SetLocalEulerAngles({0, 0, 45});
    auto& diamond = turned.AddComponent<BoxCollider2D>();
    auto& coin = r.tw.Create("coin").AddComponent<CircleCollider2D>();
    coin.offset = {5, 0};

    EXPECT_TRUE(ell.ContainsPoint({1.5f, 0.5f}));
    EXPECT_FALSE(ell.ContainsPoint({1.5f, 1.5f}));  // inside the bounds, in the notch
    // Inside the diamond the distances along x and y add up to at most 0.707: 0.65 passes, while
    // 0.45 + 0.45 = 0.9 does not, although that point is within the bounds.
    EXPECT_TRUE(diamond.ContainsPoint({0.65f, 0}));
    EXPECT_FALSE(diamond.ContainsPoint({0.45f, 0.45f}));
    // The offset moves the centre to (5, 0). This point is 0.42 from it and the next one 0.57, on
    // either side of the circle's edge.
    EXPECT_TRUE(coin.ContainsPoint({5.3f, 0.3f}));
    EXPECT_FALSE(coin.ContainsPoint({5.4f, 0.4f}));
    const Rect b = diamond.bounds();
    EXPECT_NEAR(b.width, 1.41421f, 1e-4);
    EXPECT_NEAR(b.x, -0.70711f, 1e-4);
}

TEST(Contacts, UnusableShapeDataIsReportedOnceAndTakesNoPart) {
    struct Case {
        const char* name;
        // An empty list picks the circle with the radius below; otherwise a polygon is made and
        // the radius is not used.
        std::vector<Vec2> points;
        float radius;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"two corners", {{0, 0}, {1, 0}}, 0, "at least 3 different corners"},
        {"repeated corners", {{0, 0}, {0, 0}, {1, 1}, {1, 1}}, 0, "at least 3 different corners"},
        {"a line", {{0, 0}, {1, 0}, {2, 0}}, 0, "enclose no area"},
        {"crossing edges", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, 0, "cross each other"},
        {"negative radius", {}, -1, "radius must be a number of at least 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.Box("zone", {0, 0}, {4, 4}, true);
        GameObject& bad = r.tw.Create("bad");
        bad.AddComponent<Probe>(r.j);
        Collider2D* collider;
        if (c.points.empty()) {
            auto& circle = bad.AddComponent<CircleCollider2D>();
            circle.radius = c.radius;
            collider = &circle;
        } else {
            auto& poly = bad.AddComponent<PolygonCollider2D>();
            poly.points = c.points;
            collider = &poly;
        }
        // Several steps on purpose: the bad shape is met again in each, yet the count below allows
        // a single error.
        r.Steps(3);
        EXPECT_EQ(r.j.CountOf("bad"), 0);
        EXPECT_FALSE(collider->ContainsPoint({0.5f, 0.5f}));
        int errors = 0;
        for (const auto& line : r.tw.log().lines)
            if (line.text.find(c.error) != std::string::npos && line.level == LogLevel::Error) {
                ++errors;
                // The log names the object that carries the bad collider, so a scene's mistake can
                // be found.
                EXPECT_EQ(line.context, "bad");
            }
        EXPECT_EQ(errors, 1);

        // Corrected data counts from the next step on.
        if (auto* poly = dynamic_cast<PolygonCollider2D*>(collider))
            poly->points = {{0, 0}, {1, 0}, {1, 1}};
        else
            static_cast<CircleCollider2D*>(collider)->radius = 0.5f;
        r.Steps(1);
        // The repaired shape lies inside the zone, so the enter shows that an earlier report does
        // not shut the collider out for good.
        EXPECT_EQ(r.j.Count("bad:enter:zone"), 1);
    }
}

TEST(Contacts, EngineTypesCarryTheFieldNamesScenesUse) {
    RegisterEngineTypes();
    const TypeInfoBase* box = TypeRegistry::Global().Find("BoxCollider2D");
    RegisterEngineTypes();  // a second call keeps the registration
    // The same pointer means that the type information found before the second call remains valid.
    EXPECT_EQ(TypeRegistry::Global().Find("BoxCollider2D"), box);

    struct Case {
        const char* type;
        std::vector<std::string> fields;
    };
    for (const Case& c : {Case{"BoxCollider2D", {"size", "offset", "isTrigger"}},
                          Case{"CircleCollider2D", {"radius", "offset", "isTrigger"}},
                          Case{"PolygonCollider2D", {"points", "offset", "isTrigger"}},
                          Case{"Camera", {"orthographicSize", "background"}}}) {
        SCOPED_TRACE(c.type);
        const TypeInfoBase* t = TypeRegistry::Global().Find(c.type);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->IsComponent());
        std::vector<std::string> names;
        for (const auto& f : t->fields) names.push_back(f.name);
        // Comparing whole vectors checks the order of the fields and that there are no others, so
        // adding or renaming one means changing this table too.
        EXPECT_EQ(names, c.fields);
    }
}

}  // namespace
}  // namespace ws
