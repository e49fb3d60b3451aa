#pragma once
// Plays one particle effect, or the scene's shared one-shot sound, when a scene event (a button
// action, an animation event) asks for it.

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/render/particles.h"

namespace ws {

template <class T>
struct TypeInfo;

class ParticlePlayer : public Component {
public:
    Ref<ParticleSystem> PlayableP;

    static void Describe(TypeInfo<ParticlePlayer>& t);

    void Playparticles();
    // The sound manager's one-shot entry 1.
    void Soundplayer();
};

}  // namespace ws
