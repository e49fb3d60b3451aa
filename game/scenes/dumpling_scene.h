#pragma once
// Dumplings: flour and water into the bowl, stir the dough, put it on the board and roll it out;
// tip the raw meat into the mincer, press it and watch three portions of mince come out; put a
// portion on each wrapper, tap the wrappers to close them, set the dumplings in the steamer
// basket and let them steam. The table in dumpling_scene.cpp lists the steps.

#include <string>
#include <vector>

#include "game/scenes/dish_scene.h"
#include "platform/render/particles.h"
#include "platform/render/sprite_renderer.h"

namespace ws {

class DumplingScene : public Dish<DumplingScene> {
public:
    static Ref<DumplingScene> instance;

    // --- scene data (the hint pointer, drop zone and final button come from the skeleton) ---
    ObjectRef FlorBowl;            // the mixing bowl
    ObjectRef Jug;                 // water for the dough
    ObjectRef FlorPacket;          // the flour packet
    ObjectRef Spoon;               // the stirring spoon; its child "Spoon" stirs the dough
    ObjectRef Loof;                // the dough, named "CurryLayer"; its IndItem authored off
    ObjectRef CardBoard;           // the board the dough is rolled on
    ObjectRef Belna;               // the rolling pin, authored draggable; its child "Belua" rolls
    ObjectRef QeemaMac;            // the mincer; child 0 is its hopper
    ObjectRef RawQeemaPlate;       // the raw meat
    ObjectRef QeemaPlate;          // takes the mince; children 1 to 3 are the portions, inactive
    Ref<SpriteRenderer> Qeemacut;  // the mince strand, inactive, drawn at an adjustable height
    ObjectRef BreadPlate;          // carries the wrappers
    ObjectRef ReadyBox;            // the steamer basket
    ObjectRef popUp;               // the intro pop-up, outside the view
    std::vector<ObjectRef> RawQeemaCollection;    // raw pieces on the plate; 1 to 3 are minced
    std::vector<ObjectRef> QeemaPartsCollection;  // the portions, each for the wrapper of its index
    std::vector<ObjectRef> DumplingCollection;    // the wrappers; child 0 goes when one closes
    std::string DumplingSprite;                   // the closed dumpling's picture
    Ref<ParticleSystem> Smoke;                    // steam from the basket

    // The strand grows this much a step until it reaches its full length: one portion.
    static constexpr float kStrandStepSeconds = 0.051f;
    static constexpr float kStrandGrowth = 0.07f;
    static constexpr float kStrandLength = 2.71f;
    // The steamed dumplings' tint, (248, 199, 165) in 8-bit channels.
    static constexpr Color kSteamed{248 / 255.0f, 199 / 255.0f, 165 / 255.0f, 1};

    DumplingScene() : Dish(&GameManager::DumplingBool, EntryLines{.placed = "ContainerPLaced"}) {}
    static void Describe(TypeInfo<DumplingScene>& t);
    static std::span<const DishStep<DumplingScene>> Steps();

    bool mincerArmed() const { return qeMaBool; }
    bool wrappersArmed() const { return DumpleBol; }
    int wrapperTaps() const { return dumpingCounter; }

private:
    static const DishStep<DumplingScene> kSteps[];

    Routine Intro();
    void FlourPoured();
    Routine DoughWaterPoured();
    Routine DoughStirred();
    Routine DoughOnBoard();
    Routine DoughRolled();
    void MeatTipped();
    void MeatSunk();
    Routine MeatPlateAway();
    void MincerPress();
    Routine QeemaProcess();
    Routine PortionsOut();
    void PortionPlaced();
    Routine PortionsFilled();
    void WrapperTaps();
    Routine BasketComes();
    void DumplingPlaced();
    Routine Steaming();
    void FinalCalling();

    bool CheckSceneData(LoadProblem& problem);
    void ShrinkRawPiece(int index);
    // The hint on the first object of `items` that may still be dragged; parked if none may.
    void PointAtNextOffered(const std::vector<ObjectRef>& items);

    bool qeMaBool = false;   // the mincer waits for its press
    bool DumpleBol = false;  // the wrappers wait for their taps
    int qeemaCounter = 1;    // the raw piece and portion being minced, 1 to 3
    int dumpingCounter = 0;  // wrapper taps counted
};

}  // namespace ws
