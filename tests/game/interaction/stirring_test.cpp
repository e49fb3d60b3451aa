// The stirring contacts: a dip that counts once, a roll that needs new touches, and a stir that
// fades the sauce in by 0.005 on every contact step; and the ingredient slot.

#include <gtest/gtest.h>

#include <cmath>

#include "game/interaction/colider.h"
#include "game/interaction/spoon_drag.h"
#include "game/interaction/tool_drag.h"
#include "game/interaction/vegie_pos.h"
#include "tests/game/interaction/spine_fixture.h"

namespace ws {
namespace {

using test::SpineWorld;
using Calls = std::vector<std::string>;

// A tool at (-3, 0) whose working end is a child 0.8 to its right, clear of where it is taken.
template <class Drag>
Drag& ToolWithEnd(SpineWorld& w, const std::string& end) {
    // The tool starts at x -3, so its end starts at -2.2. The tests take the tool at its own
    // centre, so dragging it to x 2.2 brings the end to 3.0, the middle of the zone boxes, while
    // dragging it to 0 leaves the end at 0.8.
    GameObject& tool = w.Box("Tool", {-3, 0});
    auto& d = tool.AddComponent<Drag>();
    // The branch is dropped at compile time for other drag types, so they need not have these four
    // fields. The limits of -10 and 10 lie well beyond every point the strokes visit.
    if constexpr (std::is_same_v<Drag, SpoonDrag>) {
        d.MinX = d.MinY = -10;
        d.maxX = d.MaxY = 10;
    }
    d.AllowToDrag = true;
    w.Box(end, {0.8f, 0}, &tool, {0.4f, 0.4f}).AddComponent<colider>();
    return d;
}

// The tool dips, leaves and dips again within one press, and the controller must still have been
// called a single time. The press is kept through both visits so that nothing but the contact
// itself changes between them.
TEST(Dip, CountsOnceInTheChowMeinScene) {
    SpineWorld w;
    w.AddController<test::flags::Chowin>();
    GameManager::Instance().ChowinBool = true;
    GameObject& zone = w.Box("Collider", {3, 0});
    auto& spoon = ToolWithEnd<ToolDrag>(w, "Spoon2");
    w.in.PressAt({-3, 0});
    w.in.DragTo({2.2f, 0}, 10);
    w.in.Hold(3);
    EXPECT_EQ(w.CallNames(), (Calls{"Chowin.CallingSpoonActivity"}));
    EXPECT_TRUE(spoon.AllowToDrag) << "a dip leaves the tool in the player's hand";
    // At x -1 the end is at -0.2, off the zone centred at 3, so the next drag makes a fresh
    // contact instead of prolonging the first one.
    w.in.DragTo({-1, 0}, 5);
    w.in.DragTo({2.2f, 0}, 5);
    w.in.Hold(3);
    w.in.Release();
    EXPECT_EQ(w.calls.size(), 1u);
    EXPECT_TRUE(zone.GetComponent<Collider2D>()->enabled()) << "the drop zone is the controller's";
}

// Two near misses, each wrong in one name: the proper spoon end meets a box called Colander, and
// an end called Smasher meets a proper Collider. They run on separate rows, y 0 and y 3, so that
// neither tool can touch the other's box.
TEST(Dip, OtherNamesDoNothing) {
    SpineWorld w;
    w.AddController<test::flags::Chowin>();
    GameManager::Instance().ChowinBool = true;
    w.Box("Colander", {3, 0});
    ToolWithEnd<ToolDrag>(w, "Spoon2");
    GameObject& masher = w.Box("Masher", {-3, 3});
    masher.AddComponent<ToolDrag>().AllowToDrag = true;
    w.Box("Smasher", {0.8f, 0}, &masher, {0.4f, 0.4f}).AddComponent<colider>();
    w.Box("Collider", {3, 3});
    w.in.PressAt({-3, 0});
    w.in.DragTo({2.2f, 0}, 10);
    w.in.Hold(3);
    w.in.Release();
    w.in.PressAt({-3, 3});
    w.in.DragTo({2.2f, 3}, 10);
    w.in.Hold(3);
    w.in.Release();
    EXPECT_TRUE(w.calls.empty());
}

// The dough starts at scale 0.5 and gains 0.1 on each of seven touches, ending at 1.2. The eighth
// touch calls the controller, switches off the dough's collider and ends the drag, but leaves the
// scale at 1.2.
TEST(Roll, EachNewTouchSpreadsTheLayerAndTheEighthFinishes) {
    SpineWorld w;
    w.AddController<test::flags::DumplingScene>();
    GameManager::Instance().DumplingBool = true;
    GameObject& dough = w.Box("CurryLayer", {3, 0});
    dough.transform().SetLocalScale({0.5f, 0.5f, 0.5f});
    auto& roller = ToolWithEnd<ToolDrag>(w, "Belua");
    w.in.PressAt({-3, 0});
    // The first stop, with the end at 0.8, is off the dough. Each turn of the loop starts and
    // finishes there, so each turn makes exactly one new touch.
    w.in.DragTo({0, 0}, 5);
    for (int touch = 1; touch <= 7; ++touch) {
        w.in.DragTo({2.2f, 0}, 3);
        w.in.Hold(10);  // staying on the dough spreads it no further
        EXPECT_NEAR(dough.transform().localScale().x, 0.5f + 0.1f * static_cast<float>(touch), 1e-4) << touch;
        EXPECT_NEAR(dough.transform().localScale().z, 0.5f + 0.1f * static_cast<float>(touch), 1e-4) << touch;
        w.in.DragTo({0, 0}, 3);
    }
    EXPECT_TRUE(w.calls.empty());
    EXPECT_TRUE(roller.AllowToDrag);

    w.in.DragTo({2.2f, 0}, 3);
    w.in.Hold(3);
    EXPECT_EQ(w.CallNames(), (Calls{"DumplingScene.ContainerPlaced"}));
    EXPECT_NEAR(dough.transform().localScale().x, 1.2f, 1e-4) << "the finishing touch does not spread";
    EXPECT_FALSE(dough.GetComponent<Collider2D>()->enabled());
    EXPECT_FALSE(roller.AllowToDrag);
    EXPECT_EQ(SoundManager::counter, 0) << "a roll plays no cue of its own";
    // The pointer is still down here. Moving it on must not carry the roller along, because the
    // finishing touch has already taken AllowToDrag away.
    const Vec3 left = roller.transform().position();
    w.in.DragTo({-2, -2}, 5);
    w.in.Release();
    EXPECT_EQ(roller.transform().position(), left) << "the tool stays where its work ended";
}

// One fixed step a frame from here on: the stir counts contact steps.
void StepsOf(SpineWorld& w, int steps) { w.tw.Frames(steps, test::kFixedFrame); }

TEST(Stir, FadesTheSauceIn005AStepWhileTouchingAndPausesWhenLifted) {
    SpineWorld w;
    w.AddSoundManager();
    w.AddController<test::flags::Chowin1>();
    GameManager::Instance().Chowin1Bool = true;
    GameObject& sauce = w.Box("CurryLayer", {3, 0}, nullptr, {2, 2});
    auto& layer = sauce.AddComponent<SpriteRenderer>();
    layer.color = {0.8f, 0.3f, 0.1f, 0};  // tinted: the first step makes it white
    auto& raw = w.tw.Create("RawSauce").AddComponent<SpriteRenderer>();
    auto& lumps = w.tw.Create("Lumps").AddComponent<SpriteRenderer>();
    auto& spoon = ToolWithEnd<SpoonDrag>(w, "Spoon");
    // Child 0 is the end that ToolWithEnd built, the sole child of the spoon. The two renderers in
    // its list lose alpha at the rate at which the sauce gains it.
    spoon.gameObject().transform().GetChild(0)->gameObject().GetComponent<colider>()->ChangeColor = {&raw,
                                                                                                     &lumps};

    w.in.PressAt({-3, 0});
    w.in.DragTo({2.2f, 0}, 10);
    ASSERT_GT(w.StepUntil([&] { return layer.color.a > 0; }, 1), 0);
    const float a0 = layer.color.a;  // a step or two, as the frames fell
    EXPECT_EQ((Color{layer.color.r, layer.color.g, layer.color.b, 1}), Color::White()) << "the tint is gone";
    EXPECT_NEAR(a0 / 0.005f, std::round(a0 / 0.005f), 1e-3) << "whole steps of 0.005";
    EXPECT_NEAR(raw.color.a, 1 - a0, 1e-5);
    EXPECT_TRUE(w.tw.log().Contains("curry"));

    StepsOf(w, 40);  // held still on the sauce
    // Forty contact steps add 40 x 0.005 = 0.2 to the sauce and take the same 0.2 from the listed
    // renderers. The measured a0 is the base, since the number of steps taken before it is not
    // fixed.
    EXPECT_NEAR(layer.color.a, a0 + 0.005f * 40, 1e-4);
    EXPECT_NEAR(lumps.color.a, 1 - a0 - 0.005f * 40, 1e-4);

    w.in.DragTo({-1, 0}, 3);  // lifted off
    // Read after the drag has finished, because the spoon may still gain a step or two while it is
    // leaving the sauce.
    const float paused = layer.color.a;
    StepsOf(w, 30);
    EXPECT_EQ(layer.color.a, paused);

    w.in.DragTo({2.2f, 0}, 3);  // back on: it goes on from where it was
    // The way back may already have added steps, so the value is compared with greater-or-equal,
    // and the exact count starts from here.
    const float resumed = layer.color.a;
    EXPECT_GE(resumed, paused);
    StepsOf(w, 10);
    EXPECT_NEAR(layer.color.a, resumed + 0.005f * 10, 1e-4);

    const double done = w.StepUntil([&] { return !w.calls.empty(); }, 10);
    ASSERT_GT(done, 0);
    EXPECT_GE(layer.color.a, 1.0f);
    // The last step may carry the alpha just past 1, by at most one step of 0.005; the bound of
    // 1.006 leaves a little room for float rounding.
    EXPECT_LT(layer.color.a, 1.006f);
    EXPECT_EQ(w.CallNames(), (Calls{"Chowin1.ContainerPlaced"}));
    EXPECT_EQ(w.calls[0].cueCounter, 1) << "the task cue comes before the controller";
    EXPECT_FALSE(sauce.GetComponent<Collider2D>()->enabled());
    EXPECT_FALSE(spoon.AllowToDrag);
    EXPECT_TRUE(w.device().played().size() > 0);
    w.in.Release();
    // Twenty more steps with the spoon released must not report the finished stir a second time.
    StepsOf(w, 20);
    EXPECT_EQ(w.calls.size(), 1u);
}

TEST(Stir, NeedsAboutTwoHundredStepsFromTransparent) {
    SpineWorld w;
    w.AddController<test::flags::TomatSoup>();
    GameManager::Instance().TomatoSauce = true;
    GameObject& sauce = w.Box("CurryLayer", {3, 0}, nullptr, {2, 2});
    sauce.AddComponent<SpriteRenderer>().color = Color::Clear();
    ToolWithEnd<SpoonDrag>(w, "Spoon");
    w.in.PressAt({-3, 0});
    w.in.DragTo({2.2f, 0}, 10);
    int steps = 0;
    while (w.calls.empty() && steps < 400) {
        StepsOf(w, 1);
        ++steps;
    }
    // From alpha 0, 1 / 0.005 gives 200 steps. The drag can use up a step before counting starts,
    // hence 199, and the upper bound leaves room for rounding and timing. The limit of 400 in the
    // loop ends the test if the stir never finishes.
    EXPECT_GE(steps, 199);
    EXPECT_LE(steps, 205);
}

TEST(VegiePos, RemembersTheAuthoredLocalPosition) {
    SpineWorld w;
    GameObject& plate = w.tw.Create("Plate");
    plate.transform().SetPosition({5, 5, 0});
    GameObject& dumpling = w.tw.Create("Dumpling", &plate);
    dumpling.transform().SetLocalPosition({0.4f, -0.2f, 0});
    auto& slot = dumpling.AddComponent<vegiePos>();
    // The frame lets the component start and take its position before the dumpling is moved. With
    // the plate at (5, 5), a stored world position would read (5.4, 4.8), so the check also tells
    // local from world.
    w.tw.Frames(1);
    dumpling.transform().SetLocalPosition({9, 9, 0});
    EXPECT_EQ(slot.Pos, (Vec3{0.4f, -0.2f, 0}));
}

}  // namespace
}  // namespace ws
