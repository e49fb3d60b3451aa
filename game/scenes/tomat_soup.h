#pragma once
// Tomato soup: tip the tomato pieces into a bowl and mash them to a paste; a second bowl takes soy
// sauce, vinegar and mint leaves and is mashed too. Then the cooking: light the stove, set the
// wok on it, pour oil, the soy paste and the tomato paste, add the vegetables and the chicken,
// stir, and finish with the garnish. The finished soup opens the dish behind "WatchAd (2)".
// The interaction components carry the objects; this controller answers each finished step with
// the next one (the table in tomat_soup.cpp).

#include <vector>

#include "game/scenes/dish_scene.h"
#include "platform/render/particles.h"
#include "platform/render/sprite_renderer.h"

namespace ws {

class TomatSoup : public Dish<TomatSoup> {
public:
    static Ref<TomatSoup> instance;

    // --- scene data (the hint pointer, drop zone and final button come from the skeleton) ---
    ObjectRef TomatoBowl;                  // slides in first, leaves after the first mash
    ObjectRef tomatoPlate;
    ObjectRef Smasher1;                    // the masher the player drags; child 0 "SmasherChild" dips
    ObjectRef Smasher2;                    // the masher at work in the bowl, inactive
    Ref<SpriteRenderer> tomatoPasteLayer;  // transparent
    ObjectRef Soyabowl;                    // the soy, vinegar and mint bowl
    ObjectRef soyaSauce;
    ObjectRef Viniger;
    ObjectRef MintPLate;
    Ref<SpriteRenderer> MintLayer;         // transparent
    ObjectRef Stove;
    ObjectRef oil;
    ObjectRef SOyaMain;                    // the soy paste, poured into the wok
    ObjectRef TomatoMain;                  // the tomato paste, likewise
    ObjectRef StoveBtn;                    // collider authored off
    ObjectRef Bowl;                        // the wok; what is added becomes its children
    ObjectRef vegiePlate;
    ObjectRef ChickenPLate;
    ObjectRef Spoon;                       // the stirring spoon
    ObjectRef Dherink;                     // the garnish plate, the last one
    std::vector<ObjectRef> tomatolistCollection;
    std::vector<ObjectRef> MintCollection;
    std::vector<ObjectRef> VegieCollection;
    std::vector<ObjectRef> ChickenCollection;
    std::vector<ObjectRef> DherinkCollection;
    Ref<ParticleSystem> SoyaPas;           // the second mash's splashes
    Ref<ParticleSystem> SmokePrs;          // the wok's smoke, never stopped

    TomatSoup() : Dish(&GameManager::TomatoSauce, {.placed = "ContainerPLaced", .container = "Alpha", .emptied = "jazo"}) {}
    static void Describe(TypeInfo<TomatSoup>& t);
    static std::span<const DishStep<TomatSoup>> Steps();

    // Where the mashers and the spoon go, in and out of the view.
    static constexpr Vec3 kToolSpot{3.39f, -2.05f, 0};
    static constexpr Vec3 kMasherAway{22.98f, -2.19f, 0};
    static constexpr Vec3 kSpoonAway{24.39f, 2.05f, 0};
    static constexpr Vec3 kPlateFarAway{24.16f, 0, 0};
    static constexpr Vec3 kBowlSpot{-2.06f, -3, 0};
    static constexpr Vec3 kBowlAway{-12.06f, -3, 0};
    static constexpr float kMashSeconds = 3;

private:
    static const DishStep<TomatSoup> kSteps[];

    Routine TomatoBowlIn();
    void TomatoesTipped();
    void TomatoesSunk();
    Routine TomatoPlateAway();
    void MashersSwapped();
    Routine MashTomatoes();
    void SoySaucePoured();
    void VinegarPoured();
    void MintTipped();
    void MintSunk();
    Routine MintPlateAway();
    Routine MashMint();
    Routine StoveLit();
    void WokOnStove();
    void OilPoured();
    void SoyPastePoured();
    void TomatoPastePoured();
    void VegetablesTipped();
    void VegetablesSunk();
    Routine VegetablePlateAway();
    void ChickenTipped();
    void ChickenSunk();
    Routine ChickenPlateAway();
    Routine Stirred();
    void GarnishTipped();
    void GarnishOnTop();
    Routine GarnishPlateAway();

    // One mash: the paste fades in under the working masher with its loop; then the masher
    // flies out and `bowl` leaves the view.
    Routine Mash(SpriteRenderer& paste, GameObject& bowl);
    // A plate has gone; the masher comes back to be dragged into the bowl.
    Routine MasherBack(GameObject& plate);
};

}  // namespace ws
