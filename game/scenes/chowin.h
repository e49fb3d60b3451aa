#pragma once
// Chow mein: flour and water into the bowl, stir the dough, pour it into the noodle machine,
// press its button, light the stove, set the pot on it, tip the noodles in, pour water and let
// them boil. The interaction components carry the objects; this controller answers each finished
// step with the next one (the tables in chowin.cpp).

#include "game/scenes/dish_scene.h"
#include "platform/render/particles.h"
#include "platform/render/sprite_renderer.h"

namespace ws {

class Chowin : public DishScene {
public:
    static Ref<Chowin> instance;

    // --- scene data (the hint pointer, drop zone and final button come from DishScene) ---
    ObjectRef Stove;
    ObjectRef StoveBtn;           // named "StoveBtn", collider authored off
    ObjectRef BowlContainer;      // the pot, with IndItem
    ObjectRef JugWater;           // water for boiling, with PouringUsingBowl
    ObjectRef Bowl;               // the mixing bowl, with PouringUsingBowl; children 2 and 3 are its layers
    ObjectRef Floor;              // the flour packet, with PouringUsingBowl
    ObjectRef JugWater1;          // water for the dough, with PouringUsingBowl
    ObjectRef spoon;              // inactive, with ToolDrag
    ObjectRef Spoon2;             // the stirring spoon
    Ref<SpriteRenderer> NoodleBreadlayer;  // the dough, transparent
    ObjectRef Mac;                // the noodle machine; its last child is the output animation
    ObjectRef Bowl2;              // the catch bowl, with PlateDrag
    Ref<SpriteRenderer> MacBtn;   // the machine's button, collider authored off
    Ref<SpriteRenderer> vermicles;  // the pressed noodles, transparent
    Ref<SpriteRenderer> Cooked;
    Ref<SpriteRenderer> Uncooked;
    Ref<SpriteRenderer> WaterLAyer;
    ObjectRef popUp;              // the intro pop-up, outside the view
    ObjectRef Loading;            // the in-scene loading overlay, inactive
    Ref<ParticleSystem> Smoke;
    Ref<ParticleSystem> SplashP;

    Chowin() : DishScene(&GameManager::ChowinBool) {}
    static void Describe(TypeInfo<Chowin>& t);
    static void ResetForNewRun() { instance = nullptr; }

    void Update() override;
    // Called by name 4 s after the machine has run.
    void Stove_Call_In();

    bool machineArmed() const { return isStop; }

protected:
    void Register() override { instance = this; }
    void Intro() override;
    void PlacedStep(int value) override;
    void ContainerStep(int value) override;
    void PlacementStep(int value) override;
    void SortingOrderStep(int value) override;
    void VegiePlacedStep(int value) override;
    void SpoonStep() override;

private:
    friend struct ChowinSteps;

    bool CheckSceneData(LoadProblem& problem);

    void FlourPoured();
    void DoughWaterPoured();
    void DoughInMachine();
    void MachineRuns();
    void StoveLit();
    void PotOnStove();
    void NoodlesTipped();
    void NoodlesRaised();
    void CatchBowlAway();
    void OfferBoilingWater();
    void BoilingWaterPoured();

    Vec3 Location;
    bool isStop = false;
};

}  // namespace ws
