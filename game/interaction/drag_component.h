#pragma once
// The drag protocol every carried object follows: press to pick it up, drag to carry it, and
// let it touch its target. A drop is decided by contact, not by release: on a target match the
// class places the object (its own animation and controller calls) and takes its permission
// away, so the rest of the press moves nothing and the release does nothing. A release without
// contact puts the object back where the press began.
//
// Press, drag and release are written once, here; a class says how it differs through its
// DragRules (data) and a few small overrides: which objects are its target and hint pointer,
// what plays while it is held, and its placement.

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_registry.h"
#include "platform/render/sorting_layers.h"

namespace ws {

class Collider2D;
class GameObject;

// Which space `pos`, `OffSet` and the drag's moves are in: the scene's, or the parent's.
enum class DragSpace { World, Local };

enum class ContactTest {
    None,                   // tools: their contacts belong to a stirring contact on a child
    NameMatch,              // places on a target match in any state
    NameMatchWhileOffered,  // places only while it may be dragged
};

struct DragRules {
    DragSpace space = DragSpace::World;
    bool dragLayer = true;           // sprites on "Drag_Layer" from the press on
    bool heldFeedback = true;        // animator off, held particle and tool sound while carried
    bool freezesShopCamera = false;  // no panning in the shopping scene while carried
    bool turnsUpright = false;       // to 0 degrees at the press, to RestAngle() after a release
    // The end of a press whose permission was taken away meanwhile still ends the held particle
    // and sound, or still puts the sprites back on "Default".
    bool silencesWithoutPermission = false;
    bool resetsLayerWithoutPermission = false;
    float hintAbove = 0;  // the hint pointer points this far above target and object
    ContactTest contact = ContactTest::NameMatch;
};

class DragComponent : public Component {
public:
    // --- scene data shared by every drag ---
    Vec3 pos;          // start of the current press, in the rules' space
    Vec3 OffSet;       // object minus pointer at the press; x and y are used
    Vec3 screenPoint;  // only z: the depth of the pointer's screen-to-world conversion
    bool AllowToDrag = false;

    const DragRules& rules() const { return rules_; }

    void OnPressBegin(const PointerEvent& event) final;
    void OnPressDrag(const PointerEvent& event) final;
    void OnPressEnd(const PointerEvent& event) final;
    void OnTriggerEnter(Collider2D& other) final;
    // Hidden while carried (a spoon swapped for the stirring one): the press is gone with it.
    void OnDisable() override;

    // Carried right now: pressed while it might be dragged, not yet released.
    bool carried() const { return carried_; }

protected:
    explicit DragComponent(const DragRules& rules) : rules_(rules) {}

    template <class T>
    static void DescribeDragFields(TypeInfo<T>& t) {
        t.Field("pos", &DragComponent::pos);
        t.Field("OffSet", &DragComponent::OffSet);
        t.Field("screenPoint", &DragComponent::screenPoint);
        t.Field("AllowToDrag", &DragComponent::AllowToDrag);
    }

    // --- what each class supplies ---
    virtual GameObject* DragTarget() const = 0;  // its name is the target match
    virtual GameObject* Hint() const = 0;
    virtual void StartHeldFeedback() {}
    virtual void StopHeldFeedback() {}
    virtual float RestAngle() const { return 0; }
    virtual Vec3 ClampDrag(Vec3 position) const { return position; }
    virtual void OnAnyContact() {}
    virtual void Place() {}  // on a target match, as the rules' contact test says
    // Scene data the class cannot work without, beyond the collider every drag needs.
    virtual bool CheckOwnData(LoadProblem&) { return true; }

    // --- for placements ---
    // The scene loader's check: a 2D collider on the object (presses and contacts come through
    // it), then the class's own.
    bool CheckSceneData(LoadProblem& problem);
    void SetSpritesLayer(SortingLayer layer);  // this object and all its children
    void ParkHint(Vec3 at);
    // The task-complete cue, its burst where this object is.
    void PlayTaskCue();

private:
    Vec3 Position() const;
    void SetPosition(Vec3 position);
    void FreezeShopCamera(bool frozen);
    void SetAnimatorEnabled(bool enabled);
    void PointHint(const GameObject& at, Vec2 offset = {});
    // A tool's handle minus its working end (the child with a collider), in the scene.
    Vec2 WorkingEndOffset() const;

    const DragRules& rules_;
    bool carried_ = false;
};

}  // namespace ws
