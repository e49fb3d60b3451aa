/*
 * Runs the vegetables through the same turn one after another: offer, cut three slices, carry
 * away, next. The player's drags enter through CutVegieDisplay, KnifeActive and MakingParent, and
 * the routines they start do the timed moves between them. `counter` selects the entry in Vegies,
 * VegieCollection and SpriteCollection alike, while VegieCounter selects the slice under the
 * knife. CarryAway moves both on at the end of a turn, and OnBoard and Slice read them afresh on
 * each call, so a reference to the current object has to be taken before they change.
 */
#include "game/scenes/vegie_scene.h"

#include "game/interaction/active_other_obj_drag.h"
#include "game/interaction/hint_pointer.h"
#include "game/interaction/make_parent_drag.h"
#include "game/state/game_manager.h"
#include "game/state/scene_catalogue.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"
#include "platform/render/animator.h"
#include "platform/render/sprite_renderer.h"

namespace ws {

namespace {
constexpr float kChickenDropY = -20;  // local: well below the board
constexpr float kJumpPower = 0.5f;
}  // namespace

Ref<vegieScene> vegieScene::Instance;

void vegieScene::Describe(TypeInfo<vegieScene>& t) {
    t.Field("Plate", &vegieScene::Plate).Required("the vegetable tray");
    t.Field("Knife1", &vegieScene::Knife1).Needs<ActiveOtherObjDrag>("the knife to drag");
    t.Field("Knife2", &vegieScene::Knife2).Needs<Animator>("the cutting knife and its chop");
    t.Field("Indication", &KitchenController::Indicator).Needs<HintPointer>("the hint pointer");
    t.Field("Plate2", &vegieScene::Plate2).Required("the plate that takes the cut vegetables");
    t.Field("bg", &vegieScene::bg).Required("the scene's next part");
    t.Field("VegieBg", &vegieScene::VegieBg).Required("the preparation stage");
    t.Field("NextBtn", &vegieScene::NextBtn).Required("the next button");
    // The chicken fields carry no Required, because only the chicken variant uses them; the code
    // tests them for null instead.
    t.Field("Chicken1", &vegieScene::Chicken1);
    t.Field("Chicken2", &vegieScene::Chicken2);
    t.Field("popUp", &vegieScene::popUp).Required("the intro pop-up");
    t.Field("Loading", &vegieScene::Loading).Required("the loading overlay");
    t.Field("Vegies", &vegieScene::Vegies).Required("the whole vegetables").AtLeast(1);
    t.Field("VegieCollection", &vegieScene::VegieCollection)
        .Needs<MakeParentDrag>("the vegetables on the board")
        .Children(kSlices, "the vegetables on the board, slices 0 to 2 first");
    t.Field("ChickenCollection", &vegieScene::ChickenCollection);
    t.Field("SpriteCollection", &vegieScene::SpriteCollection);
    t.Method("VegieSelection", &vegieScene::VegieSelection);
    // Completed and SetBgSceneACtive are also started by name through Invoke, so the strings here
    // and in those calls have to stay the same.
    t.Method("CutVegieDisplay", &vegieScene::CutVegieDisplay);
    t.Method("KnifeActive", &vegieScene::KnifeActive);
    t.Method("MakingParent", &vegieScene::MakingParent);
    t.Method("NextTaskCalling", &vegieScene::NextTaskCalling);
    t.Method("Completed", &vegieScene::Completed);
    t.Method("SetBgSceneACtive", &vegieScene::SetBgSceneACtive);
    t.AfterLoad(&vegieScene::CheckLists);
}

// The lists run side by side, one entry a vegetable; the field checks cannot compare them.
bool vegieScene::CheckLists(LoadProblem& problem) {
    // Longer lists pass: `counter` stops at the size of Vegies, so extra entries are not reached.
    if (VegieCollection.size() < Vegies.size()) {
        problem.path = "VegieCollection";
        problem.message =
            "expected an entry on the board for each of the " + std::to_string(Vegies.size()) + " Vegies";
        return false;
    }
    if (SpriteCollection.size() < Vegies.size()) {
        problem.path = "SpriteCollection";
        problem.message = "expected a cut look for each of the " + std::to_string(Vegies.size()) + " Vegies";
        return false;
    }
    return true;
}

void vegieScene::OnFirstFrame() {
    Instance = this;
    GameManager& game = GameManager::Instance();
    // The flag is raised before it is copied, so this scene takes the chicken path on its own
    // first frame. It is not lowered here, and a flag already set elsewhere selects the same path
    // in other scenes.
    if (world().scenes().activeSceneName() == scenes::kDryChiliChicken) game.DryChicken = true;
    chickenVariant_ = game.DryChicken;
    StartRoutine(Intro());
}

Routine vegieScene::Intro() {
    co_await tweens().MoveX(*popUp, 0, 2);
    Hide(*popUp);
    if (chickenVariant_) {
        CleanChicken();
    } else {
        co_await tweens().Move(*Plate, kTraySpot, 0.5f);
        VegieSelection();
    }
}

// The bits drop away all at once; the third to land swaps in the cleaned chicken, which is the
// first thing cut. Vegies from entry 1 on are offered after it.
void vegieScene::CleanChicken() {
    if (Chicken1) Show(*Chicken1);
    PlaySingle(2);
    // At least three pieces that are not null are needed here, since the landing of the third is
    // what starts the cutting.
    for (const ObjectRef& piece : ChickenCollection)
        if (piece) StartRoutine(DropChickenPiece(*piece));
}

Routine vegieScene::DropChickenPiece(GameObject& piece) {
    SetColliderEnabled(piece, false);
    const Transform& at = piece.transform();
    const Vec3 down{at.localPosition().x, kChickenDropY, 0};
    // The drop is worked out in the parent's space, keeping the piece's own x, and then turned
    // into a world position. Without a parent the local position already is the world one.
    const Vec3 to = at.parent() ? at.parent()->TransformPoint(down) : down;
    co_await tweens().Jump(piece, to, kJumpPower, 1, 0.5f);
    // The pieces fall together for the same time, so the count picks a single one to go on.
    // Landings one and two stop here, the third swaps the chickens, and a fourth would stop here
    // as well.
    if (++chickenCounter != kChickenPieces) co_return;
    if (Chicken1) Hide(*Chicken1);
    if (Chicken2) Show(*Chicken2);
    CutVegieDisplay();
}

// `counter` must be below the size of Vegies. Intro calls this at 0, with at least one entry
// required at load, and CarryAway calls it only after its check for the end.
void vegieScene::VegieSelection() {
    GameObject& vegetable = *Vegies[static_cast<size_t>(counter)];
    Show(vegetable);
    CallingPs(vegetable);
    Grant(vegetable);
}

void vegieScene::CutVegieDisplay() {
    PointHintAt(*Knife1);
    Show(*Knife1);
    Grant(*Knife1);
    SetColliderEnabled(*Knife1, true);
}

// Swaps the dragged knife for the cutting one and starts a chain: CutSlice schedules Completed,
// which runs CutSlice again until three slices are done.
void vegieScene::KnifeActive() {
    Hide(*Knife1);
    Show(*Knife2);
    StartRoutine(CutSlice());
}

GameObject& vegieScene::OnBoard() const { return *VegieCollection[static_cast<size_t>(counter)]; }

// Valid while VegieCounter is below kSlices. After the last cut it stands at 3 until CarryAway
// resets it, and child 3 would be a mark or nothing.
GameObject& vegieScene::Slice() const { return OnBoard().transform().GetChild(VegieCounter)->gameObject(); }

// The knife to the slice's left edge, read from where the slice is now; there it chops.
Routine vegieScene::CutSlice() {
    const GameObject& slice = Slice();
    const Vec3 at = slice.transform().position();
    const auto* sprite = slice.GetComponent<SpriteRenderer>();
    // The position is taken as the slice's middle, so half the width is subtracted: a slice at x =
    // 2 that is 1 wide puts the knife at 1.5. Without a sprite the knife goes to the position
    // itself.
    const float halfWidth = sprite ? sprite->bounds().width / 2 : 0;
    co_await tweens().Move(*Knife2, {at.x - halfWidth, at.y, 0}, 0.5f);
    SetColliderEnabled(*Knife2, true);
    if (auto* chop = Knife2->GetComponent<Animator>()) {
        chop->SetEnabled(true);
        // The animator stays enabled between slices, so the second and third chops have to be
        // started by this call.
        chop->Play(chop->currentClip());
    }
    Invoke("Completed", kCompletedDelay);
}

Routine vegieScene::Completed() {
    GameObject& slice = Slice();
    world().log().Debug(slice.name(), &gameObject());
    if (auto* sprite = slice.GetComponent<SpriteRenderer>())
        sprite->SetImage(SpriteCollection[static_cast<size_t>(counter)]);
    co_await tweens().LocalMoveX(slice, slice.transform().localPosition().x + kSliceShift, 0.1f);
    // Counts 1 and 2 go back to CutSlice for the next slice; at 3 the vegetable is finished and
    // the code below runs. `slice` was taken before this step, so it still meant the one just cut.
    if (++VegieCounter < kSlices) {
        co_await CutSlice();
        co_return;
    }
    world().log().Debug("Completed", &gameObject());
    GameObject& cut = OnBoard();
    Grant(cut);
    PlayTaskCue(cut);
    PointHintAt(cut);
    // Off before it hides, so that showing it for the next vegetable does not chop in the air.
    if (auto* chop = Knife2->GetComponent<Animator>()) chop->SetEnabled(false);
    Hide(*Knife2);
    Show(*Knife1);
    // The marks go; the slices stay and travel with the vegetable.
    Transform& board = cut.transform();
    // Runs from the last child down, so removing one does not shift those still to be visited.
    // With five children it destroys 4 and then 3, and slices 0 to 2 remain.
    for (int i = board.childCount() - 1; i >= kSlices; --i) world().Destroy(board.GetChild(i)->gameObject());
    co_await tweens().Move(*Knife1, kKnifeRest, 0.5f);
    // Comes last, so the plate's collider is switched on only once the knife has reached its rest,
    // although the vegetable was granted earlier.
    SetColliderEnabled(*Plate2, true);
}

void vegieScene::MakingParent() {
    PlayTaskCue(OnBoard());
    StartRoutine(CarryAway());
}

Routine vegieScene::CarryAway() {
    GameObject& cut = OnBoard();
    co_await tweens().Move(cut, Plate2->transform().position(), 0.5f);
    // Only after the vegetable has reached the plate does it become a child, so that the plate's
    // next move takes it along.
    cut.transform().SetParent(&Plate2->transform());
    co_await tweens().Move(*Plate2, kCutPlateAway, 0.5f);
    // What the plate carried stays out there; the plate comes back empty.
    Transform& plate = Plate2->transform();
    while (plate.childCount() > 0) plate.GetChild(0)->SetParent(nullptr);
    // Both counters move on together, and before VegieSelection, which reads the new `counter`.
    // With four vegetables it runs from 0 to 3; on reaching 4 the next button shows and the plate
    // stays away.
    ++counter;
    VegieCounter = 0;
    if (counter == static_cast<int>(Vegies.size())) {
        world().log().Debug("VegiesCompleted", &gameObject());
        Show(*NextBtn);
        PlayTaskCue(*VegieBg);
        co_return;
    }
    co_await tweens().Move(*Plate2, kCutPlateSpot, 0.5f);
    VegieSelection();
}

void vegieScene::NextTaskCalling() {
    PlayHitEffect();
    Hide(*VegieBg);
    Show(*Loading);
    // The next part appears kBgDelay seconds after the overlay, so the overlay has that long to
    // run over the hidden stage.
    Invoke("SetBgSceneACtive", kBgDelay);
}

void vegieScene::SetBgSceneACtive() { Show(*bg); }

}  // namespace ws
