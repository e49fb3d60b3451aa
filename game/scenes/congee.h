#pragma once
// Congee: light the stove, set the rice pot on it, pour water and raw rice in and put the lid on;
// the rice cooks by itself. A tap on the lid sends pot and lid away and the wok takes their
// place: oil, the vegetables and the chicken, a stir, then the boiled rice and the stock, and the
// finished congee fades in. The interaction components carry the objects; this controller answers
// each finished step with the next one (the table in congee.cpp).

#include <vector>

#include "game/scenes/dish_scene.h"
#include "platform/render/particles.h"
#include "platform/render/sprite_renderer.h"

namespace ws {

class CongeeBoiling : public Dish<CongeeBoiling> {
public:
    static Ref<CongeeBoiling> instance;

    // Where pot and lid hop to when the lid is tapped.
    static constexpr Vec3 kPotAway{18, 0, 0};

    // --- scene data (the hint pointer, drop zone and final button come from the skeleton) ---
    ObjectRef Stove;
    ObjectRef StoveBtn;                   // named "StoveBtn", collider authored off
    ObjectRef Bowl;                       // the rice pot
    ObjectRef Jug;                        // water for the rice
    ObjectRef RiceUncookedBowl;           // the raw rice
    ObjectRef Cap;                        // the pot's lid, tapped once the rice has cooked
    Ref<SpriteRenderer> RiceCkLayer;      // cooked rice in the pot, transparent
    Ref<SpriteRenderer> RiceUnCkLayer;    // raw rice in the pot, opaque
    Ref<SpriteRenderer> WaterLayer;       // the pot's water
    ObjectRef Bowl2;                      // the wok
    ObjectRef vegiePlate;
    ObjectRef ChickenPlate;
    ObjectRef Oil;
    ObjectRef ColliderToBeActive2;        // the wok's spot on the stove, collider authored off
    ObjectRef Spoon;                      // the stirring spoon; its child "Spoon" stirs
    ObjectRef BoiledRice;
    ObjectRef Pot;                        // the stock, the last pour
    Ref<SpriteRenderer> CompletedLayer;   // the finished congee, transparent
    std::vector<ObjectRef> VegieCollection;   // pieces on the vegetable plate, each with its slot
    std::vector<ObjectRef> ChickenCollection;  // pieces on the chicken plate, each with its slot
    std::vector<Ref<SpriteRenderer>> CongeeCollectionLayer;  // what the finished look replaces
    Ref<ParticleSystem> CookerChild;      // the rice pot's steam
    Ref<ParticleSystem> SmokePs;          // steam of the finished congee
    Ref<ParticleSystem> SmokePS2;         // the hot wok's smoke

    CongeeBoiling()
        : Dish(&GameManager::CongeeBool, EntryLines{.placed = "ContainerPLaced", .container = "Alpha", .emptied = "jazo"}) {}
    static void Describe(TypeInfo<CongeeBoiling>& t);
    static std::span<const DishStep<CongeeBoiling>> Steps();

    bool lidArmed() const { return plateBool; }

private:
    static const DishStep<CongeeBoiling> kSteps[];

    Routine Intro();
    Routine StoveLit();
    void PotOnStove();
    void WaterPoured();
    void RicePoured();
    void LidOn();
    Routine RiceColourChange();
    void LidTap();
    Routine PotAndLidAway();
    void PanOnStove();
    void OilPoured();
    void VegetablesIn();
    void VegetablesRaised();
    Routine VegetablePlateAway();
    void ChickenIn();
    Routine ChickenSizzles(size_t pieces);
    void ChickenRaised();
    Routine ChickenPlateAway();
    Routine Stirred();
    void RiceIn();
    void StockPoured();
    Routine FinalLook();

    bool plateBool = false;  // the lid waits for its tap
};

}  // namespace ws
