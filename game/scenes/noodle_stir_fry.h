#pragma once
// Noodle stir-fry, after the preparation stage: light the stove, set the pan on it, pour water,
// tip in the vegetables just cut and let them blanch, pour oil and three sauces, stir the sauce,
// tip in the noodles and stir them through. The finished dish opens the dish behind the lock
// "WatchAd (1)". The table is in noodle_stir_fry.cpp.

#include <vector>

#include "game/scenes/dish_scene.h"
#include "platform/render/particles.h"
#include "platform/render/sprite_renderer.h"

namespace ws {

class Chowin1 : public Dish<Chowin1> {
public:
    static constexpr Color kWaterDrained{1, 1, 1, 0.2f};
    static constexpr Color kBlanched{0.5f, 0.5f, 0.5f, 0.7f};
    static constexpr float kBlanchSeconds = 4;
    static constexpr float kStirSeconds = 3;
    static constexpr Vec3 kSpoonSpot{3.39f, -2.05f, 0};
    static constexpr Vec3 kSpoonAway{14.39f, 2.05f, 0};
    static constexpr Vec3 kNoodleSpoonAway{22.98f, -2.19f, 0};

    static Ref<Chowin1> instance;

    // --- scene data (the hint pointer, drop zone and final button come from the skeleton) ---
    ObjectRef Stove;
    ObjectRef Bowl;  // the pan
    ObjectRef oil;
    ObjectRef Suauce1, Suauce2, Suauce3;  // offered 2, 3, 1
    ObjectRef Spoon;                      // stirs the sauce
    ObjectRef StoveBtn;                   // named "StoveBtn", collider authored off
    ObjectRef Plate;                      // the cut vegetables
    ObjectRef Jug;
    Ref<SpriteRenderer> WaterLayer;
    ObjectRef spoon2;  // dips into the pan for the noodles; inactive, authored draggable
    ObjectRef Spoon3;  // rocks in the pan while the noodles are stirred; inactive
    Ref<SpriteRenderer> vermicel;      // the noodles in their bowl
    ObjectRef VermicelBowl;
    Ref<SpriteRenderer> Noodle;        // the noodles in the pan, inactive
    Ref<SpriteRenderer> NoodleBreadlayer;  // the finished look and its child 0, transparent
    std::vector<ObjectRef> VegieCollections;  // the cut vegetables with their slots
    Ref<ParticleSystem> Pars;                 // smoke off the hot pan

    Chowin1() : Dish(&GameManager::Chowin1Bool, {.placed = "ContainerPLaced", .container = "Alpha"}) {}
    static void Describe(TypeInfo<Chowin1>& t);
    static std::span<const DishStep<Chowin1>> Steps();

private:
    static const DishStep<Chowin1> kSteps[];

    Routine Intro();
    Routine StoveLit();
    void PanOnStove();
    void WaterPoured();
    void VegetablesIntoPan();
    void VegetablesRaised();
    Routine Blanch();
    void OfferOil();
    void OfferSecondSauce();
    void OfferThirdSauce();
    void OfferFirstSauce();
    Routine SaucesIn();
    Routine SauceStirred();
    void NoodlesIntoPan();
    void NoodlesRaised();
    Routine NoodleBowlAway();
    Routine StirNoodles();
};

}  // namespace ws
