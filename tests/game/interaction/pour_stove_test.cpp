// The pouring container (introduction, contact, the pour's timings, the double finish) and the
// stove switch (one call, 3 s after the tap).

#include <gtest/gtest.h>

#include "game/interaction/pouring_using_bowl.h"
#include "game/interaction/stove_btn.h"
#include "tests/game/interaction/spine_fixture.h"

namespace ws {
namespace {

using test::SpineWorld;
using Calls = std::vector<std::string>;

// Drives the pouring and stove components with a scripted pointer and stepped frames, then
// compares positions, scales, colours and recorded controller calls against game time. MakeJug and
// MakeStove build the objects and hand back raw pointers into the SpineWorld, so the structs are
// only good while that world lives. Tests that pour run one frame first and then go through
// PourOnto, which skips the introduction. Pour times count from the contact it returns plus 1 s,
// stove times from the press.
struct Jug {
    GameObject* jug;
    GameObject* pot;
    GameObject* hint;
    PouringUsingBowl* pour;
    SpriteRenderer* water;
    GameObject* contents;
};

Jug MakeJug(SpineWorld& w, bool scaling, bool coloring) {
    Jug j{};
    j.pot = &w.Box("Pot", {3, -1});
    j.hint = &w.tw.Create("Hint");
    j.jug = &w.Box("Jug", {-3, 0});
    j.contents = &w.tw.Create("JugWater", j.jug);
    j.water = &w.tw.Create("PotWater", j.pot).AddComponent<SpriteRenderer>();
    // Small and transparent at the start, so that full size and opaque white at the end can only
    // come from the pour.
    j.water->transform().SetLocalScale({0.2f, 0.2f, 1});
    j.water->color = Color::Clear();
    auto& p = j.jug->AddComponent<PouringUsingBowl>();
    p.SecondObject = j.pot;
    p.Indication = j.hint;
    p.ReqParticle = &w.tw.Create("Stream", j.jug).AddComponent<ParticleSystem>();
    p.ReqParticle->playOnAwake = false;
    p.ScaleUpObject = j.water;
    p.ScaleDownObject = j.contents;
    // The scale ScaleDownObject ends at, not a factor for the water in the pot: JugWater goes from
    // 1 to 0.1 in x and y.
    p.scallingAsReq = {0.1f, 0.1f, 1};
    p.Scaling = scaling;
    p.Coloring = coloring;
    p.RelvSound = "pour_loop.wav";
    // The three stops in order: where the introduction leaves the jug, where it hangs over the pot
    // while tilted, and where it is put away.
    p.PositionToMoveObjectInitialy = {-2, 0, 0};
    p.PositionToMoveObjectSecond = {2.5f, 1, 0};
    p.PositionToMoveObjectThird = {6, 3, 0};
    p.RotationOfObject = {0, 0, 70};
    p.AllowToDrag = true;  // taken back on the first frame
    j.pour = &p;
    return j;
}

// Carries the offered jug onto the pot; returns the game time of the contact.
double PourOnto(SpineWorld& w, Jug& j) {
    // Offers the jug by hand in place of the introduction. The first frame takes the flag back, so
    // callers must have run a frame before this.
    j.pour->AllowToDrag = true;
    const Vec2 from = j.jug->transform().position().xy();
    w.in.PressAt(from);
    // At x = 2.6 the jug's unit box spans 2.1 to 3.1 and the pot's spans 2.5 to 3.5, so the two
    // overlap.
    w.in.DragTo({2.6f, -1}, 8);
    // The component withdraws AllowToDrag on contact, which makes the flag the signal to wait for.
    // StepUntil gives -1 if that takes more than 10 s.
    const double contact = w.StepUntil([&] { return !j.pour->AllowToDrag; });
    w.in.Release();
    return contact;
}

TEST(PouringUsingBowl, WaitsForAControllerWhateverTheSceneDataSays) {
    SpineWorld w;
    Jug j = MakeJug(w, true, false);
    w.tw.Frames(1);
    EXPECT_FALSE(j.pour->AllowToDrag);
    w.in.PressAt({-3, 0});
    w.in.DragTo({0, 0});
    EXPECT_EQ(j.jug->transform().position(), (Vec3{-3, 0, 0}));
}

TEST(PouringUsingBowl, IntroductionSlidesInSparklesAndOffers) {
    SpineWorld w;
    SoundManager& sound = w.AddSoundManager();
    Jug j = MakeJug(w, true, false);
    // Switched off beforehand so the later check proves that the introduction turns it on.
    j.jug->GetComponent<Collider2D>()->SetEnabled(false);
    w.tw.Frames(1);
    j.pour->initialised();
    // The offer has to fall between 0.4 s and 0.55 s after initialised, so the two steps bracket
    // the slide.
    w.tw.Step(0.4);
    EXPECT_FALSE(j.pour->AllowToDrag);
    w.tw.Step(0.15);
    EXPECT_TRUE(j.pour->AllowToDrag);
    EXPECT_EQ(j.jug->transform().position(), (Vec3{-2, 0, 0}));
    EXPECT_TRUE(j.jug->GetComponent<Collider2D>()->enabled());
    // AddSoundManager puts the selection sparkle last in TaskParticles; it has to move to where
    // the jug stopped.
    ParticleSystem& sparkle = *sound.TaskParticles.back();
    EXPECT_EQ(sparkle.transform().position(), (Vec3{-2, 0, 0}));
    EXPECT_TRUE(sparkle.isEmitting());
    EXPECT_TRUE(w.tw.log().Contains("SelectedP"));
    EXPECT_EQ(j.hint->transform().position(), (Vec3{-2, 0, 0}));
}

TEST(PouringUsingBowl, TouchingSomethingElseOnlyParksTheHint) {
    SpineWorld w;
    Jug j = MakeJug(w, true, false);
    w.Box("Shelf", {0, 3});
    w.tw.Frames(1);
    j.pour->AllowToDrag = true;
    w.in.PressAt({-3, 0});
    // The pot stands at (3, -1), so one unit up is (3, 0).
    EXPECT_EQ(j.hint->transform().position(), (Vec3{3, 0, 0})) << "one unit above the pot while held";
    w.in.DragTo({0, 3}, 6);
    w.in.Hold(2);
    EXPECT_EQ(j.hint->transform().position(), (Vec3{6, 5, 0}));
    EXPECT_TRUE(j.pour->AllowToDrag);
    // The jug was gripped at its centre, so its x follows the pointer without an offset. Contact
    // with the shelf must not end the drag.
    w.in.DragTo({-1, 2}, 2);
    EXPECT_NEAR(j.jug->transform().position().x, -1, 1e-4) << "still carried";
    w.in.Release();
    // The introduction never ran here, so the jug returns to where it was built and not to (-2,
    // 0).
    EXPECT_EQ(j.jug->transform().position(), (Vec3{-3, 0, 0}));
    EXPECT_EQ(j.hint->transform().position(), (Vec3{-3, 1, 0})) << "one unit above the jug after release";
}

// Contact: 0.5 s to fly over the pot, 0.5 s to tilt; then the pour finishes with the scaling (2 s)
// or the fade (3 s), straightens (1 s) and is put away (1 s) before the controllers hear of it.
struct PourCase {
    const char* name;
    bool scaling, coloring;
    std::vector<double> callsAfterTilt;
};

class PourTimings : public ::testing::TestWithParam<PourCase> {};

TEST_P(PourTimings, ControllersHearOfThePourWhenItIsPutAway) {
    const PourCase& c = GetParam();
    SpineWorld w;
    SoundManager& sound = w.AddSoundManager();
    w.AddController<test::flags::TomatSoup>();
    GameManager::Instance().TomatoSauce = true;
    Jug j = MakeJug(w, c.scaling, c.coloring);
    w.tw.Frames(1);
    // The added second is 0.5 s of flight plus 0.5 s of tilting.
    const double tiltEnds = PourOnto(w, j) + 1.0;
    EXPECT_FALSE(j.jug->GetComponent<Collider2D>()->enabled());

    w.StepUntil([&] { return w.now() >= tiltEnds + 0.1; });
    EXPECT_NEAR(j.jug->transform().eulerAngles().z, 70, 1e-3);
    EXPECT_TRUE(j.pour->ReqParticle->isEmitting());
    EXPECT_TRUE(sound.loopSource->isPlaying());
    EXPECT_EQ(sound.loopSource->clip, "pour_loop.wav");

    // Runs to about 6.1 s after the tilt, past the last expected report at 5 s, so a surplus call
    // would show in the count.
    w.tw.Step(6);
    // Must stop the test on a mismatch, since the loop indexes callsAfterTilt by the number of
    // recorded calls.
    ASSERT_EQ(w.calls.size(), c.callsAfterTilt.size());
    for (size_t i = 0; i < w.calls.size(); ++i) {
        EXPECT_EQ(w.calls[i].call, "TomatSoup.ContainerPlaced");
        EXPECT_NEAR(w.calls[i].time - tiltEnds, c.callsAfterTilt[i], test::kFrameSlack) << "call " << i;
    }
    EXPECT_EQ(SoundManager::counter, static_cast<int>(c.callsAfterTilt.size())) << "one task cue per report";
    EXPECT_EQ(j.jug->transform().position(), (Vec3{6, 3, 0}));
    EXPECT_NEAR(j.jug->transform().eulerAngles().z, 0, 1e-3);
    // Checked without a condition: the jug empties whichever flag is set.
    EXPECT_EQ(j.contents->transform().localScale(), (Vec3{0.1f, 0.1f, 1}));
    if (c.scaling) {
        EXPECT_EQ(j.water->transform().localScale(), Vec3::One());
    }
    if (c.coloring) {
        EXPECT_EQ(j.water->color, Color::White());
    }
    EXPECT_FALSE(j.jug->GetComponent<Collider2D>()->enabled()) << "stays off after pouring";
}

// Scaling reports at 2 + 1 + 1 = 4 s and colouring at 3 + 1 + 1 = 5 s. With both flags each finish
// runs to its own report, hence two entries.
INSTANTIATE_TEST_SUITE_P(Flags, PourTimings,
                         ::testing::Values(PourCase{"Scaling", true, false, {4.0}},
                                           PourCase{"Coloring", false, true, {5.0}},
                                           // Rejected in scene data; in code it reports twice.
                                           PourCase{"Both", true, true, {4.0, 5.0}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PouringUsingBowl, ThePouringSoundStopsWhenTheFinishBeginsNotWhenPutAway) {
    SpineWorld w;
    SoundManager& sound = w.AddSoundManager();
    Jug j = MakeJug(w, true, false);
    w.tw.Frames(1);
    const double tiltEnds = PourOnto(w, j) + 1.0;
    // The scaling takes 2 s, so 1.9 s and 2.1 s lie on either side of the finish, while the jug is
    // put away only at 4 s.
    w.StepUntil([&] { return w.now() >= tiltEnds + 1.9; });
    EXPECT_TRUE(sound.loopSource->isPlaying());
    w.StepUntil([&] { return w.now() >= tiltEnds + 2.1; });
    EXPECT_FALSE(sound.loopSource->isPlaying());
    EXPECT_FALSE(j.pour->ReqParticle->isEmitting());
    EXPECT_NE(j.jug->transform().position(), (Vec3{6, 3, 0})) << "not put away yet";
}

// --- the stove switch ---

struct Stove {
    GameObject* button;
    StoveBtn* stove;
    SpriteRenderer* flame;
    GameObject* hint;
};

// The component reacts only on an object called StoveBtn, so the name is a parameter to let a test
// break that rule.
Stove MakeStove(SpineWorld& w, const std::string& name = "StoveBtn") {
    Stove s{};
    s.button = &w.Box(name, {0, -3});
    s.button->AddComponent<SpriteRenderer>().image = "off.svg";
    s.hint = &w.tw.Create("Hint");
    s.hint->transform().SetPosition({0, -3, 0});
    s.stove = &s.button->AddComponent<StoveBtn>();
    s.flame = &w.tw.Create("Flame").AddComponent<SpriteRenderer>();
    s.flame->color = Color::Clear();
    s.stove->burnerLayer = s.flame;
    s.stove->Indication = s.hint;
    s.stove->StvBtn = "on.svg";
    return s;
}

TEST(StoveBtn, OneTapLightsTheBurnerAndReportsOnce3SecondsLater) {
    SpineWorld w;
    w.AddSoundManager();
    w.AddController<test::flags::CongeeBoiling>();
    GameManager::Instance().CongeeBool = true;
    Stove s = MakeStove(w);

    // Only pressed, not yet released: the checks below show that the press itself triggers the
    // switch.
    w.in.PressAt({0, -3});
    const double tapped = w.now();
    EXPECT_EQ(s.button->GetComponent<SpriteRenderer>()->image, "on.svg");
    EXPECT_FALSE(s.button->GetComponent<Collider2D>()->enabled());
    EXPECT_EQ(s.hint->transform().position(), (Vec3{9, 9, 0}));
    EXPECT_EQ(w.PlayedCount("stove_click.wav"), 1);
    w.in.Release();

    w.tw.Step(1);
    s.button->GetComponent<Collider2D>()->SetEnabled(
        true);  // even with its collider back, a second tap does nothing
    w.in.Tap({0, -3});
    EXPECT_TRUE(w.calls.empty());

    // The second tap came about 1 s after the first. Had it restarted the delay, the report would
    // come near 4 s and miss the 3 s check.
    const double called = w.StepUntil([&] { return !w.calls.empty(); });
    EXPECT_NEAR(called - tapped, 3.0, test::kFrameSlack);
    EXPECT_EQ(s.flame->color, Color::White());
    // Long enough for a report queued by the second tap to arrive, so a single entry proves that
    // tap was ignored.
    w.tw.Step(4);
    EXPECT_EQ(w.CallNames(), (Calls{"CongeeBoiling.Container"}));
    EXPECT_EQ(w.PlayedCount("stove_click.wav"), 1);
}

TEST(StoveBtn, ASwitchOfAnyOtherNameNeverReacts) {
    SpineWorld w;
    w.AddSoundManager();
    w.AddController<test::flags::Chowin>();
    // Flag and controller are both in place, so the silence can only be due to the object's name.
    GameManager::Instance().ChowinBool = true;
    Stove s = MakeStove(w, "Stove Switch");
    w.in.Tap({0, -3});
    // Outlasts the 3 s delay of a working switch.
    w.tw.Step(4);
    EXPECT_TRUE(w.calls.empty());
    EXPECT_EQ(s.button->GetComponent<SpriteRenderer>()->image, "off.svg");
    EXPECT_EQ(w.PlayedCount("stove_click.wav"), 0);
    EXPECT_EQ(s.flame->color, Color::Clear());
}

}  // namespace
}  // namespace ws
