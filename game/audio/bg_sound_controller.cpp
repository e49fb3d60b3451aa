#include "game/audio/bg_sound_controller.h"

#include "platform/audio/audio_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"

namespace ws {

Ref<BgSoundController> BgSoundController::instance;

void BgSoundController::Describe(TypeInfo<BgSoundController>& t) {
    t.AfterLoad(&BgSoundController::CheckSceneData);
}

void BgSoundController::ResetForNewRun() { instance = nullptr; }

// A copy must be gone before its music source wakes, or that source starts a second track.
bool BgSoundController::CheckSceneData(LoadProblem& problem) {
    for (const auto& c : gameObject().components()) {
        if (c.get() == this) return true;
        if (dynamic_cast<const AudioSource*>(c.get())) {
            problem.message =
                "put BgSoundController before the music's AudioSource on its object: a later "
                "scene's copy would start a second track before it goes";
            return false;
        }
    }
    return true;
}

void BgSoundController::OnCreate() {
    if (instance && instance.get() != this) {
        // Marked at once, so the copy's own music source stays silent; gone at the end of the frame.
        world().Destroy(gameObject());
        return;
    }
    instance = this;
    gameObject().DontDestroyOnLoad();
}

}  // namespace ws
