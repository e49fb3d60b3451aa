#include "game/scenes/noodle_stir_fry.h"

#include "game/interaction/ind_item.h"
#include "game/interaction/plate_drag.h"
#include "game/interaction/pouring_using_bowl.h"
#include "game/interaction/spoon_drag.h"
#include "game/interaction/stove_btn.h"
#include "game/interaction/tool_drag.h"
#include "game/interaction/vegie_pos.h"
#include "game/state/scene_catalogue.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/physics2d/collider2d.h"
#include "platform/engine/world.h"

namespace ws {

namespace {
constexpr int kBlanchLoop = 0;
constexpr int kStirLoop = 1;
constexpr int kSizzleClip = 2;
constexpr int kSplashClip = 3;
constexpr float kNoodlesUprightSeconds = 0.5f;
constexpr float kNoodleSpoonAwaySeconds = 1;
}  // namespace

// ContainerPlaced and Container share `counter`: the stove (1), the pan (2), water (3), the
// blanching's end (4), oil (5), the sauces (6, 7, 8), the sauce stir (9). The vegetable plate and
// the noodle bowl are the plates, on Counter2.
const DishStep<Chowin1> Chowin1::kSteps[] = {
    {0, Start(), &Chowin1::Intro},                 // the stove, its switch
    {1, Switched(1), &Chowin1::StoveLit},          // the pan
    {2, Placed(2), &Chowin1::PanOnStove},          // the water
    {3, Placed(3), &Chowin1::WaterPoured},         // the cut vegetables
    {4, Emptied(1), &Chowin1::VegetablesIntoPan},  // into the water
    {4, Sorted(1), &Chowin1::VegetablesRaised},
    {4, Settled(1), &Chowin1::Blanch},          // the plate leaves, then they blanch
    {5, Placed(4), &Chowin1::OfferOil},         // smoke, the oil
    {6, Placed(5), &Chowin1::OfferSecondSauce}, // the sauces, not in field order
    {6, Placed(6), &Chowin1::OfferThirdSauce},
    {6, Placed(7), &Chowin1::OfferFirstSauce},
    {7, Placed(8), &Chowin1::SaucesIn},         // the spoon
    {8, Placed(9), &Chowin1::SauceStirred},     // the spoon leaves, the noodle bowl
    {9, Emptied(2), &Chowin1::NoodlesIntoPan},
    {9, Sorted(2), &Chowin1::NoodlesRaised},
    {9, Settled(2), &Chowin1::NoodleBowlAway},  // then the noodle spoon
    {10, SpoonDipped(), &Chowin1::StirNoodles}, // the dish is done
};

std::span<const DishStep<Chowin1>> Chowin1::Steps() { return kSteps; }

Ref<Chowin1> Chowin1::instance;

void Chowin1::Describe(TypeInfo<Chowin1>& t) {
    t.Field("Stove", &Chowin1::Stove).Required("the stove");
    t.Field("Bowl", &Chowin1::Bowl).Needs<IndItem>("the pan");
    t.Field("oil", &Chowin1::oil).Needs<PouringUsingBowl>("the oil");
    t.Field("Suauce1", &Chowin1::Suauce1).Needs<PouringUsingBowl>("the third sauce offered");
    t.Field("Suauce2", &Chowin1::Suauce2).Needs<PouringUsingBowl>("the first sauce offered");
    t.Field("Suauce3", &Chowin1::Suauce3).Needs<PouringUsingBowl>("the second sauce offered");
    t.Field("Spoon", &Chowin1::Spoon).Needs<SpoonDrag>("the sauce spoon");
    t.Field("StoveBtn", &Chowin1::StoveBtn).Needs<ws::StoveBtn>("the stove switch");
    DescribeSkeleton(t, "Indicator", "FinalBtn");
    t.Field("Plate", &Chowin1::Plate).Needs<PlateDrag>("the plate of cut vegetables");
    t.Field("Jug", &Chowin1::Jug).Needs<PouringUsingBowl>("the water jug");
    t.Field("WaterLayer", &Chowin1::WaterLayer).Required("the water in the pan");
    t.Field("spoon2", &Chowin1::spoon2).Needs<ToolDrag>("the noodle spoon").Needs<Collider2D>();
    t.Field("Spoon3", &Chowin1::Spoon3).Needs<ToolDrag>("the spoon that stirs the noodles");
    t.Field("vermicel", &Chowin1::vermicel).Needs<vegiePos>("the noodles in their bowl");
    t.Field("VermicelBowl", &Chowin1::VermicelBowl).Needs<PlateDrag>("the noodle bowl");
    t.Field("Noodle", &Chowin1::Noodle).Required("the noodles in the pan");
    t.Field("NoodleBreadlayer", &Chowin1::NoodleBreadlayer)
        .Children(1, "the finished stir-fry, its child 0 a sprite too");
    t.Field("VegieCollections", &Chowin1::VegieCollections)
        .Needs<SpriteRenderer>("the cut vegetables")
        .Needs<vegiePos>()
        .AtLeast(1);
    t.Field("Pars", &Chowin1::Pars).Required("the pan's smoke");
}

Routine Chowin1::Intro() {
    co_await BringStove(*Stove, *StoveBtn);
}

Routine Chowin1::StoveLit() {
    world().log().Debug("Beta", &gameObject());
    OfferDropZone();
    co_await tweens().MoveX(*Bowl, 4.07f, 0.5f);
    Grant(*Bowl);
    PointHintAt(*Bowl);  // a first-time player must see what to carry to the stove
}

void Chowin1::PanOnStove() { Offer(*Jug); }

void Chowin1::WaterPoured() { OfferPlate(*Plate); }

void Chowin1::VegetablesIntoPan() {
    LayOut(VegieCollections, *Bowl);
    PlaySingle(kSplashClip);
}

void Chowin1::VegetablesRaised() { SetSortingOrder(VegieCollections, 4); }

// The water going down ends the blanching; the vegetables darken beside it and report nothing.
Routine Chowin1::Blanch() {
    co_await SendAway(*Plate);
    PlayLoop(kBlanchLoop);
    for (const ObjectRef& piece : VegieCollections)
        if (auto* sprite = piece->GetComponent<SpriteRenderer>()) FadeTo(*sprite, kBlanched, kBlanchSeconds);
    co_await FadeTo(*WaterLayer, kWaterDrained, kBlanchSeconds);
    StopLoop();
    ContainerPlaced();
}

void Chowin1::OfferOil() {
    Pars->Play();
    Offer(*oil);
}

void Chowin1::OfferSecondSauce() { Offer(*Suauce2); }

void Chowin1::OfferThirdSauce() { Offer(*Suauce3); }

void Chowin1::OfferFirstSauce() { Offer(*Suauce1); }

// The drop zone closes first: the spoon's working end is a dipper, and dipped into the open zone
// it would start the noodles' stir before there are noodles. The sauce takes the spoon's stir
// only from now on; before, its collider would take the presses meant for the pan under it.
Routine Chowin1::SaucesIn() {
    CloseDropZone();
    PlaySingle(kSizzleClip);
    co_await tweens().Move(*Spoon, kSpoonSpot, 0.5f);
    if (GameObject* sauce = Spoon->GetComponent<SpoonDrag>()->otherGameObject.get()) SetColliderEnabled(*sauce, true);
    Grant(*Spoon);
    PointHintAt(*Spoon);  // the spoon to pick up
}

// The zone opens again only once the spoon is out of the pan, for the same reason.
Routine Chowin1::SauceStirred() {
    co_await tweens().Move(*Spoon, kSpoonAway, 0.5f);
    ParkHint(HintPark::kAway);
    OfferDropZone();
    OfferPlate(*VermicelBowl);
}

void Chowin1::NoodlesIntoPan() {
    const ObjectRef noodles = &vermicel->gameObject();
    LayOut({&noodles, 1}, *Bowl);
    tweens().Rotate(*noodles, {0, 0, 0}, kNoodlesUprightSeconds);
}

void Chowin1::NoodlesRaised() { vermicel->SetSortingOrder(4); }

// The permission goes to the stirring spoon, which is shown later; the noodle spoon is authored
// draggable.
Routine Chowin1::NoodleBowlAway() {
    co_await SendAway(*VermicelBowl);
    Hide(vermicel->gameObject());
    Show(Noodle->gameObject());
    Show(*spoon2);
    Grant(*Spoon3);
    OfferDropZone();
    CallingPs(*spoon2);  // the spoon to take to the pan
}

Routine Chowin1::StirNoodles() {
    Grant(*spoon2, false);
    SetColliderEnabled(*spoon2, false);
    Hide(*spoon2);
    Show(*Spoon3);
    ParkHint(HintPark::kAway);
    PlayLoop(kStirLoop);
    FadeOut(*Noodle, kStirSeconds);
    PlaySingle(kSizzleClip);
    if (auto* glaze = NoodleBreadlayer->transform().GetChild(0)->gameObject().GetComponent<SpriteRenderer>())
        FadeIn(*glaze, kStirSeconds);
    PlayTaskCue(*Bowl);
    co_await FadeIn(*NoodleBreadlayer, kStirSeconds);
    StopLoop();
    Show(*spoon2);
    Hide(*Spoon3);
    co_await tweens().Move(*spoon2, kNoodleSpoonAway, kNoodleSpoonAwaySeconds);
    Unlock(unlock_keys::kWatchAd1);
    ShowFinalButton();
}

}  // namespace ws
