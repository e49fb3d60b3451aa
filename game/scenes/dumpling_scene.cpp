#include "game/scenes/dumpling_scene.h"

#include "game/interaction/ind_item.h"
#include "game/interaction/plate_drag.h"
#include "game/interaction/pouring_using_bowl.h"
#include "game/interaction/spoon_drag.h"
#include "game/interaction/tool_drag.h"
#include "game/interaction/vegie_pos.h"
#include "game/state/scene_catalogue.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/physics2d/collider2d.h"
#include "platform/engine/world.h"

namespace ws {

// Only ContainerPlaced moves `counter` here: pours, landings, the stir and the roll. The mincer and
// the wrappers are pressed directly, tested every frame; the meat plate is the one plate.
const DishStep<DumplingScene> DumplingScene::kSteps[] = {
    {0, Start(), &DumplingScene::Intro},               // pop-up, bowl, flour packet
    {1, Placed(1), &DumplingScene::FlourPoured},       // the dough's water
    {2, Placed(2), &DumplingScene::DoughWaterPoured},  // the spoon
    {3, Placed(3), &DumplingScene::DoughStirred},      // the board; the dough offered
    {4, Placed(4), &DumplingScene::DoughOnBoard},      // the rolling pin
    {5, Placed(5), &DumplingScene::DoughRolled},       // the mincer and the raw meat
    {6, Emptied(1), &DumplingScene::MeatTipped},       // the meat into the hopper
    {6, Sorted(1), &DumplingScene::MeatSunk},
    {6, Settled(1), &DumplingScene::MeatPlateAway},  // the mince plate; the mincer armed
    {7, EveryFrame(), &DumplingScene::MincerPress},  // starts QeemaProcess, step 8
    {9, Placed(6), &DumplingScene::PortionPlaced},   // the next portion
    {9, Placed(7), &DumplingScene::PortionPlaced},
    {9, Placed(8), &DumplingScene::PortionsFilled},   // portions into their wrappers
    {10, EveryFrame(), &DumplingScene::WrapperTaps},  // taps close the wrappers
    {11, Placed(9), &DumplingScene::DumplingPlaced},  // the next dumpling
    {11, Placed(10), &DumplingScene::DumplingPlaced},
    {11, Placed(11), &DumplingScene::Steaming},                  // into the basket, steam
    {12, Called("FinalCalling"), &DumplingScene::FinalCalling},  // unlock, the final button
};

std::span<const DishStep<DumplingScene>> DumplingScene::Steps() { return kSteps; }

Ref<DumplingScene> DumplingScene::instance;

void DumplingScene::Describe(TypeInfo<DumplingScene>& t) {
    t.Field("FlorBowl", &DumplingScene::FlorBowl).Required("the mixing bowl");
    t.Field("Jug", &DumplingScene::Jug).Needs<PouringUsingBowl>("the dough's water jug");
    t.Field("FlorPacket", &DumplingScene::FlorPacket).Needs<PouringUsingBowl>("the flour packet");
    DescribeSkeleton(t, "Indication");
    t.Field("Spoon", &DumplingScene::Spoon).Needs<SpoonDrag>("the stirring spoon");
    t.Field("Loof", &DumplingScene::Loof).Needs<IndItem>("the dough").Needs<SpriteRenderer>("the dough");
    t.Field("CardBoard", &DumplingScene::CardBoard).Required("the dough board");
    t.Field("Belna", &DumplingScene::Belna).Needs<ToolDrag>("the rolling pin");
    t.Field("QeemaMac", &DumplingScene::QeemaMac)
        .Needs<Collider2D>("the mincer, pressed where its collider is")
        .Children(1, "the mincer, its hopper child 0");
    t.Field("RawQeemaPlate", &DumplingScene::RawQeemaPlate).Needs<PlateDrag>("the raw meat plate");
    t.Field("QeemaPlate", &DumplingScene::QeemaPlate)
        .Children(4, "the mince plate, its portions children 1 to 3");
    t.Field("Qeemacut", &DumplingScene::Qeemacut).Required("the mince strand");
    t.Field("BreadPlate", &DumplingScene::BreadPlate).Needs<Collider2D>("the wrappers' plate");
    t.Field("ReadyBox", &DumplingScene::ReadyBox).Required("the steamer basket");
    t.Field("popUp", &DumplingScene::popUp).Required("the intro pop-up");
    t.Field("RawQeemaCollection", &DumplingScene::RawQeemaCollection)
        .AtLeast(4, "the raw meat, pieces 1 to 3 minced")
        .Needs<vegiePos>("the raw meat pieces, laid out in the hopper as on the plate");
    t.Field("QeemaPartsCollection", &DumplingScene::QeemaPartsCollection)
        .AtLeast(3, "the three portions")
        .Needs<IndItem>("the portions");
    t.Field("DumplingCollection", &DumplingScene::DumplingCollection)
        .AtLeast(3, "the three wrappers")
        .Needs<IndItem>("the wrappers")
        .Needs<SpriteRenderer>("the wrappers")
        .Children(1, "the wrappers, whose child 0 goes when they close");
    t.Field("DumplingSprite", &DumplingScene::DumplingSprite).Required("the closed dumpling's picture");
    t.Field("Smoke", &DumplingScene::Smoke).Required("the basket's steam");
    t.AfterLoad(&DumplingScene::CheckSceneData);
}

bool DumplingScene::CheckSceneData(LoadProblem& problem) {
    if (QeemaPartsCollection.size() <= DumplingCollection.size()) return true;
    problem.path = "QeemaPartsCollection";
    problem.message = "each portion needs a wrapper of its own in DumplingCollection";
    return false;
}

// The pop-up, then the bowl, then the flour packet, which offers itself.
Routine DumplingScene::Intro() {
    co_await tweens().MoveX(*popUp, 0, 2);
    Hide(*popUp);
    co_await tweens().Move(*FlorBowl, {-2.06f, -3, 0}, 0.5f);
    Offer(*FlorPacket);
}

void DumplingScene::FlourPoured() { Offer(*Jug); }

Routine DumplingScene::DoughWaterPoured() {
    co_await tweens().Move(*Spoon, {3.39f, -2.05f, 0}, 0.5f);
    // A spoon dipped into an open drop zone would count as dipped and stop stirring.
    CloseDropZone();
    Grant(*Spoon);
    // The pour parked the hand: without it a first-time player would not know the spoon is next.
    CallingPs(*Spoon);
}

Routine DumplingScene::DoughStirred() {
    Tween away = tweens().Move(*Spoon, {14.39f, 2.05f, 0}, 0.5f);
    away.Delay(1);
    co_await away;
    tweens().Move(*CardBoard, {2.92f, -2.83f, 0}, 0.54f);
    SetColliderEnabled(*Loof, true);
    if (auto* item = Loof->GetComponent<IndItem>()) item->SetEnabled(true);
    Grant(*Loof);
    PointHintAt(*Loof);
}

Routine DumplingScene::DoughOnBoard() {
    Loof->transform().SetParent(&CardBoard->transform());
    tweens().LocalMove(*Loof, {0, 0, 0.23f}, 0.5f);
    Tween bowl = tweens().Move(*FlorBowl, {-14.39f, 2.05f, 0}, 0.5f);
    bowl.Delay(1);
    co_await bowl;
    tweens().MoveX(*CardBoard, -0.55f, 0.2f);
    co_await tweens().MoveY(*Belna, -2.4f, 0.4f);
    PointHintAt(*Belna);
    // The dough takes the pin's touches now, and is not carried any more.
    SetColliderEnabled(*Loof, true);
    if (auto* item = Loof->GetComponent<IndItem>()) world().Destroy(*item);
}

Routine DumplingScene::DoughRolled() {
    // The roll took the pin's permission, perhaps under the finger: a pin held on keeps its sound
    // and dust going, so they end with the roll. The roll itself plays no cue: the burst is here.
    if (auto* pin = Belna->GetComponent<ToolDrag>()) {
        if (pin->ToolSound) pin->ToolSound->Stop();
        if (pin->REqPArticle) pin->REqPArticle->Stop();
    }
    PlayTaskCue(*Loof);
    co_await tweens().MoveY(*Belna, -12.4f, 0.4f);
    ParkHint(HintPark::kMince);
    tweens().MoveX(*CardBoard, -14.55f, 0.2f);
    tweens().Move(*QeemaMac, {3.29f, -0.65f, 0}, 0.5f);
    co_await tweens().Move(*RawQeemaPlate, {-4.92f, -3.02f, 0}, 0.5f);
    Grant(*RawQeemaPlate);
    PointHintAt(*RawQeemaPlate);
}

void DumplingScene::MeatTipped() {
    world().log().Debug("jazo", &gameObject());
    LayOut(RawQeemaCollection, QeemaMac->transform().GetChild(0)->gameObject(), true);
}

// Down into the hopper, behind its front wall.
void DumplingScene::MeatSunk() { SetSortingOrder(RawQeemaCollection, 2); }

Routine DumplingScene::MeatPlateAway() {
    co_await SendAway(*RawQeemaPlate);
    co_await tweens().Move(*QeemaPlate, {0.22f, -3.13f, 0}, 0.5f);
    qeMaBool = true;
    PointHintAt(*QeemaMac);
}

// Pressed anywhere on the mincer's collider, on the frame the press begins; once.
void DumplingScene::MincerPress() {
    if (!qeMaBool || !PressBeganOn(*QeemaMac->GetComponent<Collider2D>())) return;
    qeMaBool = false;
    ParkHint(HintPark::kOut);
    PlayLoop(0);
    Show(Qeemacut->gameObject());
    StartRoutine(QeemaProcess());
    ShrinkRawPiece(qeemaCounter);
}

// One step of the strand: it grows until it is a portion long, then the portion drops onto the
// plate and the next one starts from nothing. Each step starts the next, until the third portion.
Routine DumplingScene::QeemaProcess() {
    co_await WaitSeconds(kStrandStepSeconds);
    const Vec2 strand = Qeemacut->size();
    if (strand.y < kStrandLength) {
        Qeemacut->SetSize({strand.x, strand.y + kStrandGrowth});
    } else {
        Hide(Qeemacut->gameObject());
        Show(QeemaPlate->transform().GetChild(qeemaCounter)->gameObject());
        if (++qeemaCounter == 4) {
            StartRoutine(PortionsOut());
            co_return;
        }
        Qeemacut->SetSize({strand.x, 0});
        Show(Qeemacut->gameObject());
        ShrinkRawPiece(qeemaCounter);
    }
    StartRoutine(QeemaProcess());
}

// The mincer goes; the portions are offered while the wrappers come in.
Routine DumplingScene::PortionsOut() {
    StopLoop();
    tweens().MoveX(*QeemaPlate, -4.35f, 0.5f);
    Hide(*QeemaMac);
    Tween wrappers = tweens().Move(*BreadPlate, {3.16f, -3.11f, 0}, 0.5f);
    for (const ObjectRef& portion : QeemaPartsCollection) {
        Grant(*portion);
        SetColliderEnabled(*portion, true);
    }
    SetColliderEnabled(*BreadPlate, false);
    co_await wrappers;
    PointAtNextOffered(QeemaPartsCollection);
}

// The landing parked the hand; two portions may still wait.
void DumplingScene::PortionPlaced() { PointAtNextOffered(QeemaPartsCollection); }

Routine DumplingScene::PortionsFilled() {
    for (const ObjectRef& portion : QeemaPartsCollection) portion->transform().SetParent(nullptr);
    co_await tweens().Move(*QeemaPlate, {-24.92f, -3.02f, 0}, 0.5f);
    for (const ObjectRef& wrapper : DumplingCollection) SetColliderEnabled(*wrapper, true);
    for (size_t k = 0; k < QeemaPartsCollection.size(); ++k)
        QeemaPartsCollection[k]->transform().SetParent(&DumplingCollection[k]->transform());
    for (const ObjectRef& portion : QeemaPartsCollection) portion->transform().SetLocalPosition({0, 0, 0});
    PointHintAt(*DumplingCollection.front());
    DumpleBol = true;
}

// Every wrapper under a press that begins is closed and counted, overlapping ones too; a closed
// wrapper's collider is off, so it counts once. The third closes the last and calls the basket.
void DumplingScene::WrapperTaps() {
    if (!DumpleBol) return;
    bool tapped = false;
    for (const ObjectRef& wrapper : DumplingCollection) {
        const auto* edge = wrapper->GetComponent<Collider2D>();
        if (!edge || !edge->enabled() || !PressBeganOn(*edge)) continue;
        tapped = true;
        if (++dumpingCounter == 3) {
            DumpleBol = false;
            StartRoutine(BasketComes());
        }
        SetColliderEnabled(*wrapper, false);
        world().Destroy(wrapper->transform().GetChild(0)->gameObject());
        if (auto* look = wrapper->GetComponent<SpriteRenderer>()) look->SetImage(DumplingSprite);
    }
    if (!tapped) return;
    PlaySingle(0);
    // While wrappers still wait, the hand goes on to the next one rather than away.
    if (DumpleBol)
        for (const ObjectRef& wrapper : DumplingCollection)
            if (const auto* edge = wrapper->GetComponent<Collider2D>(); edge && edge->enabled()) {
                PointHintAt(*wrapper);
                return;
            }
    ParkHint(HintPark::kTap);
}

Routine DumplingScene::BasketComes() {
    co_await tweens().Move(*ReadyBox, {-3.65f, -2.46f, 0}, 0.5f);
    for (const ObjectRef& dumpling : DumplingCollection) {
        SetColliderEnabled(*dumpling, true);
        Grant(*dumpling);
    }
    // Nothing else would show a first-time player that the dumplings go into the basket.
    PointAtNextOffered(DumplingCollection);
}

void DumplingScene::DumplingPlaced() { PointAtNextOffered(DumplingCollection); }

Routine DumplingScene::Steaming() {
    for (const ObjectRef& dumpling : DumplingCollection)
        dumpling->transform().SetParent(&ReadyBox->transform());
    co_await tweens().Move(*BreadPlate, {24.92f, -3.02f, 0}, 0.5f);
    co_await tweens().Move(*ReadyBox, {0, -2.16f, 0}, 0.5f);
    Smoke->Play();
    PlayLoop(1);
    for (const ObjectRef& dumpling : DumplingCollection)
        if (auto* look = dumpling->GetComponent<SpriteRenderer>()) FadeTo(*look, kSteamed, 2);
    Invoke("FinalCalling", 2);
}

void DumplingScene::FinalCalling() {
    Unlock(unlock_keys::kWatchAd3);
    ShowFinalButton();
    StopLoop();
    PlayTaskCue(*ReadyBox);
}

void DumplingScene::ShrinkRawPiece(int index) {
    tweens().Scale(*RawQeemaCollection[static_cast<size_t>(index)], {0, 0, 0}, 1);
}

void DumplingScene::PointAtNextOffered(const std::vector<ObjectRef>& items) {
    for (const ObjectRef& item : items)
        if (const auto* drag = item->GetComponent<DragComponent>(); drag && drag->AllowToDrag) {
            PointHintAt(*item);
            return;
        }
    ParkHint(HintPark::kAway);
}

}  // namespace ws
