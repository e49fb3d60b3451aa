/*
 * Plays one-shots and particle bursts through guarded helpers, so a null source, an empty clip
 * name or an index past a list's end gives silence. OnCreate publishes the manager as the shared
 * instance, and between OnEnable and OnDisable it also answers button clicks. The task cues pick
 * their entries by one static counter, which gives the same index into the particle, task sound
 * and greeting lists.
 */
#include "game/audio/sound_manager.h"

#include "platform/engine/game_object.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"
#include "platform/render/ui/button.h"
#include "platform/render/ui/ui_system.h"

namespace ws {

Ref<SoundManager> SoundManager::instance;
// The counter is stepped before a cue plays, so a fresh run uses entries 1, 2, 3, 4, 5 and then 0.
int SoundManager::counter = 0;

void SoundCue::Describe(TypeInfo<SoundCue>& t) {
    t.Field("name", &SoundCue::name);
    t.Field("clip", &SoundCue::clip);
}

void SoundManager::Describe(TypeInfo<SoundManager>& t) {
    t.Field("effectSource", &SoundManager::effectSource);
    t.Field("effectSource2", &SoundManager::effectSource2);
    t.Field("loopSource", &SoundManager::loopSource);
    t.Field("buttonClick", &SoundManager::buttonClick);
    t.Field("hitPSEffect", &SoundManager::hitPSEffect);
    t.Field("TaskSound", &SoundManager::TaskSound);
    t.Field("GreetSound", &SoundManager::GreetSound);
    t.Field("LoopSound", &SoundManager::LoopSound);
    t.Field("SingleSound", &SoundManager::SingleSound);
    t.Field("TaskParticles", &SoundManager::TaskParticles);
    t.Field("Cues", &SoundManager::Cues);
    t.Method("PlayEffect", &SoundManager::PlayEffect);
    t.Method("PlayEffect2", &SoundManager::PlayEffect2);
    t.Method("PlayLoop", &SoundManager::PlayLoop);
    t.Method("StopLoop", &SoundManager::StopLoop);
    t.Method("StopLoopForCurrent", &SoundManager::StopLoopForCurrent);
    t.Method("PLayParticleAndSOund", &SoundManager::PLayParticleAndSOund);
    t.Method("PlayParticlesAndTaskSOundOnly", &SoundManager::PlayParticlesAndTaskSOundOnly);
    t.Method("FinalTaskP", &SoundManager::FinalTaskP);
    t.Method("SelectedPArticle", &SoundManager::SelectedPArticle);
    t.Method("PlayCue", &SoundManager::PlayCue);
    t.AfterLoad(&SoundManager::CheckLists);
}

void SoundManager::ResetForNewRun() {
    instance = nullptr;
    counter = 0;
}

// Short lists would make a cue read past its end mid-play; refuse them when the scene loads.
bool SoundManager::CheckLists(LoadProblem& problem) {
    struct Need {
        const char* field;
        size_t have, need;
    };
    // Six covers the counter's range, 0 to 5, so each value it takes has an entry in the three
    // lists it indexes. Longer lists are accepted.
    const Need needs[] = {{"TaskSound", TaskSound.size(), 6},
                          {"GreetSound", GreetSound.size(), 6},
                          {"LoopSound", LoopSound.size(), 3},
                          {"SingleSound", SingleSound.size(), 4},
                          {"TaskParticles", TaskParticles.size(), 6}};
    for (const Need& n : needs) {
        if (n.have >= n.need) continue;
        problem.path = n.field;
        problem.message =
            "needs at least " + std::to_string(n.need) + " entries, has " + std::to_string(n.have);
        return false;
    }
    for (size_t i = 0; i < TaskParticles.size(); ++i) {
        if (TaskParticles[i]) continue;
        problem.path = "TaskParticles/" + std::to_string(i);
        problem.message = "expected a particle effect";
        return false;
    }
    for (size_t i = 0; i < Cues.size(); ++i) {
        // Set before the tests so that either failure names its entry; the success path clears it
        // again.
        problem.path = "Cues/" + std::to_string(i);
        if (Cues[i].name.empty() || Cues[i].clip.empty()) {
            problem.message = "a cue needs a name and a clip";
            return false;
        }
        // Compares with earlier entries only, so the later twin is reported: names a, b, a fail at
        // Cues/2.
        for (size_t j = 0; j < i; ++j)
            if (Cues[j].name == Cues[i].name) {
                problem.message = "the cue \"" + Cues[i].name + "\" is named twice";
                return false;
            }
    }
    problem.path.clear();
    return true;
}

// The latest manager created takes over, and the button listener of an earlier one goes quiet
// through its instance test.
void SoundManager::OnCreate() { instance = this; }

void SoundManager::OnEnable() {
    // Only the running scene's manager answers: a scene that is going keeps quiet.
    buttonListener_ = ui::UiSystem::Install(world()).buttonClicks().Subscribe([this](ui::Button&) {
        if (instance.get() == this) PlayCue(kButtonCue);
    });
}

void SoundManager::OnDisable() {
    if (ui::UiSystem* ui = ui::UiSystem::Find(world()); ui && buttonListener_) ui->buttonClicks().Unsubscribe(buttonListener_);
    buttonListener_ = 0;
}

void SoundManager::PlayCue(const std::string& name) {
    for (const SoundCue& cue : Cues)
        if (cue.name == name) {
            PlayEffect(cue.clip);
            return;
        }
    world().log().Warning("the sound manager has no cue \"" + name + "\"", &gameObject());
}

void SoundManager::PlayEffect(const std::string& clip) {
    if (effectSource && !clip.empty()) effectSource->PlayOneShot(clip);
}

void SoundManager::PlayEffect2(const std::string& clip) {
    if (effectSource2 && !clip.empty()) effectSource2->PlayOneShot(clip);
}

void SoundManager::PlayLoop(const std::string& clip) {
    if (!loopSource) return;
    loopSource->SetClip(clip);
    world().log().Debug("CAlss", &gameObject());
    // Play is called just when the source is idle, so a call during a running loop changes the
    // clip without another Play.
    if (!loopSource->isPlaying()) loopSource->Play();
}

void SoundManager::StopLoop() {
    if (!loopSource) return;
    loopSource->Stop();
    loopSource->SetClip("");
}

void SoundManager::StopLoopForCurrent() {
    if (loopSource) loopSource->Stop();
}

void SoundManager::Advance() {
    // Wraps after 5: a 4 becomes 5, while a 5 becomes 6, which is over the limit and turns into 0.
    if (++counter > 5) counter = 0;
}

void SoundManager::PlayParticle(size_t index) {
    if (index < TaskParticles.size() && TaskParticles[index]) TaskParticles[index]->Play();
}

// CheckLists counts the entries but not their contents, so an empty name is a silent slot that
// keeps the other indices in place.
void SoundManager::PlayOnce(const Ref<AudioSource>& source, const std::vector<std::string>& list,
                            size_t index) {
    if (source && index < list.size() && !list[index].empty()) source->PlayOneShot(list[index]);
}

void SoundManager::PLayParticleAndSOund() {
    Advance();
    const auto i = static_cast<size_t>(counter);
    PlayParticle(i);
    PlayOnce(effectSource, TaskSound, i);
    PlayOnce(effectSource, GreetSound, i);
}

void SoundManager::PLayParticleAndSOund(Vec3 worldPoint) {
    // Must foretell what Advance will do, without stepping the counter: 2 gives 3, and 5 gives 0.
    // If the two differed, the burst moved would not be the one played.
    const size_t next = static_cast<size_t>(counter >= 5 ? 0 : counter + 1);
    if (next < TaskParticles.size())
        if (ParticleSystem* burst = TaskParticles[next].get()) burst->transform().SetPosition(worldPoint);
    PLayParticleAndSOund();
}

void SoundManager::PlayParticlesAndTaskSOundOnly() {
    Advance();
    const auto i = static_cast<size_t>(counter);
    PlayParticle(i);
    PlayOnce(effectSource, TaskSound, i);
}

// Leaves the counter alone, so it uses the entry of the last cue again. With six particles and the
// counter at 5, both calls play the same effect.
void SoundManager::FinalTaskP() {
    if (!TaskParticles.empty()) PlayParticle(TaskParticles.size() - 1);
    const auto i = static_cast<size_t>(counter);
    PlayParticle(i);
    PlayOnce(effectSource, TaskSound, i);
}

void SoundManager::SelectedPArticle() {
    world().log().Debug("SelectedP", &gameObject());
    if (!TaskParticles.empty()) PlayParticle(TaskParticles.size() - 1);
}

// The move comes before the play so that the sparkle starts at the new point. A plain
// SelectedPArticle plays it wherever it was last put.
void SoundManager::HighlightAt(Vec3 worldPoint) {
    if (!TaskParticles.empty())
        if (ParticleSystem* sparkle = TaskParticles.back().get())
            sparkle->transform().SetPosition(worldPoint);
    SelectedPArticle();
}

}  // namespace ws
