#include "game/scenes/dry_chilie_chicken.h"

#include "game/interaction/ind_item.h"
#include "game/interaction/plate_drag.h"
#include "game/interaction/pouring_using_bowl.h"
#include "game/interaction/spoon_drag.h"
#include "game/interaction/stove_btn.h"
#include "game/state/scene_catalogue.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/physics2d/collider2d.h"
#include "platform/engine/world.h"

namespace ws {

// ContainerPlaced and Container share `counter`: soy (1), the stove (2), the pan (3), oil (4),
// the stir (5). The chicken plate, the vegetable plate and the marinade bowl are the plates, on
// Counter2; a fourth plate would serve the dish, though no step offers one.
const DishStep<DryChilieChicken> DryChilieChicken::kSteps[] = {
    {0, Start(), &DryChilieChicken::Intro},                   // the marinade bowl, the soy sauce
    {1, Placed(1), &DryChilieChicken::SoyPoured},             // the chicken plate
    {2, Emptied(1), &DryChilieChicken::ChickenIntoMarinade},  // chicken into the marinade
    {2, Sorted(1), &DryChilieChicken::ChickenRaised},
    {2, Settled(1), &DryChilieChicken::ChickenPlateAway},          // then the bowl waits for a tap
    {3, EveryFrame(), &DryChilieChicken::MarinadeTap},             // shake while it takes colour
    {4, Called("ColorChanged"), &DryChilieChicken::ColorChanged},  // the bowl leaves, the stove comes
    {5, Switched(2), &DryChilieChicken::StoveLit},                 // the pan
    {6, Placed(3), &DryChilieChicken::PanOnStove},                 // the oil
    {7, Placed(4), &DryChilieChicken::OilPoured},                  // smoke, the vegetable plate
    {8, Emptied(2), &DryChilieChicken::VegetablesIntoPan},
    {8, Sorted(2), &DryChilieChicken::VegetablesRaised},
    {8, Settled(2), &DryChilieChicken::VegetablesCooked},  // then the marinade bowl returns
    {9, Emptied(3), &DryChilieChicken::ChickenIntoPan},
    {9, Sorted(3), &DryChilieChicken::ChickenInPanRaised},
    {9, Settled(3), &DryChilieChicken::MarinadeBowlAway},  // then the spoon
    {10, Placed(5), &DryChilieChicken::Stirred},           // the dish is done
    {11, Emptied(4), &DryChilieChicken::ServedIntoBowl},   // a fourth plate: into the serving bowl
    {11, Sorted(4), &DryChilieChicken::ServedRaised},
    {11, Settled(4), &DryChilieChicken::PanAway},
};

std::span<const DishStep<DryChilieChicken>> DryChilieChicken::Steps() { return kSteps; }

Ref<DryChilieChicken> DryChilieChicken::instance;

void DryChilieChicken::Describe(TypeInfo<DryChilieChicken>& t) {
    t.Field("SoyaBowl", &DryChilieChicken::SoyaBowl)
        .Needs<PlateDrag>("the marinade bowl")
        .Needs<Collider2D>();
    t.Field("SoyaBottle", &DryChilieChicken::SoyaBottle).Needs<PouringUsingBowl>("the soy sauce");
    t.Field("ChickenPlate", &DryChilieChicken::ChickenPlate).Needs<PlateDrag>("the chicken plate");
    DescribeSkeleton(t, "Indication");
    t.Field("Stove", &DryChilieChicken::Stove).Required("the stove");
    t.Field("StoveBtn", &DryChilieChicken::StoveBtn).Needs<ws::StoveBtn>("the stove switch");
    t.Field("Bowl", &DryChilieChicken::Bowl).Needs<IndItem>("the pan");
    t.Field("oil", &DryChilieChicken::oil).Needs<PouringUsingBowl>("the oil");
    t.Field("vegiePlate", &DryChilieChicken::vegiePlate).Needs<PlateDrag>("the vegetable plate");
    t.Field("chiliLayer1", &DryChilieChicken::chiliLayer1).Required("the cooked vegetables");
    t.Field("Spoon", &DryChilieChicken::Spoon).Needs<SpoonDrag>("the stirring spoon");
    t.Field("CookedLayer", &DryChilieChicken::CookedLayer).Required("the cooked dish");
    t.Field("CompleteBowl", &DryChilieChicken::CompleteBowl).Required("the serving bowl");
    t.Field("ChickenCollection", &DryChilieChicken::ChickenCollection)
        .Needs<SpriteRenderer>("the chicken pieces")
        .AtLeast(1);
    t.Field("VegieCollection", &DryChilieChicken::VegieCollection)
        .Needs<SpriteRenderer>("the vegetable pieces")
        .AtLeast(1);
    t.Field("smokers", &DryChilieChicken::smokers).Required("the pan's smoke");
}

Routine DryChilieChicken::Intro() {
    co_await tweens().Move(*SoyaBowl, {-2.06f, -3, 0}, 0.5f);
    Offer(*SoyaBottle);
}

void DryChilieChicken::SoyPoured() { OfferPlate(*ChickenPlate); }

void DryChilieChicken::ChickenIntoMarinade() { LayOut(ChickenCollection, *SoyaBowl, true); }

void DryChilieChicken::ChickenRaised() { SetSortingOrder(ChickenCollection, 4); }

Routine DryChilieChicken::ChickenPlateAway() {
    co_await SendAway(*ChickenPlate);
    ISAllowMarinate = true;
    PointHintAt(*SoyaBowl);
}

// The bowl is tapped where its collider is, on the frame the press begins.
void DryChilieChicken::MarinadeTap() {
    if (!ISAllowMarinate) return;
    const auto* collider = SoyaBowl->GetComponent<Collider2D>();
    if (!collider || !PressBeganOn(*collider)) return;
    ISAllowMarinate = false;
    ParkHint(HintPark::kTap);
    SetColliderEnabled(*SoyaBowl, false);
    PlayLoop(0);
    tweens().ShakePosition(*SoyaBowl, 0.2f, {0.3f, 0.3f, 0}, 2, 90, true).Loops(-1);
    for (const ObjectRef& piece : ChickenCollection)
        if (auto* sprite = piece->GetComponent<SpriteRenderer>())
            FadeTo(*sprite, kMarinated, kMarinateSeconds);
    Invoke("ColorChanged", kColorChangedDelay);
}

Routine DryChilieChicken::ColorChanged() {
    StopLoop();
    tweens().KillAll(*SoyaBowl);  // the endless shake, left where it is
    co_await tweens().Move(*SoyaBowl, {12.06f, -3, 0}, 0.5f);
    co_await BringStove(*Stove, *StoveBtn);
}

Routine DryChilieChicken::StoveLit() {
    world().log().Debug("Beta", &gameObject());
    OfferDropZone();
    co_await tweens().MoveX(*Bowl, 4.07f, 0.5f);
    Grant(*Bowl);
    PointHintAt(*Bowl);
}

void DryChilieChicken::PanOnStove() { Offer(*oil); }

void DryChilieChicken::OilPoured() {
    smokers->Play();
    OfferPlate(*vegiePlate);
}

void DryChilieChicken::VegetablesIntoPan() {
    LayOut(VegieCollection, *Bowl);
    PlaySingle(3);
}

void DryChilieChicken::VegetablesRaised() { SetSortingOrder(VegieCollection, 4); }

// The pieces give way to the cooked look; the marinade bowl comes back, smaller, to tip over the pan.
Routine DryChilieChicken::VegetablesCooked() {
    Show(*chiliLayer1);
    for (const ObjectRef& piece : VegieCollection) Hide(*piece);
    co_await SendAway(*vegiePlate);
    SoyaBowl->transform().SetLocalScale(kBowlOverPanScale);
    SoyaBowl->GetComponent<PlateDrag>()->RotationAsNeeded = {0, 0, kBowlOverPanAngle};
    co_await tweens().Move(*SoyaBowl, {3.68f, -3, 0}, 0.5f);
    Grant(*SoyaBowl);
    OfferDropZone();
    SetColliderEnabled(*SoyaBowl, true);
    PointHintAt(*SoyaBowl);
}

void DryChilieChicken::ChickenIntoPan() {
    LayOut(ChickenCollection, *Bowl, true);
    PlaySingle(3);
}

void DryChilieChicken::ChickenInPanRaised() { SetSortingOrder(ChickenCollection, 4); }

Routine DryChilieChicken::MarinadeBowlAway() {
    co_await SendAway(*SoyaBowl);
    co_await tweens().Move(*Spoon, {3.39f, -2.05f, 0}, 0.5f);
    CloseDropZone();
    Grant(*Spoon);
    PointHintAt(*Spoon);
}

Routine DryChilieChicken::Stirred() {
    co_await tweens().Move(*Spoon, {14.39f, 2.05f, 0}, 0.5f).Delay(1);
    Hide(*Indicator);
    Unlock(unlock_keys::kWatchAd3);
    ShowFinalButton();
}

void DryChilieChicken::ServedIntoBowl() {
    GameObject& dish = CookedLayer->gameObject();
    dish.transform().SetParent(&CompleteBowl->transform());
    tweens().LocalMove(dish, {-0.53f, 0.82f, 0}, kLayOutSeconds);
    tweens().Rotate(dish, {0, 0, 0}, kLayOutSeconds);
    tweens().Scale(dish, {1, 1, 1}, kLayOutSeconds);
}

void DryChilieChicken::ServedRaised() { CookedLayer->SetSortingOrder(4); }

Routine DryChilieChicken::PanAway() {
    co_await SendAway(*Bowl);
    co_await tweens().Move(*CompleteBowl, {-2.06f, -3, 0}, 0.5f);
}

}  // namespace ws
