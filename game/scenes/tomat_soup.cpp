#include "game/scenes/tomat_soup.h"

#include <tuple>

#include "game/audio/particle_player.h"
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
#include "platform/engine/world.h"

namespace ws {

// The five plates count on Counter2 (tomatoes, mint, vegetables, chicken, garnish); the pours, the
// wok and the stir on `counter`, with the stove switch taking value 3. Both mashes come through the
// masher's dip, told apart by the plates emptied so far.
const DishStep<TomatSoup> TomatSoup::kSteps[] = {
    {0, Start(), &TomatSoup::TomatoBowlIn},              // the bowl, then the tomato plate
    {1, Emptied(1), &TomatSoup::TomatoesTipped},         // tomatoes into the bowl
    {1, Sorted(1), &TomatSoup::TomatoesSunk},
    {1, Settled(1), &TomatSoup::TomatoPlateAway},        // the masher comes
    {2, SpoonDipped(), &TomatSoup::MashersSwapped},      // every dip: the working masher
    {2, SpoonDipped(1), &TomatSoup::MashTomatoes},       // paste, then the soy bowl and sauce
    {3, Placed(1), &TomatSoup::SoySaucePoured},          // the vinegar
    {4, Placed(2), &TomatSoup::VinegarPoured},           // the mint plate
    {5, Emptied(2), &TomatSoup::MintTipped},             // mint into the bowl
    {5, Sorted(2), &TomatSoup::MintSunk},
    {5, Settled(2), &TomatSoup::MintPlateAway},          // the masher comes back
    {6, SpoonDipped(2), &TomatSoup::MashMint},           // paste, then the stove
    {7, Switched(3), &TomatSoup::StoveLit},              // the wok
    {8, Placed(4), &TomatSoup::WokOnStove},              // the oil
    {9, Placed(5), &TomatSoup::OilPoured},               // smoke, the soy paste
    {10, Placed(6), &TomatSoup::SoyPastePoured},         // the tomato paste
    {11, Placed(7), &TomatSoup::TomatoPastePoured},      // the vegetable plate
    {12, Emptied(3), &TomatSoup::VegetablesTipped},
    {12, Sorted(3), &TomatSoup::VegetablesSunk},
    {12, Settled(3), &TomatSoup::VegetablePlateAway},    // the chicken plate
    {13, Emptied(4), &TomatSoup::ChickenTipped},
    {13, Sorted(4), &TomatSoup::ChickenSunk},
    {13, Settled(4), &TomatSoup::ChickenPlateAway},      // the spoon
    {14, Placed(8), &TomatSoup::Stirred},                // the garnish plate
    {15, Emptied(5), &TomatSoup::GarnishTipped},
    {15, Sorted(5), &TomatSoup::GarnishOnTop},
    {15, Settled(5), &TomatSoup::GarnishPlateAway},      // unlock, the final button
};

std::span<const DishStep<TomatSoup>> TomatSoup::Steps() { return kSteps; }

Ref<TomatSoup> TomatSoup::instance;

void TomatSoup::Describe(TypeInfo<TomatSoup>& t) {
    using T = TomatSoup;
    t.Field("TomatoBowl", &T::TomatoBowl).Required("the tomato bowl");
    t.Field("tomatoPlate", &T::tomatoPlate).Needs<PlateDrag>("the tomato plate");
    t.Field("Smasher1", &T::Smasher1).Needs<ToolDrag>("the masher").Children(1, "the masher, its contact child 0");
    t.Field("Smasher2", &T::Smasher2).Needs<ParticlePlayer>("the working masher");
    t.Field("tomatoPasteLayer", &T::tomatoPasteLayer).Required("the tomato paste");
    t.Field("Soyabowl", &T::Soyabowl).Required("the soy bowl");
    t.Field("soyaSauce", &T::soyaSauce).Needs<PouringUsingBowl>("the soy sauce");
    DescribeSkeleton(t);
    t.Field("Viniger", &T::Viniger).Needs<PouringUsingBowl>("the vinegar");
    t.Field("MintPLate", &T::MintPLate).Needs<PlateDrag>("the mint plate");
    t.Field("MintLayer", &T::MintLayer).Required("the mint paste");
    t.Field("Stove", &T::Stove).Required("the stove");
    t.Field("oil", &T::oil).Needs<PouringUsingBowl>("the oil");
    t.Field("SOyaMain", &T::SOyaMain).Needs<PouringUsingBowl>("the soy paste for the wok");
    t.Field("TomatoMain", &T::TomatoMain).Needs<PouringUsingBowl>("the tomato paste for the wok");
    t.Field("StoveBtn", &T::StoveBtn).Needs<ws::StoveBtn>("the stove switch");
    t.Field("Bowl", &T::Bowl).Needs<IndItem>("the wok");
    t.Field("vegiePlate", &T::vegiePlate).Needs<PlateDrag>("the vegetable plate");
    t.Field("ChickenPLate", &T::ChickenPLate).Needs<PlateDrag>("the chicken plate");
    t.Field("Spoon", &T::Spoon).Needs<SpoonDrag>("the stirring spoon");
    t.Field("Dherink", &T::Dherink).Needs<PlateDrag>("the garnish plate");
    for (auto [name, list, role] : {std::tuple{"tomatolistCollection", &T::tomatolistCollection, "the tomato pieces"},
                                    std::tuple{"MintCollection", &T::MintCollection, "the mint leaves"},
                                    std::tuple{"VegieCollection", &T::VegieCollection, "the vegetable pieces"},
                                    std::tuple{"ChickenCollection", &T::ChickenCollection, "the chicken pieces"},
                                    std::tuple{"DherinkCollection", &T::DherinkCollection, "the garnish pieces"}})
        t.Field(name, list).Needs<vegiePos>(role).Needs<SpriteRenderer>(role).AtLeast(1, role);
    t.Field("SoyaPas", &T::SoyaPas).Required("the second mash's splashes");
    t.Field("SmokePrs", &T::SmokePrs).Required("the wok's smoke");
}

// --- the preparation: two bowls, two mashes ---

Routine TomatSoup::TomatoBowlIn() {
    co_await tweens().Move(*TomatoBowl, kBowlSpot, 0.5f);
    OfferPlate(*tomatoPlate);
}

void TomatSoup::TomatoesTipped() { LayOut(tomatolistCollection, *TomatoBowl); }

void TomatSoup::TomatoesSunk() { SetSortingOrder(tomatolistCollection, 4); }

Routine TomatSoup::TomatoPlateAway() {
    co_await SendAway(*tomatoPlate, kPlateFarAway);
    co_await tweens().Move(*Smasher1, kToolSpot, 0.5f);
    Grant(*Smasher1);
    CallingPs(*Smasher1);
}

// The player has nothing to do while the masher works.
void TomatSoup::MashersSwapped() {
    Hide(*Smasher1);
    Show(*Smasher2);
    ParkHint(HintPark::kMash);
}

Routine TomatSoup::Mash(SpriteRenderer& paste, GameObject& bowl) {
    PlayLoop(0);
    co_await FadeIn(paste, kMashSeconds);
    StopLoop();
    PlayTaskCue(bowl);
    Show(*Smasher1);
    Hide(*Smasher2);
    co_await tweens().Move(*Smasher1, kMasherAway, 1);
    co_await tweens().Move(bowl, kBowlAway, 0.5f);
}

Routine TomatSoup::MashTomatoes() {
    co_await Mash(*tomatoPasteLayer, *TomatoBowl);
    co_await tweens().Move(*Soyabowl, kBowlSpot, 0.5f);
    // Two moves at once: this one and the bottle's own slide-in; the later one has the last word.
    tweens().Move(*soyaSauce, kPlateSpot, 0.5f);
    Initialise(*soyaSauce);
    OfferDropZone();
    Smasher2->GetComponent<ParticlePlayer>()->PlayableP = SoyaPas;
}

void TomatSoup::SoySaucePoured() { Offer(*Viniger); }

void TomatSoup::VinegarPoured() { OfferPlate(*MintPLate); }

void TomatSoup::MintTipped() { LayOut(MintCollection, *Soyabowl); }

void TomatSoup::MintSunk() { SetSortingOrder(MintCollection, 4); }

Routine TomatSoup::MintPlateAway() {
    co_await SendAway(*MintPLate, kPlateFarAway);
    co_await tweens().Move(*Smasher1, kToolSpot, 0.5f);
    // The first dip switched the masher's contact off; without this the second mash never comes.
    SetColliderEnabled(Smasher1->transform().GetChild(0)->gameObject(), true);
    Grant(*Smasher1);
    CallingPs(*Smasher1);
}

Routine TomatSoup::MashMint() {
    co_await Mash(*MintLayer, *Soyabowl);
    world().log().Debug("TillWorkDonw", &gameObject());
    co_await BringStove(*Stove, *StoveBtn);
}

// --- the cooking: the wok on the stove ---

Routine TomatSoup::StoveLit() {
    world().log().Debug("Beta", &gameObject());
    OfferDropZone();
    co_await tweens().MoveX(*Bowl, 4.07f, 0.5f);
    Grant(*Bowl);
    CallingPs(*Bowl);
}

void TomatSoup::WokOnStove() { Offer(*oil); }

void TomatSoup::OilPoured() {
    SmokePrs->Play();
    Offer(*SOyaMain);
}

void TomatSoup::SoyPastePoured() {
    PlaySingle(2);
    Offer(*TomatoMain);
}

void TomatSoup::TomatoPastePoured() {
    PlaySingle(2);
    OfferPlate(*vegiePlate);
}

void TomatSoup::VegetablesTipped() { LayOut(VegieCollection, *Bowl); }

void TomatSoup::VegetablesSunk() { SetSortingOrder(VegieCollection, 4); }

Routine TomatSoup::VegetablePlateAway() {
    co_await SendAway(*vegiePlate, kPlateFarAway);
    OfferPlate(*ChickenPLate);
}

void TomatSoup::ChickenTipped() { LayOut(ChickenCollection, *Bowl); }

void TomatSoup::ChickenSunk() { SetSortingOrder(ChickenCollection, 4); }

Routine TomatSoup::ChickenPlateAway() {
    co_await SendAway(*ChickenPLate, kPlateFarAway);
    co_await tweens().Move(*Spoon, kToolSpot, 0.5f);
    // The spoon's end is a dipper too: with the drop zone open it would count as a mash.
    CloseDropZone();
    Grant(*Spoon);
    CallingPs(*Spoon);
}

Routine TomatSoup::Stirred() {
    PlaySingle(2);
    // The spoon left the hand on the soup; nothing is there to do until the garnish comes.
    ParkHint(HintPark::kAway);
    co_await tweens().Move(*Spoon, kSpoonAway, 0.5f);
    OfferPlate(*Dherink);
    OfferDropZone();
}

void TomatSoup::GarnishTipped() { LayOut(DherinkCollection, *Bowl); }

// The garnish goes on top of everything in the wok, its front lip included.
void TomatSoup::GarnishOnTop() { SetSortingOrder(DherinkCollection, 10); }

Routine TomatSoup::GarnishPlateAway() {
    co_await SendAway(*Dherink, kPlateFarAway);
    Unlock(unlock_keys::kWatchAd2);
    ShowFinalButton();
}

}  // namespace ws
