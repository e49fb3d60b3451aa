#pragma once
// A drag with the usual target and feedback references: the target it must touch, the scene's
// hint pointer, and a particle effect and an audio source that run while it is held. Most drags
// are one of these; they differ in their rules and their placement.

#include "game/interaction/drag_component.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/handle.h"
#include "platform/render/particles.h"

namespace ws {

class TargetedDrag : public DragComponent {
public:
    ObjectRef otherGameObject;        // the target; its name is the target match
    ObjectRef Indication;             // the hint pointer
    Ref<ParticleSystem> REqPArticle;  // optional, plays while held
    Ref<AudioSource> ToolSound;       // optional, sounds while held

protected:
    using DragComponent::DragComponent;

    template <class T>
    static void DescribeTargetFields(TypeInfo<T>& t) {
        t.Field("otherGameObject", &TargetedDrag::otherGameObject);
        t.Field("Indication", &TargetedDrag::Indication);
        t.Field("REqPArticle", &TargetedDrag::REqPArticle);
        t.Field("ToolSound", &TargetedDrag::ToolSound);
    }

    GameObject* DragTarget() const override { return otherGameObject.get(); }
    GameObject* Hint() const override { return Indication.get(); }
    void StartHeldFeedback() override;
    void StopHeldFeedback() override;

    // For placements that cannot work without them.
    bool RequireTarget(LoadProblem& problem) const;
    bool RequireHint(LoadProblem& problem) const;
};

}  // namespace ws
