#pragma once
// The running scene's sound manager: its audio sources, clip lists and task particles. Other
// components never play these clips themselves; they ask `SoundManager::instance` by operation
// and list index. The task-complete cue takes its entries in turn by a counter that runs through
// the whole game, across scenes.
//
// Named one-shots (`Cues`) give the rest a sound each: every press of an interface button plays
// "button" (the manager listens to the interface's clicks), a dish opened by a video plays
// "unlock", and scene events play their own by name (a tick, a landing, a machine's switch):
//
//   "Cues": [ { "name": "button", "clip": "button.wav" }, { "name": "unlock", "clip": "unlock.wav" } ]
//   "button": { "onClick": [ { "target": "#sounds", "method": "PlayCue", "string": "tick" } ] }
//
// All of it plays on the effect source, so the sound switch silences it.

#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/math.h"
#include "platform/render/particles.h"

namespace ws {

template <class T>
struct TypeInfo;
struct LoadProblem;

// A named one-shot of the sound manager.
struct SoundCue {
    std::string name;
    std::string clip;  // under assets/audio

    static constexpr const char* kTypeName = "SoundCue";
    static void Describe(TypeInfo<SoundCue>& t);
};

class SoundManager : public Component {
public:
    static Ref<SoundManager> instance;  // the running scene's; replaced by the next scene's
    static int counter;                 // the cue counter, 0 at start, never reset in a run

    // --- scene data (clips are paths under assets/audio) ---
    Ref<AudioSource> effectSource;
    Ref<AudioSource> effectSource2;
    Ref<AudioSource> loopSource;
    std::string buttonClick;
    std::string hitPSEffect;
    std::vector<std::string> TaskSound;              // at least 6
    std::vector<std::string> GreetSound;             // at least 6
    std::vector<std::string> LoopSound;              // at least 3
    std::vector<std::string> SingleSound;            // at least 4
    std::vector<Ref<ParticleSystem>> TaskParticles;  // at least 6; the last is the selection sparkle
    std::vector<SoundCue> Cues;                      // names unique

    static constexpr const char* kButtonCue = "button";
    static constexpr const char* kUnlockCue = "unlock";

    static void Describe(TypeInfo<SoundManager>& t);
    static void ResetForNewRun();

    void PlayEffect(const std::string& clip);
    void PlayEffect2(const std::string& clip);
    void PlayLoop(const std::string& clip);
    void StopLoop();
    void StopLoopForCurrent();
    // The task-complete cue: advance the counter, then particles, task sound and greeting.
    void PLayParticleAndSOund();
    // The same cue with its burst moved to where the task was done.
    void PLayParticleAndSOund(Vec3 worldPoint);
    void PlayParticlesAndTaskSOundOnly();
    void FinalTaskP();
    void SelectedPArticle();
    // Moves the selection sparkle (the last task particle) to a world point, then plays it.
    void HighlightAt(Vec3 worldPoint);
    // The named one-shot, once on the effect source; an unknown name is a warning.
    void PlayCue(const std::string& name);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool CheckLists(LoadProblem& problem);
    static void Advance();
    void PlayParticle(size_t index);
    void PlayOnce(const Ref<AudioSource>& source, const std::vector<std::string>& list, size_t index);

    uint64_t buttonListener_ = 0;
};

}  // namespace ws
