// The vegetable preparation stage: its two drags (the vegetable or knife that swaps in what takes
// its place, the cut pieces that go onto the plate), and the stage's step machine in both of its
// ways in — the tray that brings the vegetables, and the chicken cleaned first in the dry chili
// chicken scene — played on a small kitchen through the scripted pointer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/autoplay/auto_player.h"
#include "game/interaction/active_other_obj_drag.h"
#include "game/interaction/controller_registry.h"
#include "game/interaction/hint_pointer.h"
#include "game/interaction/make_parent_drag.h"
#include "game/interaction/step_actions.h"
#include "game/scenes/vegie_scene.h"
#include "platform/engine/static_state.h"
#include "platform/render/animator.h"
#include "tests/game/interaction/object_checks.h"
#include "tests/game/interaction/spine_fixture.h"

namespace ws {
namespace {

using test::SpineWorld;

using test::At;
using test::ColliderOn;
using test::ExpectAt;

// Carries what lies at `from` to `to` and lets go there, a moment later, as a player does.
void Carry(SpineWorld& w, Vec2 from, Vec2 to) {
    // The target is reached in small moves, not one jump, so contact along the way can be noticed.
    // The hold of 3 before letting go lets a contact be handled while the object is still held.
    w.in.PressAt(from);
    w.in.DragTo(to, 12);
    w.in.Hold(3);
    w.in.Release();
}

// --- the two drags, reporting to a stand-in stage ---

class RecordingStage : public Component, public PrepStageController {
public:
    static Ref<RecordingStage> instance;
    std::vector<std::string> calls;

    void OnCreate() override {
        // The reset is registered before the pointer is set, so the static is emptied along with
        // the engine's other registered statics and one test's stage is not seen by the next.
        RegisterStaticReset([] { instance = nullptr; });
        instance = this;
    }
    // Each override records its own name, so a test can compare both which steps were reported and
    // in which order.
    void VegieSelection() override { calls.push_back("VegieSelection"); }
    void CutVegieDisplay() override { calls.push_back("CutVegieDisplay"); }
    void KnifeActive() override { calls.push_back("KnifeActive"); }
    void MakingParent() override { calls.push_back("MakingParent"); }
    void NextTaskCalling() override { calls.push_back("NextTaskCalling"); }
};
Ref<RecordingStage> RecordingStage::instance;

// A world whose preparation stage is the stand-in; the game's binding comes back afterwards.
struct DragWorld : SpineWorld {
    // SetStage installs the new accessor and hands back the one it replaces, which `saved` keeps
    // for the destructor. The lambda looks up the instance at each call, so the stage can be added
    // later by AddStage, or left out to test a missing stage.
    DragWorld()
        : saved(ControllerRegistry::SetStage([]() -> Component* { return RecordingStage::instance.get(); })) {
        AddSoundManager();
        hint = &tw.Create("Hint");
        // Starts away from the origin and from the objects the tests place, so a hint that was
        // parked or pointed at something has visibly moved.
        hint->transform().SetPosition({8, 8, 0});
        table = &tw.Create("Table");
        // The offset makes local and world positions differ. A child at local (-3.5, -0.5) stands
        // at world (-3, 0), which is where the tests press.
        table->transform().SetPosition({0.5f, 0.5f, 0});
    }
    ~DragWorld() { ControllerRegistry::SetStage(saved); }
    RecordingStage& AddStage() { return tw.Create("Stage").AddComponent<RecordingStage>(); }

    ControllerRegistry::Accessor saved;
    GameObject* hint = nullptr;
    GameObject* table = nullptr;  // the carried objects' parent, off the origin
};

// The two flags set on the drag, and the calls the stage should then receive, in order.
struct SwapCase {
    bool forVegies, forKnife;
    std::vector<std::string> calls;
};

class SwapOnContact : public ::testing::TestWithParam<SwapCase> {};

TEST_P(SwapOnContact, TheHeldObjectVanishesUnderTheFingerAndTheStageHearsAtOnce) {
    const SwapCase& c = GetParam();
    DragWorld w;
    RecordingStage& stage = w.AddStage();
    GameObject& board = w.Box("Board", {4, 0});
    GameObject& onBoard = w.tw.Create("OnBoard");
    // Starts switched off, so finding it active later proves that the drag did it.
    onBoard.SetActive(false);
    GameObject& pepper = w.Box("Pepper", {-3.5f, -0.5f}, w.table);
    // Added so that the sorting layer can be read after the swap.
    pepper.AddComponent<SpriteRenderer>();
    auto& drag = pepper.AddComponent<ActiveOtherObjDrag>();
    drag.otherGameObject = &board;
    drag.Indication = w.hint;
    drag.ObjectToActive = &onBoard;
    drag.ForVegies = c.forVegies;
    drag.ForKnife = c.forKnife;
    drag.AllowToDrag = true;
    w.tw.Frames(1);

    // Touching the board while still held places it at once.
    w.in.PressAt({-3, 0});
    w.in.DragTo({3.5f, 0}, 12);
    // No release yet: the checks that follow hold while the finger is still down, so it is the
    // contact that makes the swap and not the letting go.
    w.in.Hold(2);
    EXPECT_FALSE(pepper.activeSelf());
    EXPECT_TRUE(onBoard.activeSelf());
    EXPECT_FALSE(drag.AllowToDrag);
    EXPECT_FALSE(ColliderOn(pepper));
    EXPECT_EQ(pepper.GetComponent<SpriteRenderer>()->layer, SortingLayer::Default);
    ExpectAt(w.hint->transform().position(), HintPark::kAway, "the hint parked");
    EXPECT_EQ(stage.calls, c.calls);
    // It stays where the finger brought it; the release sends nothing back.
    const Vec3 left = pepper.transform().position();
    w.in.DragTo({0, -3});
    w.in.Release();
    EXPECT_EQ(pepper.transform().position(), left);
    // Compared a second time because the release must not report the placement again.
    EXPECT_EQ(stage.calls, c.calls);
}

// The flags are independent: each adds its own call, and with both set the vegetable's call comes
// before the knife's. With neither set the swap still happens but the stage hears nothing.
INSTANTIATE_TEST_SUITE_P(Flags, SwapOnContact,
                         ::testing::Values(SwapCase{true, false, {"CutVegieDisplay"}},
                                           SwapCase{false, true, {"KnifeActive"}},
                                           SwapCase{true, true, {"CutVegieDisplay", "KnifeActive"}},
                                           SwapCase{false, false, {}}),
                         [](const auto& p) {
                             // Builds the test name from the flags: Vegies, Knife, VegiesKnife or
                             // Neither. The last one is needed because GoogleTest does not accept
                             // an empty parameter name.
                             return std::string(p.param.forVegies ? "Vegies" : "") +
                                    (p.param.forKnife ? "Knife" : "") +
                                    (p.param.forVegies || p.param.forKnife ? "" : "Neither");
                         });

TEST(SwapDrag, ReleasedAwayGoesBackInItsParentsSpace) {
    DragWorld w;
    w.AddStage();
    GameObject& board = w.Box("Board", {4, 0});
    GameObject& pepper = w.Box("Pepper", {-3.5f, -0.5f}, w.table);
    auto& drag = pepper.AddComponent<ActiveOtherObjDrag>();
    drag.otherGameObject = &board;
    drag.Indication = w.hint;
    drag.AllowToDrag = true;
    w.tw.Frames(1);
    w.in.PressAt({-3, 0});
    // The world position here would be (-3, 0, 0). Were that stored and then written back as a
    // local position, the pepper would end at world (-2.5, 0.5) instead of where it started.
    EXPECT_EQ(drag.pos, (Vec3{-3.5f, -0.5f, 0})) << "the start, in the table's space";
    w.in.DragTo({0, 2});
    w.in.Release();
    // The release at (0, 2) is far from the board at (4, 0), so there is no contact and the drag
    // restores the stored start.
    EXPECT_EQ(pepper.transform().localPosition(), (Vec3{-3.5f, -0.5f, 0}));
    // The hint has no parent, so it needs the pepper's world position: the table's (0.5, 0.5) plus
    // the local (-3.5, -0.5).
    ExpectAt(w.hint->transform().position(), {-3, 0, 0}, "the hint on what to pick up");
}

TEST(CollectDrag, ThePlateTakesThePiecesOnceAndNothingMoreUntilTheStageOpensItAgain) {
    DragWorld w;
    RecordingStage& stage = w.AddStage();
    GameObject& plate = w.Box("Plate", {4, 0});
    GameObject& cut = w.Box("Cut", {-3.5f, -0.5f}, w.table);
    auto& drag = cut.AddComponent<MakeParentDrag>();
    drag.otherGameObject = &plate;
    drag.Indication = w.hint;
    drag.AllowToDrag = true;
    w.tw.Frames(1);

    w.in.PressAt({-3, 0});
    w.in.DragTo({3.5f, 0}, 12);
    // Taken while the finger is still down; comparing with it after the hold and the release shows
    // that neither moved the pieces.
    const Vec3 left = cut.transform().position();
    w.in.Hold(3);
    w.in.Release();
    // Exactly one call, although the pieces stay on the plate through the hold and the release.
    EXPECT_EQ(stage.calls, std::vector<std::string>{"MakingParent"});
    EXPECT_FALSE(drag.AllowToDrag);
    EXPECT_FALSE(ColliderOn(cut));
    EXPECT_FALSE(ColliderOn(plate)) << "the plate takes no second contact";
    ExpectAt(w.hint->transform().position(), HintPark::kAway, "the hint parked");
    EXPECT_EQ(cut.transform().position(), left) << "left where the finger brought it";
    EXPECT_GT(left.x, 0);

    // Offered again with its collider on, the plate still has its own off: no second placement.
    drag.AllowToDrag = true;
    // The placement switched this collider off as well as AllowToDrag. Both must be restored, or
    // the second press would not pick the pieces up and the test would prove nothing about the
    // plate.
    SetColliderEnabled(&cut, true);
    w.in.PressAt(At(cut));
    // Pulls back to x = 2 first and then returns to 3.8, so the plate is approached afresh and not
    // merely still touched.
    w.in.DragTo({2, 0});
    w.in.DragTo({3.8f, 0});
    w.in.Hold(3);
    w.in.Release();
    // The one call is still the first placement's; a second contact would have made it two.
    EXPECT_EQ(stage.calls.size(), 1u);
}

TEST(StageDrags, WithoutARunningStageTheLostStepIsLogged) {
    // With no RecordingStage created, the accessor returns null when the knife tries to report its
    // step.
    DragWorld w;  // no stage in this world
    GameObject& board = w.Box("Board", {4, 0});
    GameObject& knife = w.Box("Knife", {-3.5f, -0.5f}, w.table);
    auto& drag = knife.AddComponent<ActiveOtherObjDrag>();
    drag.otherGameObject = &board;
    drag.Indication = w.hint;
    drag.ForKnife = true;
    drag.AllowToDrag = true;
    w.tw.Frames(1);
    Carry(w, {-3, 0}, {3.5f, 0});
    EXPECT_TRUE(w.tw.log().Contains("no running vegieScene to call KnifeActive on; the step is lost"));
}

// --- the stage on a small kitchen ---

// A preparation stage from the kit's prefabs: `vegetables` on the tray (the first the chicken's
// turn when `chicken`), each with its three slices on the board and two marks, and the chicken's
// `chickenBits` to clean.
std::string StageJson(int vegetables, bool chicken = false, int chickenBits = 3) {
    // Pieces of JSON text filled by the loops and joined at the end. `whole` and `onBoard` hold
    // objects that follow others in their lists, so each entry starts with a comma; the rest open
    // their lists or stand alone in them, so the comma is left out before the first entry.
    std::string whole, onBoard, vegies, collection, sprites, bits, bitRefs;
    for (int i = 0; i < vegetables; ++i) {
        const std::string n = std::to_string(i);
        // The chicken takes index 0, so no whole vegetable is made for it. With two vegetables and
        // the chicken, Vegies becomes #chicken1, #veg1 while VegieCollection stays #board0,
        // #board1, and the two lists still match by index.
        const bool chickenTurn = chicken && i == 0;
        if (!chickenTurn)
            whole += R"(, { "id": "veg)" + n + R"(", "name": "Veg)" + n +
                     R"(", "active": false, "position": [0.35, 0.74],
                "sprite": { "image": "shop/bell_pepper.svg", "width": 1.4, "order": 3 },
                "components": [ { "type": "BoxCollider2D", "size": [1.1, 1.2], "isTrigger": true },
                                { "type": "ActiveOtherObjDrag", "otherGameObject": "#board", "ObjectToActive": "#board)" +
                     n + R"(", "Indication": "#hint", "ForVegies": true } ] })";
        // The order of the children matters: the three slices come first, so child k is slice k,
        // and the stem and the mark follow as the two marks. The slices run from right to left, at
        // x 0.8, 0 and -0.8.
        onBoard +=
            R"(, { "id": "board)" + n + R"(", "name": "OnBoard)" + n +
            R"(", "active": false, "position": [0.2, -1.95],
            "components": [ { "type": "BoxCollider2D", "size": [2.6, 1.3], "isTrigger": true },
                            { "type": "MakeParentDrag", "otherGameObject": "#plate2", "Indication": "#hint" } ],
            "children": [
              { "name": "Slice)" +
            n +
            R"(a", "position": [0.8, 0], "sprite": { "image": "drychicken/pepper_0.svg", "width": 0.8, "order": 3 } },
              { "name": "Slice)" +
            n +
            R"(b", "position": [0, 0], "sprite": { "image": "drychicken/pepper_1.svg", "width": 0.8, "order": 3 } },
              { "name": "Slice)" +
            n +
            R"(c", "position": [-0.8, 0], "sprite": { "image": "drychicken/pepper_2.svg", "width": 0.8, "order": 3 } },
              { "name": "Stem", "position": [-1.25, 0], "sprite": { "image": "drychicken/pepper_stem.svg", "width": 0.8 } },
              { "name": "Mark", "position": [0, 0.4] } ] })";
        // One entry for each turn goes into all three lists, as the scene refuses to load when a
        // list does not cover every vegetable.
        vegies += std::string(i ? ", " : "") + (chickenTurn ? "\"#chicken1\"" : "\"#veg" + n + "\"");
        collection += std::string(i ? ", " : "") + "\"#board" + n + "\"";
        sprites += std::string(i ? ", " : "") + "\"drychicken/pepper_cut.svg\"";
    }
    // The bits stand one unit apart from x = -1: three of them at -1, 0 and 1, a fourth at 2.
    for (int k = 0; k < chickenBits; ++k) {
        bits += std::string(k ? ", " : "") + R"({ "id": "bit)" + std::to_string(k) +
                R"(", "name": "Bit", "position": [)" + std::to_string(k - 1) + R"(, 0.4],
            "components": [ { "type": "BoxCollider2D", "size": [0.5, 0.4], "isTrigger": true } ] })";
        bitRefs += std::string(k ? ", " : "") + "\"#bit" + std::to_string(k) + "\"";
    }
    // Both ways in share this layout: the raw chicken and its bits are there even when the tray is
    // used, and Chicken2 is the same object as the first entry of VegieCollection. The cut plate
    // starts with its collider disabled, so the stage has to open it before anything can be
    // placed.
    return R"({ "camera": { "orthographicSize": 5, "position": [0, 0, -10] }, "objects": [
        )" +
           test::SoundManagerEntries() + R"(,
        { "prefab": "kitchen/hint", "id": "hint" },
        { "id": "prep", "name": "VegieBg", "components": [ { "type": "CuttingScene" } ], "children": [
          { "prefab": "kitchen/chopping_board", "id": "board" },
          { "prefab": "kitchen/veg_tray", "id": "tray", "children": [ { "name": "Rim" })" +
           whole + R"( ] },
          { "id": "chicken1", "name": "RawChicken", "active": false, "position": [0, -1.95], "children": [ )" +
           bits + R"( ] })" + onBoard + R"(,
          { "id": "plate2", "name": "CutPlate", "position": [4.5, 0.98],
            "components": [ { "type": "BoxCollider2D", "size": [3.6, 1.4], "isTrigger": true, "enabled": false } ] },
          { "prefab": "kitchen/knife", "id": "knife1" },
          { "prefab": "kitchen/cutting_knife", "id": "knife2" },
          { "name": "Canvas", "canvas": { "referenceResolution": [1920, 1080], "match": 0.5 }, "children": [
            { "prefab": "flow/big_button", "id": "next", "name": "Next", "active": false,
              "button": { "onClick": [ { "target": "#stage", "method": "NextTaskCalling" } ] } } ] } ] },
        { "id": "popup", "name": "Popup", "position": [-14, 0] },
        { "id": "bg", "name": "bg", "active": false },
        { "id": "overlay", "name": "Overlay", "active": false },
        { "id": "stage", "name": "Stage", "components": [ { "type": "vegieScene", "Plate": "#tray", "Knife1": "#knife1", "Knife2": "#knife2",
            "Indication": "#hint", "Plate2": "#plate2", "bg": "#bg", "VegieBg": "#prep", "NextBtn": "#next",
            "Chicken1": "#chicken1", "Chicken2": "#board0", "popUp": "#popup", "Loading": "#overlay",
            "Vegies": [)" +
           vegies + R"(], "VegieCollection": [)" + collection + R"(], "ChickenCollection": [)" + bitRefs +
           R"(], "SpriteCollection": [)" + sprites + R"(] } ] } ] })";
}

class PrepStageTest : public ::testing::Test {
protected:
    // The scene's name selects the way in, and the JSON must agree with it, so both follow from
    // the same `chicken` argument. The function returns void because the ASSERT macros leave it
    // with a plain return.
    void Load(int vegetables, bool chicken = false, int chickenBits = 3) {
        ASSERT_EQ(w.tw.LoadSceneJson(chicken ? "5_DryChilieChicken" : "4_Kitchen",
                                     StageJson(vegetables, chicken, chickenBits)),
                  "");
        // The stage is looked up only after a first frame has run.
        w.tw.Frames(1);
        stage = vegieScene::Instance.get();
        ASSERT_NE(stage, nullptr);
    }
    GameObject& Hint() { return *stage->Indicator; }
    Vec3 HintAt() { return Hint().transform().position(); }
    bool HintShown() { return Hint().GetComponent<HintPointer>()->shown(); }
    // In the chicken scene, index 0 is the raw chicken and the vegetables start at 1.
    GameObject& Whole(int i) { return *stage->Vegies[static_cast<size_t>(i)]; }
    GameObject& OnBoard(int i) { return *stage->VegieCollection[static_cast<size_t>(i)]; }
    // Valid for k from 0 to 2, where the slices are; the children after them are the marks, which
    // are gone after the third cut.
    GameObject& SliceOf(GameObject& v, int k) { return v.transform().GetChild(k)->gameObject(); }
    GameObject& Board() { return *w.tw->Find("Board"); }
    // The knife where its blade stands at the slice's left edge.
    Vec3 LeftEdgeOf(GameObject& slice) {
        // Half the drawn width is taken from the centre: a slice 0.8 wide centred at x = 1 puts
        // the knife at 0.6. The result holds for the moment of the call, so a slice that moves
        // afterwards needs a new one.
        const Vec3 p = slice.transform().position();
        return {p.x - slice.GetComponent<SpriteRenderer>()->bounds().width / 2, p.y, 0};
    }
    void PutOnBoard(GameObject& vegetable) { Carry(w, At(vegetable), At(Board())); }
    // The knife onto the board, then the three cuts, to where the cut vegetable is offered.
    void CutAll() {
        // Needs the vegetable to lie on the board already and the knife to be on offer.
        Carry(w, At(*stage->Knife1), At(Board()));
        // The wait ends as soon as the third cut is counted; StepUntil's result must be above
        // zero, so running out the 5 seconds fails here.
        ASSERT_GT(w.StepUntil([&] { return stage->slice() == vegieScene::kSlices; }, 5), 0);
        w.tw.Step(0.6);  // the knife back at rest, the plate open
    }
    void ToPlate(GameObject& cut) {
        // Comes after CutAll, because the plate takes contacts only once the knife is back at
        // rest.
        Carry(w, At(cut), At(*stage->Plate2));
        w.tw.Step(1.1);  // onto the plate and away with it
    }

    SpineWorld w;
    vegieScene* stage = nullptr;
};

TEST_F(PrepStageTest, TheTraySlidesInAndEachVegetableThenTheKnifeIsOfferedWithTheHandOnIt) {
    Load(2);
    EXPECT_FALSE(stage->cleansChicken());
    EXPECT_FALSE(GameManager::Instance().DryChicken);
    // Long enough for the tray to arrive, the popup to go and the first vegetable to be offered.
    w.tw.Step(2.55);
    ExpectAt(stage->Plate->transform().position(), vegieScene::kTraySpot, "the tray in");
    EXPECT_FALSE(stage->popUp->activeSelf());
    ASSERT_TRUE(Whole(0).activeSelf());
    EXPECT_FALSE(Whole(1).activeSelf());
    EXPECT_TRUE(Whole(0).GetComponent<ActiveOtherObjDrag>()->AllowToDrag);
    EXPECT_TRUE(HintShown());
    ExpectAt(HintAt(), Whole(0).transform().position(), "the hand on the vegetable");

    PutOnBoard(Whole(0));
    EXPECT_FALSE(Whole(0).activeSelf());
    EXPECT_TRUE(OnBoard(0).activeSelf());
    EXPECT_TRUE(stage->Knife1->GetComponent<ActiveOtherObjDrag>()->AllowToDrag);
    EXPECT_TRUE(ColliderOn(*stage->Knife1));
    ExpectAt(HintAt(), stage->Knife1->transform().position(), "the hand on the knife");
}

TEST_F(PrepStageTest, TheKnifeGoesToEachSlicesLeftEdgeAsTheSliceIsWhenTheMoveStarts) {
    Load(1);
    w.tw.Step(2.55);
    PutOnBoard(Whole(0));
    GameObject& v = OnBoard(0);
    Carry(w, At(*stage->Knife1), At(Board()));
    EXPECT_FALSE(stage->Knife1->activeSelf());
    ASSERT_TRUE(stage->Knife2->activeSelf());
    // Read before the move ends, so the arrival is compared with a position worked out
    // independently of the knife.
    const Vec3 first = LeftEdgeOf(SliceOf(v, 0));
    // Slice 1 is moved while the knife is still on its way to slice 0: its move reads it later.
    SliceOf(v, 1).transform().SetLocalPosition({-0.3f, 0.25f, 0});
    const Vec3 second = LeftEdgeOf(SliceOf(v, 1));

    // The knife's animator is switched on when the chopping starts, which marks its arrival at the
    // slice.
    ASSERT_GT(w.StepUntil([&] { return stage->Knife2->GetComponent<Animator>()->enabled(); }, 1), 0);
    ExpectAt(stage->Knife2->transform().position(), first, "at slice 0");
    // The cut: 0.5 s of chopping, the slice takes the cut look and moves 0.21 right, then the knife
    // goes on to the next slice.
    w.tw.Step(0.4);
    EXPECT_EQ(SliceOf(v, 0).GetComponent<SpriteRenderer>()->image, "drychicken/pepper_0.svg");
    w.tw.Step(0.25);
    EXPECT_EQ(SliceOf(v, 0).GetComponent<SpriteRenderer>()->image, "drychicken/pepper_cut.svg");
    ASSERT_GT(w.StepUntil([&] { return stage->slice() == 1; }, 1), 0);
    // The shift is added to the slice's own start in the vegetable's space: 0.8 + 0.21 = 1.01.
    EXPECT_NEAR(SliceOf(v, 0).transform().localPosition().x, 0.8f + vegieScene::kSliceShift, 1e-4);
    w.tw.Step(0.55);
    ExpectAt(stage->Knife2->transform().position(), second, "at slice 1 where it was moved to");
    EXPECT_TRUE(w.tw.log().Contains("Slice0a"));
    // The knife has reached slice 1 but its chop has not sounded yet, so only the first cut is
    // counted.
    EXPECT_EQ(w.PlayedCount("chop.wav"), 1) << "one chop a cut";
}

TEST_F(PrepStageTest, MarksGoOnlyAfterTheThirdCutAndTheSlicesTravelWithTheVegetable) {
    Load(2);
    w.tw.Step(2.55);
    PutOnBoard(Whole(0));
    GameObject& v = OnBoard(0);
    Carry(w, At(*stage->Knife1), At(Board()));
    // A count of 2 means that slices 0 and 1 are cut and the last one is still to come.
    ASSERT_GT(w.StepUntil([&] { return stage->slice() == 2; }, 4), 0);
    // A little time passes before the count, so marks removed too early would be missed from it: 3
    // slices and 2 marks make 5.
    w.tw.Frames(2);
    EXPECT_EQ(v.transform().childCount(), 5) << "two cuts: the marks are still there";
    EXPECT_FALSE(v.GetComponent<MakeParentDrag>()->AllowToDrag);

    ASSERT_GT(w.StepUntil([&] { return stage->slice() == 3; }, 2), 0);
    w.tw.Frames(1);
    ASSERT_EQ(v.transform().childCount(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(SliceOf(v, k).GetComponent<SpriteRenderer>()->image, "drychicken/pepper_cut.svg")
            << "slice " << k;
    EXPECT_TRUE(w.tw.log().Contains("Completed"));
    EXPECT_EQ(w.PlayedCount("chop.wav"), 3);
    EXPECT_TRUE(v.GetComponent<MakeParentDrag>()->AllowToDrag);
    ExpectAt(HintAt(), v.transform().position(), "the hand on the cut vegetable");
    EXPECT_FALSE(stage->Knife2->activeSelf());
    EXPECT_TRUE(stage->Knife1->activeSelf());
    EXPECT_FALSE(stage->Knife1->GetComponent<ActiveOtherObjDrag>()->AllowToDrag)
        << "not offered until the next vegetable";
    // Checked before and after the knife's return, as a plate that opened at once would pass the
    // later check alone.
    EXPECT_FALSE(ColliderOn(*stage->Plate2)) << "open only once the knife is back";
    w.tw.Step(0.55);
    ExpectAt(stage->Knife1->transform().position(), vegieScene::kKnifeRest, "the knife back at rest");
    EXPECT_TRUE(ColliderOn(*stage->Plate2));

    ToPlate(v);
    ExpectAt(v.transform().position(), vegieScene::kCutPlateAway, "carried out of view");
    // The cut vegetable has to leave the plate's hierarchy out there, otherwise it would travel
    // back with the plate for the next one.
    EXPECT_EQ(v.transform().parent(), nullptr) << "left out there when the plate comes back";
    EXPECT_EQ(v.transform().childCount(), 3) << "with its slices";
    // The stage has moved on to the next index and its slice count starts again from 0.
    EXPECT_EQ(stage->vegetable(), 1);
    EXPECT_EQ(stage->slice(), 0);
    w.tw.Step(0.55);
    ExpectAt(stage->Plate2->transform().position(), vegieScene::kCutPlateSpot, "the plate back for the next");
    EXPECT_TRUE(Whole(1).activeSelf());
    ExpectAt(HintAt(), Whole(1).transform().position(), "the hand on the next vegetable");
    EXPECT_FALSE(stage->NextBtn->activeSelf());
}

TEST_F(PrepStageTest, TheNextButtonComesAfterTheLastVegetableAndLeadsOnToTheNextPart) {
    Load(1);
    w.tw.Step(2.55);
    PutOnBoard(Whole(0));
    CutAll();
    ToPlate(OnBoard(0));
    EXPECT_TRUE(stage->NextBtn->activeSelf()) << "a single vegetable: done after it";
    EXPECT_TRUE(w.tw.log().Contains("VegiesCompleted"));

    // Calls the method that the button's onClick names in StageJson, without going through the
    // pointer.
    stage->NextTaskCalling();  // as the button's press does
    EXPECT_EQ(w.PlayedCount("whoosh.wav"), 1);
    EXPECT_FALSE(stage->VegieBg->activeSelf());
    EXPECT_TRUE(stage->Loading->activeSelf());
    // The loading overlay covers the change: the next part is still hidden 3.85 s after the press
    // and shown by 3.95 s.
    w.tw.Step(3.85);
    EXPECT_FALSE(stage->bg->activeSelf());
    w.tw.Step(0.1);
    EXPECT_TRUE(stage->bg->activeSelf());
}

TEST_F(PrepStageTest, InTheDryChiliChickenSceneTheChickenIsCleanedAndCutFirst) {
    Load(2, true);
    EXPECT_TRUE(GameManager::Instance().DryChicken) << "the scene raises the dish's flag";
    EXPECT_TRUE(stage->cleansChicken());
    // Stops while the cleaning has begun but the bits have not all landed, so the raw chicken is
    // still showing.
    w.tw.Step(2.05);
    EXPECT_TRUE(stage->Chicken1->activeSelf());
    // Nothing has been cut yet, so this one chop can only come from the cleaning.
    EXPECT_EQ(w.PlayedCount("chop.wav"), 1) << "clip 2 of the single sounds as the cleaning starts";
    ExpectAt(stage->Plate->transform().position(), {-14, -0.46f, 0}, "no tray in this scene");
    w.tw.Step(0.5);
    for (const ObjectRef& bit : stage->ChickenCollection) {
        // The bits start at y 0.4 in the chicken's space and fall out of view to -20.
        EXPECT_NEAR(bit->transform().localPosition().y, -20, 1e-3);
        EXPECT_FALSE(ColliderOn(*bit));
    }
    EXPECT_FALSE(stage->Chicken1->activeSelf());
    EXPECT_TRUE(OnBoard(0).activeSelf()) << "the cleaned chicken is the first thing cut";
    EXPECT_TRUE(stage->Knife1->GetComponent<ActiveOtherObjDrag>()->AllowToDrag);
    EXPECT_FALSE(Whole(1).activeSelf());

    // PutOnBoard is not needed first: the cleaned chicken is switched on directly on the board.
    CutAll();
    ToPlate(OnBoard(0));
    w.tw.Step(0.55);
    EXPECT_TRUE(Whole(1).activeSelf()) << "the vegetables come after the chicken";
}

// The bits land in any order; the third to land, whichever it is, goes on, and only it.
TEST_F(PrepStageTest, TheChickenGoesOnWithTheThirdBitToLandWhicheverItIs) {
    // With 4 bits and 1 stopped, exactly three land and the stage goes on. With all 4 landing, the
    // extra one leaves it there. With 3 bits and 1 stopped, two land and the stage waits.
    const struct {
        int bits, stopped;
        bool goesOn;
    } cases[] = {{4, 1, true}, {4, 0, true}, {3, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.stopped) + " stopped");
        // A world for each case, so that landed bits and running tweens are not carried over from
        // the one before.
        SpineWorld world;
        ASSERT_EQ(world.tw.LoadSceneJson("5_DryChilieChicken", StageJson(1, true, c.bits)), "");
        world.tw.Frames(1);
        vegieScene& s = *vegieScene::Instance.get();
        // Just after the bits start to fall and before they land, the time in which stopping one
        // still matters.
        world.tw.Step(2.02);
        ASSERT_EQ(s.ChickenCollection.size(), static_cast<size_t>(c.bits));
        // Stops the first bits in the list, so their landings are not counted; in the first case
        // the third to land is then one of bits 1 to 3, and not tied to index 2.
        for (int k = 0; k < c.stopped; ++k)
            world.tw->tweens().KillAll(*s.ChickenCollection[static_cast<size_t>(k)]);
        world.tw.Step(0.55);
        EXPECT_EQ(s.droppedChickenPieces(), c.bits - c.stopped);
        EXPECT_EQ(s.Chicken2->activeSelf(), c.goesOn);
        EXPECT_EQ(s.Knife1->GetComponent<ActiveOtherObjDrag>()->AllowToDrag, c.goesOn);
    }
}

// The stage as a first-time player meets it, and as one who knows it: every step it must act on
// has the hand on what to touch, and the next button leads on.
class PrepStageAutoPlay : public ::testing::TestWithParam<bool> {};

TEST_P(PrepStageAutoPlay, TheTrayVegetablesArePreparedAndTheNextPartShows) {
    SpineWorld w;
    ASSERT_EQ(w.tw.LoadSceneJson("4_Kitchen", StageJson(2)), "");
    AutoPlayer player(w.tw.world(), {.followHints = GetParam(), .print = [](const std::string&) {}});
    // Looked up again on each frame, because no stage exists until the scene has run its first
    // one.
    const vegieScene* stage = nullptr;
    // Each pass lets the player act and then runs a frame. The loop ends when the next part shows,
    // when the player is no longer playing, or after 120 game seconds, and the checks below tell
    // these apart.
    while (w.now() < 120 && player.BeforeFrame() == AutoPlayer::State::Playing) {
        w.tw.Frames(1);
        stage = vegieScene::Instance.get();
        if (stage && stage->bg->activeSelf()) break;
    }
    ASSERT_NE(stage, nullptr);
    EXPECT_TRUE(stage->bg->activeSelf()) << player.stuckReason();
    // One past the last index, so both vegetables are done; the 6 chops are their 2 × 3 cuts.
    EXPECT_EQ(stage->vegetable(), 2);
    EXPECT_EQ(w.PlayedCount("chop.wav"), 6);
}

INSTANTIATE_TEST_SUITE_P(Modes, PrepStageAutoPlay, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& mode) {
                             return mode.param ? "FollowingHints" : "KnowingEverything";
                         });

TEST(PrepStageScene, ListsThatDoNotCoverEveryVegetableFailTheLoad) {
    SpineWorld w;
    std::string json = StageJson(2);
    const std::string sprites =
        R"("SpriteCollection": ["drychicken/pepper_cut.svg", "drychicken/pepper_cut.svg"])";
    // The searched text must match StageJson's output to the letter, including the space after the
    // comma. If the two drift apart, find returns npos and replace throws, so the test cannot pass
    // on an unchanged scene.
    json.replace(json.find(sprites), sprites.size(), R"("SpriteCollection": ["drychicken/pepper_cut.svg"])");
    const std::string error = w.tw.LoadSceneJson("Short", json);
    // The message must name the list at fault and the number of entries it needs, so whoever edits
    // the scene can tell what to add.
    EXPECT_NE(error.find("SpriteCollection"), std::string::npos) << error;
    EXPECT_NE(error.find("a cut look for each of the 2 Vegies"), std::string::npos) << error;
}

}  // namespace
}  // namespace ws
