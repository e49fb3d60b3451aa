#pragma once
// Chow mein: flour and water into the bowl, stir the dough, pour it into the noodle machine,
// press its button, light the stove, set the pot on it, tip the noodles in, pour water and let
// them boil. The interaction components carry the objects; this controller answers each finished
// step with the next one (the table in chowin.cpp).

#include "game/scenes/dish_scene.h"
#include "platform/render/particles.h"
#include "platform/render/sprite_renderer.h"

namespace ws {

class Chowin : public Dish<Chowin> {
public:
    static Ref<Chowin> instance;

    // --- scene data (the hint pointer, drop zone and final button come from the skeleton) ---
    ObjectRef Stove;
    ObjectRef StoveBtn;           // named "StoveBtn", collider authored off
    ObjectRef BowlContainer;      // the pot
    ObjectRef JugWater;           // water for boiling
    ObjectRef Bowl;               // the mixing bowl; children 2 and 3 are its layers
    ObjectRef Floor;              // the flour packet
    ObjectRef JugWater1;          // water for the dough
    ObjectRef spoon;              // inactive
    ObjectRef Spoon2;             // the stirring spoon
    Ref<SpriteRenderer> NoodleBreadlayer;  // the dough, transparent
    ObjectRef Mac;                // the noodle machine; its last child is the output animation
    ObjectRef Bowl2;              // the catch bowl
    Ref<SpriteRenderer> MacBtn;   // the machine's button, collider authored off
    Ref<SpriteRenderer> vermicles;  // the pressed noodles, transparent
    Ref<SpriteRenderer> Cooked;
    Ref<SpriteRenderer> Uncooked;
    Ref<SpriteRenderer> WaterLAyer;
    ObjectRef popUp;              // the intro pop-up, outside the view
    ObjectRef Loading;            // the in-scene loading overlay, inactive
    Ref<ParticleSystem> Smoke;
    Ref<ParticleSystem> SplashP;

    Chowin() : Dish(&GameManager::ChowinBool) {}
    static void Describe(TypeInfo<Chowin>& t);
    static std::span<const DishStep<Chowin>> Steps();

    bool machineArmed() const { return isStop; }

private:
    static const DishStep<Chowin> kSteps[];

    Routine Intro();
    void FlourPoured();
    void DoughWaterPoured();
    Routine StirDough();
    Routine DoughInMachine();
    void MachineButton();
    Routine MachineRuns();
    Routine Stove_Call_In();
    Routine StoveLit();
    void PotOnStove();
    void NoodlesTipped();
    void NoodlesRaised();
    Routine CatchBowlAway();
    void OfferBoilingWater();
    Routine BoilingWaterPoured();

    bool isStop = false;  // the machine's button waits for its press
};

}  // namespace ws
