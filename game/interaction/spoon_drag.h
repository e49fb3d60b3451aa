#pragma once
// The stirring spoon: carried in scene space inside a rectangle, with a looped sound on the sound
// manager's loop channel while held. It keeps its sorting layer while carried. Its permission is
// taken away by the stirring contact on its child once the sauce is done; the release still
// silences it then.

#include <string>

#include "game/interaction/drag_component.h"
#include "platform/engine/handle.h"
#include "platform/render/particles.h"

namespace ws {

class SpoonDrag : public DragComponent {
public:
    ObjectRef otherGameObject;
    ObjectRef Indication;             // the hint pointer
    Ref<ParticleSystem> REqPArticle;  // optional, plays while held
    std::string ToolSound;            // optional clip, looped on the sound manager while held
    float asRequiredFloot = 0;        // z angle in degrees the spoon turns back to after a release
    float maxX = 0, MinX = 0, MaxY = 0, MinY = 0;  // where it may be dragged, in scene units

    SpoonDrag();
    static void Describe(TypeInfo<SpoonDrag>& t);

protected:
    GameObject* DragTarget() const override { return otherGameObject.get(); }
    GameObject* Hint() const override { return Indication.get(); }
    void StartHeldFeedback() override;
    void StopHeldFeedback() override;
    float RestAngle() const override { return asRequiredFloot; }
    Vec3 ClampDrag(Vec3 position) const override;
};

}  // namespace ws
