#include "game/scenes/congee.h"

#include <algorithm>

#include "game/interaction/ind_item.h"
#include "game/interaction/plate_drag.h"
#include "game/interaction/pouring_using_bowl.h"
#include "game/interaction/spoon_drag.h"
#include "game/interaction/stove_btn.h"
#include "game/interaction/vegie_pos.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/physics2d/collider2d.h"
#include "platform/engine/world.h"

namespace ws {

namespace {
// The sound manager's SingleSound entries this dish plays (entry 0 is the stove's own click).
constexpr int kLidClip = 1;
constexpr int kSizzleClip = 2;
constexpr int kWhooshClip = 3;

constexpr float kRiceTick = 0.005f;  // in practice one frame
constexpr float kLookTick = 0.5f;
constexpr float kAlphaStep = 0.05f;  // 20 ticks from one end to the other
constexpr float kHopPower = 0.5f;
constexpr float kHopSeconds = 0.5f;
// The chicken pieces land together; their sizzles follow one another so that each is heard.
constexpr float kPieceSizzleGap = 0.07f;

// One tick of a timed colour change: white, the alpha moved by `delta` and kept within 0..1. A
// stir can leave its layer a step over 1, which must not outlast the finished look's fade.
void NudgeAlpha(SpriteRenderer& layer, float delta) {
    const float alpha = std::clamp(layer.color.a, 0.0f, 1.0f) + delta;
    layer.SetColor({1, 1, 1, std::clamp(alpha, 0.0f, 1.0f)});
}
}  // namespace

// ContainerPlaced and Container share `counter`: the stove is 1, the pot's landing 2, and each
// pour, landing and the stir one more. The two plates are on Counter2.
const DishStep<CongeeBoiling> CongeeBoiling::kSteps[] = {
    {0, Start(), &CongeeBoiling::Intro},                            // the stove slides in
    {1, Switched(1), &CongeeBoiling::StoveLit},                     // the rice pot
    {2, Placed(2), &CongeeBoiling::PotOnStove},                     // the water
    {3, Placed(3), &CongeeBoiling::WaterPoured},                    // the raw rice
    {4, Placed(4), &CongeeBoiling::RicePoured},                     // the lid
    {5, Placed(5), &CongeeBoiling::LidOn},                          // the rice cooks
    {6, EveryFrame(), &CongeeBoiling::LidTap},                      // the lid's tap: pot away, wok in
    {7, Placed(6), &CongeeBoiling::PanOnStove},                     // the oil
    {8, Placed(7), &CongeeBoiling::OilPoured},                      // the vegetable plate
    {9, Emptied(1), &CongeeBoiling::VegetablesIn},
    {9, Sorted(1), &CongeeBoiling::VegetablesRaised},
    {9, Settled(1), &CongeeBoiling::VegetablePlateAway},            // the chicken plate
    {10, Emptied(2), &CongeeBoiling::ChickenIn},
    {10, Sorted(2), &CongeeBoiling::ChickenRaised},
    {10, Settled(2), &CongeeBoiling::ChickenPlateAway},             // the spoon
    // 11: the stir, reported by the spoon's stirring contact.
    {12, Placed(8), &CongeeBoiling::Stirred},                       // the boiled rice
    {13, Placed(9), &CongeeBoiling::RiceIn},                        // the stock
    {14, Placed(10), &CongeeBoiling::StockPoured},                  // the finished look
};

std::span<const DishStep<CongeeBoiling>> CongeeBoiling::Steps() { return kSteps; }

Ref<CongeeBoiling> CongeeBoiling::instance;

void CongeeBoiling::Describe(TypeInfo<CongeeBoiling>& t) {
    using C = CongeeBoiling;
    t.Field("Stove", &C::Stove).Required("the stove");
    t.Field("StoveBtn", &C::StoveBtn).Needs<ws::StoveBtn>("the stove switch");
    DescribeSkeleton(t, "Indication", "FinalBtn");
    t.Field("Bowl", &C::Bowl).Needs<IndItem>("the rice pot");
    t.Field("Jug", &C::Jug).Needs<PouringUsingBowl>("the rice's water jug");
    t.Field("RiceUncookedBowl", &C::RiceUncookedBowl).Needs<PouringUsingBowl>("the raw rice");
    t.Field("Cap", &C::Cap).Needs<IndItem>("the pot's lid");
    t.Field("RiceCkLayer", &C::RiceCkLayer).Required("the cooked rice in the pot");
    t.Field("RiceUnCkLayer", &C::RiceUnCkLayer).Required("the raw rice in the pot");
    t.Field("WaterLayer", &C::WaterLayer).Required("the pot's water");
    t.Field("Bowl2", &C::Bowl2).Needs<IndItem>("the wok");
    t.Field("vegiePlate", &C::vegiePlate).Needs<PlateDrag>("the vegetable plate");
    t.Field("ChickenPlate", &C::ChickenPlate).Needs<PlateDrag>("the chicken plate");
    t.Field("Oil", &C::Oil).Needs<PouringUsingBowl>("the oil");
    t.Field("ColliderToBeActive2", &C::ColliderToBeActive2).Needs<Collider2D>("the wok's spot on the stove");
    t.Field("Spoon", &C::Spoon).Needs<SpoonDrag>("the stirring spoon");
    t.Field("BoiledRice", &C::BoiledRice).Needs<PouringUsingBowl>("the boiled rice");
    t.Field("Pot", &C::Pot).Needs<PouringUsingBowl>("the stock");
    t.Field("CompletedLayer", &C::CompletedLayer).Required("the finished congee");
    t.Field("VegieCollection", &C::VegieCollection).Needs<vegiePos>("a vegetable piece with its slot").AtLeast(1);
    t.Field("ChickenCollection", &C::ChickenCollection).Needs<vegiePos>("a chicken piece with its slot").AtLeast(1);
    t.Field("CongeeCollectionLayer", &C::CongeeCollectionLayer).Required("a layer the finished look replaces");
    t.Field("CookerChild", &C::CookerChild).Required("the rice pot's steam");
    t.Field("SmokePs", &C::SmokePs).Required("the finished congee's steam");
    t.Field("SmokePS2", &C::SmokePS2).Required("the wok's smoke");
}

Routine CongeeBoiling::Intro() {
    co_await BringStove(*Stove, *StoveBtn);
}

Routine CongeeBoiling::StoveLit() {
    world().log().Debug("Beta", &gameObject());
    OfferDropZone();
    co_await tweens().MoveX(*Bowl, 4.07f, 0.5f);
    Grant(*Bowl);
    CallingPs(*Bowl);
}

// The jug and the rice are offered where they slide to, their colliders on from the scene data.
void CongeeBoiling::PotOnStove() {
    OfferPlate(*Jug, {3.68f, -1.97f, 0});
    OfferDropZone();
}

void CongeeBoiling::WaterPoured() { OfferPlate(*RiceUncookedBowl); }

void CongeeBoiling::RicePoured() { OfferPlate(*Cap, {3.71f, -2.37f, 0}, 0.54f); }

void CongeeBoiling::LidOn() {
    PlaySingle(kLidClip);
    CookerChild->Play();
    StartRoutine(RiceColourChange());
}

// One tick a frame, each restarting the sequence, until the raw rice is gone.
Routine CongeeBoiling::RiceColourChange() {
    co_await WaitSeconds(kRiceTick);
    if (RiceUnCkLayer->color.a > 0) {
        NudgeAlpha(*RiceUnCkLayer, -kAlphaStep);
        NudgeAlpha(*WaterLayer, -kAlphaStep);
        NudgeAlpha(*RiceCkLayer, kAlphaStep);
        StartRoutine(RiceColourChange());
        co_return;
    }
    SetColliderEnabled(*Cap, true);
    PointHintAt(*Cap);
    plateBool = true;
}

// The lid is a plain collider while armed: pressed inside it, on the frame the press begins.
void CongeeBoiling::LidTap() {
    if (!plateBool) return;
    const auto* lid = Cap->GetComponent<Collider2D>();
    if (!lid || !PressBeganOn(*lid)) return;
    plateBool = false;
    ParkHint(HintPark::kTap);
    SetColliderEnabled(*Cap, true);
    PlaySingle(kWhooshClip);
    // A lid tapped the moment it is armed may still be settling onto the pot: it hops from there.
    tweens().KillAll(*Cap);
    tweens().Jump(*Cap, kPotAway, kHopPower, 1, kHopSeconds);
    StartRoutine(PotAndLidAway());
}

Routine CongeeBoiling::PotAndLidAway() {
    co_await tweens().Jump(*Bowl, kPotAway, kHopPower, 1, kHopSeconds);
    co_await tweens().MoveX(*Bowl2, 4.07f, 0.5f);
    Grant(*Bowl2);
    SetColliderEnabled(*ColliderToBeActive2, true);
    CallingPs(*Bowl2);
}

void CongeeBoiling::PanOnStove() {
    SetColliderEnabled(*ColliderToBeActive2, false);
    OfferPlate(*Oil);
    OfferDropZone();
}

void CongeeBoiling::OilPoured() {
    SmokePS2->Play();
    OfferPlate(*vegiePlate);
    OfferDropZone();
}

void CongeeBoiling::VegetablesIn() {
    LayOut(VegieCollection, *Bowl2);
    PlaySingle(kSizzleClip);
}

void CongeeBoiling::VegetablesRaised() { SetSortingOrder(VegieCollection, 4); }

Routine CongeeBoiling::VegetablePlateAway() {
    co_await SendAway(*vegiePlate);
    OfferPlate(*ChickenPlate);
}

void CongeeBoiling::ChickenIn() {
    LayOut(ChickenCollection, *Bowl2, true);
    StartRoutine(ChickenSizzles(ChickenCollection.size()));
}

// One sizzle for each piece that hits the wok.
Routine CongeeBoiling::ChickenSizzles(size_t pieces) {
    for (size_t k = 0; k < pieces; ++k) {
        if (k > 0) co_await WaitSeconds(kPieceSizzleGap);
        PlaySingle(kSizzleClip);
    }
}

void CongeeBoiling::ChickenRaised() { SetSortingOrder(ChickenCollection, 4); }

Routine CongeeBoiling::ChickenPlateAway() {
    co_await SendAway(*ChickenPlate);
    co_await tweens().Move(*Spoon, {3.39f, -2.05f, 0}, 0.5f);
    // The spoon would dip into an open drop zone instead of stirring.
    CloseDropZone();
    Grant(*Spoon);
    CallingPs(*Spoon);
}

Routine CongeeBoiling::Stirred() {
    co_await tweens().Move(*Spoon, {14.39f, 2.05f, 0}, 0.5f).Delay(1);
    OfferPlate(*BoiledRice);
    OfferDropZone();
    world().log().Debug("here", &gameObject());
}

void CongeeBoiling::RiceIn() {
    OfferPlate(*Pot, {3.68f, -1.97f, 0});
    OfferDropZone();
    world().log().Debug("here", &gameObject());
}

void CongeeBoiling::StockPoured() {
    SmokePs->Play();
    PlaySingle(kSizzleClip);
    world().log().Debug("Log", &gameObject());
    StartRoutine(FinalLook());
}

// Half a second a tick, each restarting the sequence, until the finished look is fully shown.
Routine CongeeBoiling::FinalLook() {
    co_await WaitSeconds(kLookTick);
    if (CompletedLayer->color.a < 1) {
        NudgeAlpha(*CompletedLayer, kAlphaStep);
        for (const Ref<SpriteRenderer>& layer : CongeeCollectionLayer)
            if (layer) NudgeAlpha(*layer, -kAlphaStep);
        StartRoutine(FinalLook());
        co_return;
    }
    SmokePs->Stop();
    world().log().Debug("CompleteLook", &gameObject());
    ShowFinalButton();
}

}  // namespace ws
