#pragma once
// The vegetable preparation stage, before a dish is cooked: each vegetable in turn is dragged onto
// the chopping board, the knife onto it, the knife cuts three slices, and the cut vegetable is
// dragged onto a plate that carries it out of view. When every vegetable is done the next button
// shows; it hides the stage, runs the in-scene loading overlay and reveals the scene's next part.
//
// Two ways in, chosen on the first frame from the dry chili chicken's dish flag (which this stage
// raises itself in that scene): there the raw chicken is cleaned first and is the first thing cut
// (entry 0 of the lists is the chicken); everywhere else the vegetable tray slides in.
//
// The drags of the stage report through the class-wide Instance (see controllers.h).

#include <string>
#include <vector>

#include "game/interaction/controllers.h"
#include "game/scenes/kitchen_controller.h"

namespace ws {

template <class T>
struct TypeInfo;
struct LoadProblem;

class vegieScene : public KitchenController, public PrepStageController {
public:
    static constexpr Vec3 kTraySpot{-6.16f, -0.46f, 0};
    static constexpr Vec3 kKnifeRest{4.58f, -4.1f, 0};
    static constexpr Vec3 kCutPlateSpot{4.5f, 0.98f, 0};
    static constexpr Vec3 kCutPlateAway{14.5f, 0.98f, 0};
    static constexpr float kSliceShift = 0.21f;
    static constexpr float kCompletedDelay = 0.5f;
    static constexpr float kBgDelay = 3.9f;
    static constexpr int kSlices = 3;
    static constexpr int kChickenPieces = 3;

    static Ref<vegieScene> Instance;

    // --- scene data (the hint pointer, "Indication", comes from KitchenController) ---
    ObjectRef Plate;     // the vegetable tray
    ObjectRef Knife1;    // the knife the player drags (ActiveOtherObjDrag, ForKnife)
    ObjectRef Knife2;    // the cutting knife, with its chop animation authored off
    ObjectRef Plate2;    // takes each cut vegetable away; collider authored off
    ObjectRef bg;        // the scene's next part, inactive
    ObjectRef VegieBg;   // the stage itself
    ObjectRef NextBtn;   // bound to NextTaskCalling, inactive
    ObjectRef Chicken1;  // the raw chicken, inactive (chicken scene only)
    ObjectRef Chicken2;  // the cleaned chicken on the board, inactive (chicken scene only)
    ObjectRef popUp;
    ObjectRef Loading;                          // the in-scene loading overlay, inactive
    std::vector<ObjectRef> Vegies;              // whole vegetables, one a turn, inactive
    std::vector<ObjectRef> VegieCollection;     // each on the board: slices 0-2, then marks
    std::vector<ObjectRef> ChickenCollection;   // the bits cleaned off the chicken
    std::vector<std::string> SpriteCollection;  // the cut look of each vegetable's slices

    static void Describe(TypeInfo<vegieScene>& t);

    void VegieSelection() override;
    void CutVegieDisplay() override;
    void KnifeActive() override;
    void MakingParent() override;
    void NextTaskCalling() override;

    void OnFirstFrame() override;

    // The turn: which vegetable, which slice the knife is on, chicken bits that have dropped.
    int vegetable() const { return counter; }
    int slice() const { return VegieCounter; }
    int droppedChickenPieces() const { return chickenCounter; }
    bool cleansChicken() const { return chickenVariant_; }

private:
    bool CheckLists(LoadProblem& problem);

    Routine Intro();
    void CleanChicken();
    Routine DropChickenPiece(GameObject& piece);
    Routine CutSlice();
    Routine Completed();
    Routine CarryAway();
    void SetBgSceneACtive();

    GameObject& OnBoard() const;  // the vegetable of this turn on the board
    GameObject& Slice() const;    // the slice the knife is on

    int counter = 0;
    int VegieCounter = 0;
    int chickenCounter = 0;
    bool chickenVariant_ = false;
};

}  // namespace ws
