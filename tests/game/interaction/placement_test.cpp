// Placements and the controllers they call: the dispatch tables of every interaction component,
// the ingredient hop and its timing, the shop item's flight that holds the other items, and the
// plate that only places while offered.

#include <gtest/gtest.h>

#include <functional>

#include "game/flow/camera_controller.h"
#include "game/interaction/colider.h"
#include "game/interaction/ind_item.h"
#include "game/interaction/ind_item2.h"
#include "game/interaction/plate_drag.h"
#include "game/interaction/pouring_using_bowl.h"
#include "game/interaction/spoon_drag.h"
#include "game/interaction/stove_btn.h"
#include "game/interaction/tool_drag.h"
#include "tests/game/interaction/spine_fixture.h"

namespace ws {
namespace {

using test::SpineWorld;
using G = GameManager;
using Calls = std::vector<std::string>;

// --- each component brought to the end of its work through the pointer and the contacts ---

// Holds a moment over the target before letting go, as a player does: contacts are found on
// the fixed steps, which not every frame has.
void CarryTo(SpineWorld& w, Vec2 from, Vec2 to) {
    // Callers pass the object's own position as the start, so there is no grab offset and the
    // object ends exactly at the second point. Nothing runs on after the release; a scenario whose
    // placement takes time must step the world itself.
    w.in.PressAt(from);
    w.in.DragTo(to, 10);
    w.in.Hold(3);
    w.in.Release();
}

// The scenarios from here on share one signature so that DispatchCase can point at them. Each
// builds its own objects and leaves the world at a moment when the report should have been made.
void LandPan(SpineWorld& w) {
    GameObject& stove = w.Box("Stove", {3, 0});
    GameObject& pan = w.Box("Pan", {-3, 0});
    auto& d = pan.AddComponent<IndItem>();
    d.otherGameObject = &stove;
    d.AllowToDrag = true;
    CarryTo(w, {-3, 0}, {2.5f, 0});
    // The report comes 0.5 seconds after contact; the rest leaves room for the pan to settle.
    w.tw.Step(1.2);
}

// Same course as LandPan with the shop's item. It reports after its flight, so the wait has to
// outlast the flight and not just the contact.
void LandCarrot(SpineWorld& w) {
    GameObject& trolley = w.Box("Trolly", {3, -2});
    GameObject& carrot = w.Box("Carrot", {-3, 0});
    auto& d = carrot.AddComponent<IndITem2>();
    d.otherGameObject = &trolley;
    d.AllowToDrag = true;
    CarryTo(w, {-3, 0}, {2.5f, -2});
    w.tw.Step(1.2);
}

void EmptyPlate(SpineWorld& w) {
    GameObject& pan = w.Box("Pan", {3, 0});
    GameObject& hint = w.tw.Create("Hint");
    GameObject& plate = w.Box("Plate", {-3, 0});
    auto& d = plate.AddComponent<PlateDrag>();
    d.otherGameObject = &pan;
    d.Indication = &hint;
    // Where the plate is tipped, one unit above the pan. The report comes when it arrives, 0.5
    // seconds after contact, within the 0.7 stepped below.
    d.PositionToMoveObjectSecond = {3, 1, 0};
    d.AllowToDrag = true;
    CarryTo(w, {-3, 0}, {2.5f, 0});
    w.tw.Step(0.7);
}

void PourJug(SpineWorld& w) {
    GameObject& pot = w.Box("Pot", {3, 0});
    GameObject& hint = w.tw.Create("Hint");
    GameObject& jug = w.Box("Jug", {-3, 0});
    auto& d = jug.AddComponent<PouringUsingBowl>();
    d.SecondObject = &pot;
    d.Indication = &hint;
    d.ReqParticle = &w.tw.Create("Stream", &jug).AddComponent<ParticleSystem>();
    d.ScaleUpObject = &w.tw.Create("Water", &pot).AddComponent<SpriteRenderer>();
    d.Scaling = true;
    // The container withdraws its permission in its first frame, so the permission has to be given
    // after it. In the other order the carry would do nothing and no call would come.
    w.tw.Frames(1);
    d.AllowToDrag = true;
    CarryTo(w, {-3, 0}, {2.5f, 0});
    // Fly, tilt, grow, straighten and put away add up to 5 seconds, and the report waits for the
    // last of them.
    w.tw.Step(5.5);
}

// The one scenario without a carry: the switch is tapped where it stands.
void LightStove(SpineWorld& w) {
    GameObject& sw = w.Box("StoveBtn", {0, -3});
    sw.AddComponent<SpriteRenderer>();
    auto& b = sw.AddComponent<StoveBtn>();
    b.burnerLayer = &w.tw.Create("Flame").AddComponent<SpriteRenderer>();
    // The flame starts invisible, as on a stove that is not lit yet.
    b.burnerLayer->color = Color::Clear();
    w.in.Tap({0, -3});
    // The report follows the tap by 3 seconds.
    w.tw.Step(3.3);
}

// A tool at (-3, 0) with its working end as a child 0.8 to its right, clear of where it is taken.
GameObject& ToolWithEnd(SpineWorld& w, const std::string& end, bool spoon) {
    GameObject& tool = w.Box("Tool", {-3, 0});
    if (spoon) {
        auto& d = tool.AddComponent<SpoonDrag>();
        // Far outside the carry, so the clamp cannot keep the spoon from reaching its target.
        d.MinX = d.MinY = -10;
        d.maxX = d.MaxY = 10;
        d.AllowToDrag = true;
    } else {
        tool.AddComponent<ToolDrag>().AllowToDrag = true;
    }
    // The end moves with the tool as its child. Carried to (2.2, 0), the tool brings it to 2.2 +
    // 0.8 = 3, right on the target that the three scenarios below place at (3, 0).
    w.Box(end, {0.8f, 0}, &tool, {0.4f, 0.4f}).AddComponent<colider>();
    return tool;
}

// Uses the names Spoon2 and Collider, where the next two use Belua or Spoon with CurryLayer; the
// names are part of each setup and should stay as they are. No step follows the carry, so the call
// has to come while the tool is held over the target.
void DipSpoon(SpineWorld& w) {
    w.Box("Collider", {3, 0});
    ToolWithEnd(w, "Spoon2", false);
    CarryTo(w, {-3, 0}, {2.2f, 0});
}

void FinishRoll(SpineWorld& w) {
    // Enlarged beforehand, so that the short contact during the carry is enough to bring the
    // report.
    w.Box("CurryLayer", {3, 0}).transform().SetLocalScale({1.19f, 1.19f, 1.19f});
    ToolWithEnd(w, "Belua", false);
    CarryTo(w, {-3, 0}, {2.2f, 0});
}

void FinishStir(SpineWorld& w) {
    // White has full alpha, which is the state that ends a stir. From transparent it would take
    // about 4 seconds of contact, far longer than this carry holds.
    w.Box("CurryLayer", {3, 0}).AddComponent<SpriteRenderer>().color = Color::White();
    ToolWithEnd(w, "Spoon", true);
    CarryTo(w, {-3, 0}, {2.2f, 0});
}

// One row: a scenario, the flags set before it runs, and the exact calls that must follow, in
// order.
struct DispatchCase {
    const char* name;
    void (*scenario)(SpineWorld&);
    // Pointers to members of GameManager, so a row can name its flags as data and the test can set
    // them in a loop.
    std::vector<bool G::*> flags;
    Calls expected;
    int cueCounterAtCalls;  // 1: the task cue came first; 0: after (or not at all)
};

// Has to stay above kDispatchCases, which copies it: objects at namespace scope in one file are
// initialised from top to bottom. The order in here does not set the order of the calls; LandPan,
// for one, reaches Chowin1 before Chowin.
const std::vector<bool G::*> kAllFlags = {&G::ChowinBool,   &G::Chowin1Bool, &G::TomatoSauce, &G::DryChicken,
                                          &G::DumplingBool, &G::CongeeBool,  &G::shopScene};

// Lets the test framework print a row by its name instead of its bytes. It is found through the
// argument's type, so it must stay in the same namespace as DispatchCase.
void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

class Dispatch : public ::testing::TestWithParam<DispatchCase> {};

// All controllers run in every row, so a controller missing from the calls was left out by the
// component, not because it was absent.
TEST_P(Dispatch, CallsTheFlaggedControllersInTheirOrder) {
    const DispatchCase& c = GetParam();
    SpineWorld w;
    w.AddSoundManager();
    w.AddAllControllers();
    for (bool G::*flag : c.flags) GameManager::Instance().*flag = true;
    c.scenario(w);
    EXPECT_EQ(w.CallNames(), c.expected);
    // Checks the cue count recorded with each call. Rows that expect no calls have nothing to loop
    // over, so their number is not tested.
    for (auto& call : w.calls) EXPECT_EQ(call.cueCounter, c.cueCounterAtCalls) << call.call;
    // Recognises the plate's row by its function pointer; the log text is asked for in that row
    // alone.
    if (c.scenario == &EmptyPlate) {
        EXPECT_TRUE(w.tw.log().Contains("scha"));
    }
}

// The tables differ by component and are not meant to be made alike. With every flag set, the pan
// calls Chowin1 first while plate, pour and stove begin with Chowin; the stove passes over
// DumplingScene, rolling passes over Chowin and CongeeBoiling, and stirring passes over Chowin.
// The shop item calls ShopScene with or without flags. The rows with one flag or none show that a
// call depends on its own flag.
const DispatchCase kDispatchCases[] = {
    {"IndItemAllFlags",
     &LandPan,
     kAllFlags,
     {"Chowin1.ContainerPlaced", "Chowin.ContainerPlaced", "TomatSoup.ContainerPlaced",
      "DryChilieChicken.ContainerPlaced", "DumplingScene.ContainerPlaced", "CongeeBoiling.ContainerPlaced",
      "ShopScene.ShopingComplete(Pan)"},
     0},
    {"IndItemChowMein", &LandPan, {&G::ChowinBool}, {"Chowin.ContainerPlaced"}, 0},
    {"IndItemShop", &LandPan, {&G::shopScene}, {"ShopScene.ShopingComplete(Pan)"}, 0},
    {"IndItemNoFlag", &LandPan, {}, {}, 0},
    {"IndITem2AllFlags", &LandCarrot, kAllFlags, {"ShopScene.ShopingComplete(Carrot)"}, 0},
    {"IndITem2NoFlag", &LandCarrot, {}, {"ShopScene.ShopingComplete(Carrot)"}, 0},
    {"PlateDragAllFlags",
     &EmptyPlate,
     kAllFlags,
     {"Chowin.VegiesPlacement", "Chowin1.VegiesPlacement", "TomatSoup.VegiesPlacement",
      "DryChilieChicken.VegiesPlacement", "DumplingScene.VegiesPlacement", "CongeeBoiling.VegiesPlacement"},
     1},
    {"PouringAllFlags",
     &PourJug,
     kAllFlags,
     {"Chowin.ContainerPlaced", "Chowin1.ContainerPlaced", "TomatSoup.ContainerPlaced",
      "DryChilieChicken.ContainerPlaced", "DumplingScene.ContainerPlaced", "CongeeBoiling.ContainerPlaced"},
     0},
    {"StoveAllFlags",
     &LightStove,
     kAllFlags,
     {"Chowin.Container", "Chowin1.Container", "TomatSoup.Container", "DryChilieChicken.Container",
      "CongeeBoiling.Container"},
     0},
    {"StoveDumpling", &LightStove, {&G::DumplingBool}, {}, 0},
    {"DipAllFlags",
     &DipSpoon,
     kAllFlags,
     {"Chowin.CallingSpoonActivity", "Chowin1.CallingSpoonActivity", "TomatSoup.CallingSpoonActivity"},
     0},
    {"RollAllFlags",
     &FinishRoll,
     kAllFlags,
     {"Chowin1.ContainerPlaced", "TomatSoup.ContainerPlaced", "DryChilieChicken.ContainerPlaced",
      "DumplingScene.ContainerPlaced"},
     0},
    {"StirAllFlags",
     &FinishStir,
     kAllFlags,
     {"Chowin1.ContainerPlaced", "TomatSoup.ContainerPlaced", "DryChilieChicken.ContainerPlaced",
      "DumplingScene.ContainerPlaced", "CongeeBoiling.ContainerPlaced"},
     1},
    {"StirChowMein", &FinishStir, {&G::ChowinBool}, {}, 1},
};

INSTANTIATE_TEST_SUITE_P(Components, Dispatch, ::testing::ValuesIn(kDispatchCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Dispatch, AFlagWithoutARunningControllerIsReportedAndSkipped) {
    SpineWorld w;
    // The flag is set but no controller is added. The log is expected to name the controller,
    // TomatSoup, which is spelled differently from the flag.
    GameManager::Instance().TomatoSauce = true;
    LandPan(w);
    EXPECT_TRUE(w.tw.log().Contains("no running TomatSoup to call ContainerPlaced on", LogLevel::Error));
}

// --- the ingredient hop ---

TEST(IndItem, ReportsWhenTheHopEndsNotWhenItHasSettled) {
    SpineWorld w;
    w.AddSoundManager();
    w.AddController<test::flags::Chowin>();
    GameManager::Instance().ChowinBool = true;
    GameObject& stove = w.Box("Stove", {3, 0});
    GameObject& hint = w.tw.Create("Hint");
    GameObject& pan = w.Box("Pan", {-3, 0});
    pan.AddComponent<SpriteRenderer>();
    auto& d = pan.AddComponent<IndItem>();
    d.otherGameObject = &stove;
    d.Indication = &hint;
    d.AllowToDrag = true;

    w.in.PressAt({-3, 0});
    // Ends off the stove's centre, so the final position check proves that the hop moved the pan
    // the rest of the way.
    w.in.DragTo({2.2f, 0.4f}, 10);
    // The contact shows in the permission, which the pan gives up at that moment; this time is the
    // zero point for the 0.5 seconds measured below.
    const double contact = w.StepUntil([&] { return !d.AllowToDrag; });
    ASSERT_GT(contact, 0);
    EXPECT_FALSE(pan.GetComponent<Collider2D>()->enabled());
    EXPECT_FALSE(stove.GetComponent<Collider2D>()->enabled()) << "the target takes nothing more";
    EXPECT_EQ(hint.transform().position(), (Vec3{9, 9, 0}));
    // The finger is still down and the hop is running; the layer changes back when the report is
    // made.
    EXPECT_EQ(pan.GetComponent<SpriteRenderer>()->layer, SortingLayer::Drag_Layer) << "still carried on top";

    const double called = w.StepUntil([&] { return !w.calls.empty(); });
    EXPECT_NEAR(called - contact, 0.5, test::kFrameSlack);
    EXPECT_EQ(pan.GetComponent<SpriteRenderer>()->layer, SortingLayer::Default);
    // Read together with the dispatch table, where the count is still 0 during the calls: the cue
    // sounds after them.
    EXPECT_EQ(SoundManager::counter, 1) << "the task cue follows the controllers";
    // Released after the report, so the checks below also show that a late release neither sends
    // the pan back nor reports again.
    w.in.Release();
    // The pan is still settling when it reports, so its exact position is checked only after this
    // wait.
    w.tw.Step(0.6);
    EXPECT_EQ(pan.transform().position(), stove.transform().position());
    EXPECT_EQ(w.calls.size(), 1u);
}

TEST(IndItem, PlacesItselfWhenItsTargetOpensWhileTheyOverlapEvenIfNeverOffered) {
    SpineWorld w;
    w.AddController<test::flags::CongeeBoiling>();
    GameManager::Instance().CongeeBool = true;
    GameObject& bowl = w.Box("Bowl", {0, 0});
    // Closed before the lid exists, so the two overlap without a contact until the bowl opens.
    bowl.GetComponent<Collider2D>()->SetEnabled(false);
    GameObject& lid = w.Box("Lid", {0.3f, 0.2f});
    // No permission is given, unlike in the other tests: the placement must come from the contact
    // alone.
    lid.AddComponent<IndItem>().otherGameObject = &bowl;
    w.tw.Step(1);
    EXPECT_TRUE(w.calls.empty());

    bowl.GetComponent<Collider2D>()->SetEnabled(true);  // the controller opens the bowl
    // A little more than the 0.5 seconds of the hop.
    w.tw.Step(0.6);
    EXPECT_EQ(w.CallNames(), (Calls{"CongeeBoiling.ContainerPlaced"}));
}

TEST(IndItem, FreezesTheShopCameraFromPressToRelease) {
    SpineWorld w;
    ASSERT_EQ(w.tw.LoadSceneJson("2_ShopScene", R"({ "camera": { "orthographicSize": 5 }, "objects": [
        { "id": "bg", "name": "Background", "sprite": { "width": 40, "height": 10 } },
        { "name": "Panning", "components": [ { "type": "CameraController", "bgTransform": "#bg" } ] },
        { "id": "trolley", "name": "Trolly", "position": [6, -2],
          "components": [ { "type": "BoxCollider2D", "isTrigger": true } ] },
        { "name": "Basket", "position": [-3, 0],
          "components": [ { "type": "BoxCollider2D", "isTrigger": true },
                          { "type": "IndItem", "otherGameObject": "#trolley", "AllowToDrag": true } ] } ] })"),
              "");
    // The controller has to have started before its instance is used below.
    w.tw.Frames(1);
    CameraController& cam = *CameraController::instance;
    w.in.PressAt({-3, 0});
    EXPECT_TRUE(cam.stop);
    // Away from the trolley at (6, -2), so this release is a miss and must free the camera at
    // once. The shop item's test further down covers a release after contact.
    w.in.DragTo({-3, 3});
    EXPECT_TRUE(cam.stop);
    w.in.Release();
    EXPECT_FALSE(cam.stop);
}

// --- the shop item's flight ---

TEST(IndITem2, HoldsTheOtherItemsWhileItFliesAndFreesThemWhenItLands) {
    SpineWorld w;
    w.AddSoundManager();
    auto& shop = w.AddController<test::flags::ShopScene>();
    GameObject& trolley = w.Box("Trolly", {4, -2}, nullptr, {2, 1});
    std::vector<IndITem2*> items;
    const char* names[] = {"Carrot", "Leek", "Chili"};
    for (int i = 0; i < 3; ++i) {
        // Gives x = -4, -2 and 0, the positions that the presses below aim at.
        GameObject& o = w.Box(names[i], {-4.0f + 2.0f * static_cast<float>(i), 2});
        auto& d = o.AddComponent<IndITem2>();
        d.otherGameObject = &trolley;
        d.AllowToDrag = true;
        items.push_back(&d);
        // The shop controller gets the same objects in its own list.
        shop.items.push_back(&o);
    }
    GameObject& carrot = items[0]->gameObject();
    GameObject& leek = items[1]->gameObject();

    w.in.PressAt({-4, 2});
    w.in.DragTo({3.5f, -2}, 10);
    w.StepUntil([&] { return !items[0]->AllowToDrag; });
    for (IndITem2* d : items) {
        EXPECT_FALSE(d->AllowToDrag) << d->gameObject().name();
        EXPECT_FALSE(d->gameObject().GetComponent<Collider2D>()->enabled()) << d->gameObject().name();
    }
    // The trolley is closed too, so nothing else can land in it during the flight.
    EXPECT_FALSE(trolley.GetComponent<Collider2D>()->enabled());
    w.in.Release();

    // Mid-flight, another item cannot be picked.
    w.in.PressAt({-2, 2});
    // Aimed at the leek, whose collider is off and whose permission is gone; it must stay at (-2,
    // 2).
    w.in.DragTo({0, 0});
    w.in.Release();
    EXPECT_EQ(leek.transform().position(), (Vec3{-2, 2, 0}));
    EXPECT_TRUE(w.calls.empty());

    w.tw.Step(1.0);
    EXPECT_EQ(w.CallNames(), (Calls{"ShopScene.ShopingComplete(Carrot)"}));
    EXPECT_EQ(carrot.transform().position(), trolley.transform().position());
    // The item that landed stays closed for good, which is why the loop below starts at 1.
    EXPECT_FALSE(items[0]->AllowToDrag);
    EXPECT_FALSE(carrot.GetComponent<Collider2D>()->enabled());
    for (int i = 1; i < 3; ++i) {
        EXPECT_TRUE(items[static_cast<size_t>(i)]->AllowToDrag);
        EXPECT_TRUE(items[static_cast<size_t>(i)]->gameObject().GetComponent<Collider2D>()->enabled());
    }
    EXPECT_EQ(SoundManager::counter, 1);

    w.in.PressAt({-2, 2});
    w.in.DragTo({-1, 0});
    EXPECT_NEAR(leek.transform().position().x, -1, 1e-4) << "the others can be carried again";
}

TEST(IndITem2, KeepsTheShopCameraFrozenUntilItHasLanded) {
    SpineWorld w;
    ASSERT_EQ(w.tw.LoadSceneJson("2_ShopScene", R"({ "camera": { "orthographicSize": 5 }, "objects": [
        { "id": "bg", "name": "Background", "sprite": { "width": 40, "height": 10 } },
        { "name": "Panning", "components": [ { "type": "CameraController", "bgTransform": "#bg" } ] },
        { "id": "trolley", "name": "Trolly", "position": [3, -2],
          "components": [ { "type": "BoxCollider2D", "isTrigger": true } ] },
        { "name": "Leek", "position": [-3, 0],
          "components": [ { "type": "BoxCollider2D", "isTrigger": true },
                          { "type": "IndITem2", "otherGameObject": "#trolley", "AllowToDrag": true } ] } ] })"),
              "");
    w.AddController<test::flags::ShopScene>();
    w.tw.Frames(1);
    CameraController& cam = *CameraController::instance;
    w.in.PressAt({-3, 0});
    EXPECT_TRUE(cam.stop);
    w.in.DragTo({2.5f, -2}, 10);
    // Makes sure the contact is found before the release; otherwise the release would count as a
    // miss and free the camera.
    w.in.Hold(3);
    w.in.Release();
    EXPECT_TRUE(cam.stop) << "a release after the contact does not unfreeze";
    // Long enough for the flight to end, which is what frees the camera here.
    w.tw.Step(1.1);
    EXPECT_FALSE(cam.stop);
    EXPECT_EQ(w.CallNames(), (Calls{"ShopScene.ShopingComplete(Leek)"}));
}

// --- the plate ---

TEST(PlateDrag, TouchingItsTargetWithoutPermissionDoesNothing) {
    SpineWorld w;
    w.AddController<test::flags::Chowin>();
    GameManager::Instance().ChowinBool = true;
    GameObject& pan = w.Box("Pan", {0, 0});
    // Closed during the setup and opened just before the step, so the overlap begins as a new
    // contact, as for the lid above. There the item places itself; here the missing permission
    // must prevent it.
    pan.GetComponent<Collider2D>()->SetEnabled(false);
    GameObject& hint = w.tw.Create("Hint");
    GameObject& plate = w.Box("Plate", {0.2f, 0.1f});
    auto& d = plate.AddComponent<PlateDrag>();
    d.otherGameObject = &pan;
    d.Indication = &hint;
    // Far from where the plate stands, so a placement that did happen would show in the position
    // check.
    d.PositionToMoveObjectSecond = {3, 3, 0};
    pan.GetComponent<Collider2D>()->SetEnabled(true);
    w.tw.Step(1);
    EXPECT_EQ(plate.transform().position(), (Vec3{0.2f, 0.1f, 0}));
    EXPECT_TRUE(plate.GetComponent<Collider2D>()->enabled());
    EXPECT_TRUE(w.calls.empty());
}

// The same tipping with and without a change of size; endScale is what the plate must have when it
// reports.
struct PlateCase {
    bool rescale;
    Vec3 endScale;
};

class PlateTips : public ::testing::TestWithParam<PlateCase> {};

TEST_P(PlateTips, ToItsPoseInHalfASecondThenReports) {
    SpineWorld w;
    w.AddController<test::flags::DumplingScene>();
    GameManager::Instance().DumplingBool = true;
    GameObject& pot = w.Box("Pot", {3, 0});
    GameObject& hint = w.tw.Create("Hint");
    GameObject& plate = w.Box("Plate", {-3, 0});
    auto& d = plate.AddComponent<PlateDrag>();
    d.otherGameObject = &pot;
    d.Indication = &hint;
    d.PositionToMoveObjectSecond = {3.5f, 1.5f, 0};
    d.RotationAsNeeded = {0, 0, -70};
    // Set in both rows, so that the switch on the next line alone decides whether it is applied.
    // With the switch off the plate keeps (1, 1, 1).
    d.scallingFor_CurrentObj = {0.6f, 0.6f, 0.6f};
    d.ScalingBool_Gameobj = GetParam().rescale;
    d.AllowToDrag = true;

    w.in.PressAt({-3, 0});
    w.in.DragTo({2.5f, 0}, 10);
    const double contact = w.StepUntil([&] { return !d.AllowToDrag; });
    // Unlike the ingredient hop, which closes its target at the contact.
    EXPECT_TRUE(pot.GetComponent<Collider2D>()->enabled()) << "the target keeps its collider";
    const double called = w.StepUntil([&] { return !w.calls.empty(); });
    EXPECT_NEAR(called - contact, 0.5, test::kFrameSlack);
    // Checked at the moment of the report without further stepping: position, angle and scale must
    // all be final by then.
    EXPECT_EQ(plate.transform().position(), d.PositionToMoveObjectSecond);
    // The angle is expected with its sign, as -70 and not as 290.
    EXPECT_NEAR(plate.transform().eulerAngles().z, -70, 1e-3);
    EXPECT_EQ(plate.transform().localScale(), GetParam().endScale);
    EXPECT_EQ(w.CallNames(), (Calls{"DumplingScene.VegiesPlacement"}));
}

INSTANTIATE_TEST_SUITE_P(Scaling, PlateTips,
                         ::testing::Values(PlateCase{false, {1, 1, 1}}, PlateCase{true, {0.6f, 0.6f, 0.6f}}),
                         [](const auto& p) {
                             // Names the two runs after what happens to the scale, the one thing
                             // in which they differ.
                             return std::string(p.param.rescale ? "Rescaled" : "KeepsItsSize");
                         });

}  // namespace
}  // namespace ws
