/*
 * Gives scene events two actions without parameters, each of which does nothing when its target is
 * absent.
 */
#include "game/audio/particle_player.h"

#include "game/audio/sound_manager.h"
#include "platform/engine/type_registry.h"

namespace ws {

void ParticlePlayer::Describe(TypeInfo<ParticlePlayer>& t) {
    t.Field("PlayableP", &ParticlePlayer::PlayableP);
    t.Method("Playparticles", &ParticlePlayer::Playparticles);
    t.Method("Soundplayer", &ParticlePlayer::Soundplayer);
}

void ParticlePlayer::Playparticles() {
    if (PlayableP) PlayableP->Play();
}

void ParticlePlayer::Soundplayer() {
    // Entry 1 is the second sound, so a list of one is too short and stays silent.
    if (SoundManager* sound = SoundManager::instance.get(); sound && sound->SingleSound.size() > 1)
        sound->PlayEffect(sound->SingleSound[1]);
}

}  // namespace ws
