#pragma once
// Dry chili chicken, after the preparation stage: soy sauce into the marinade bowl, the chicken
// emptied into it, a tap on the bowl shakes it while the chicken takes the marinade's colour; then
// the stove, the pan, oil, the vegetables, the marinated chicken tipped in, and a stir until the
// dish is glazed. The finished dish opens the dish behind the lock "WatchAd (3)". The table is in
// dry_chilie_chicken.cpp.

#include <vector>

#include "game/scenes/dish_scene.h"
#include "platform/render/particles.h"
#include "platform/render/sprite_renderer.h"

namespace ws {

class DryChilieChicken : public Dish<DryChilieChicken> {
public:
    static constexpr Color kMarinated{1, 0.8f, 0.3f, 1};
    static constexpr float kMarinateSeconds = 4;
    static constexpr float kColorChangedDelay = 4.2f;
    static constexpr Vec3 kBowlOverPanScale{0.8f, 0.8f, 0.7f};
    static constexpr float kBowlOverPanAngle = 106;

    static Ref<DryChilieChicken> instance;

    // --- scene data (the hint pointer, drop zone and final button come from the skeleton) ---
    ObjectRef SoyaBowl;      // the marinade bowl: a plate drag with its 2D collider
    ObjectRef SoyaBottle;    // the soy sauce
    ObjectRef ChickenPlate;  // the plate of chicken pieces
    ObjectRef Stove;
    ObjectRef StoveBtn;  // named "StoveBtn", collider authored off
    ObjectRef Bowl;      // the pan
    ObjectRef oil;
    ObjectRef vegiePlate;
    ObjectRef chiliLayer1;  // the vegetables cooked in the pan, inactive
    ObjectRef Spoon;        // the stirring spoon
    Ref<SpriteRenderer> CookedLayer;
    ObjectRef CompleteBowl;                    // the serving bowl
    std::vector<ObjectRef> ChickenCollection;  // chicken pieces with their slots
    std::vector<ObjectRef> VegieCollection;    // vegetable pieces with their slots
    Ref<ParticleSystem> smokers;               // the pan's smoke

    DryChilieChicken()
        : Dish(&GameManager::DryChicken,
               {.placed = "ContainerPLaced", .container = "Alpha", .emptied = "jazo"}) {}
    static void Describe(TypeInfo<DryChilieChicken>& t);
    static std::span<const DishStep<DryChilieChicken>> Steps();

    bool marinadeArmed() const { return ISAllowMarinate; }

private:
    static const DishStep<DryChilieChicken> kSteps[];

    Routine Intro();
    void SoyPoured();
    void ChickenIntoMarinade();
    void ChickenRaised();
    Routine ChickenPlateAway();
    void MarinadeTap();
    Routine ColorChanged();
    Routine StoveLit();
    void PanOnStove();
    void OilPoured();
    void VegetablesIntoPan();
    void VegetablesRaised();
    Routine VegetablesCooked();
    void ChickenIntoPan();
    void ChickenInPanRaised();
    Routine MarinadeBowlAway();
    Routine Stirred();
    void ServedIntoBowl();
    void ServedRaised();
    Routine PanAway();

    bool ISAllowMarinate = false;  // the marinade bowl waits for its tap
};

}  // namespace ws
