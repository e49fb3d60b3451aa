#pragma once
// A container that is emptied into a pot or bowl: a jug, a bottle, a flour packet, a bowl of rice.
// A controller introduces it (initialised: it slides in, sparkles and is offered); the player
// drags it onto its target; it then flies above the target, tilts and pours: the stream plays,
// the pouring sound loops, its contents shrink while the layer in the target grows and/or fades
// in. Then it straightens, is put away and reports the finished pour.
//
// Scene data sets exactly one of Scaling and Coloring: each one finishes the pour when its tween
// ends, so both would report it twice, and neither would never report it.

#include <string>

#include "game/interaction/drag_component.h"
#include "platform/engine/handle.h"
#include "platform/render/particles.h"
#include "platform/render/sprite_renderer.h"

namespace ws {

class PouringUsingBowl : public DragComponent {
public:
    Vec3 PositionToMoveObjectInitialy;  // where initialised slides it to
    Vec3 PositionToMoveObjectSecond;    // where it pours, above the target
    Vec3 PositionToMoveObjectThird;     // where it is put away
    Vec3 RotationOfObject;              // the pouring tilt, degrees
    Vec3 scallingAsReq;                 // the scale its contents shrink to
    Vec3 scallingFor_CurrentObj;        // its own scale on contact, with ScalingBool_Gameobj
    ObjectRef SecondObject;             // the target
    Ref<SpriteRenderer> ScaleUpObject;  // the contents layer in the target
    ObjectRef ScaleDownObject;          // its own contents
    // pos, OffSet, screenPoint, AllowToDrag come from DragComponent
    ObjectRef Indication;             // the hint pointer
    Ref<ParticleSystem> ReqParticle;  // the pouring stream
    bool Coloring = false;            // fade ScaleUpObject in while pouring
    bool Scaling = false;             // grow ScaleUpObject to full size while pouring
    bool ScalingBool_Gameobj = false;
    std::string RelvSound;  // optional clip, looped on the sound manager while pouring

    PouringUsingBowl();
    static void Describe(TypeInfo<PouringUsingBowl>& t);

    // Slides the container in, sparkles it and offers it.
    void initialised();
    // The end of a pour: straighten, put away, report.
    void AfterColoringAndScaling();

    void OnFirstFrame() override;

protected:
    GameObject* DragTarget() const override { return SecondObject.get(); }
    GameObject* Hint() const override { return Indication.get(); }
    void OnAnyContact() override;
    void Place() override;
    bool CheckOwnData(LoadProblem& problem) override;

private:
    void Pour();
};

}  // namespace ws
