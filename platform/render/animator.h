#pragma once
// Plays animation clips (see animation_clip.h) on its object: sprite frames, and keys for the
// local position, rotation and scale and the colour of a sprite or UI graphic, on the object or
// on children named by path. Scene files write it as an object key:
//
//   "animator": { "clips": ["menu/pulse", "menu/shake"], "clip": "menu/pulse" }
//
// When enabled it plays `clip` (or the first of `clips`) from its first frame; Play restarts a
// clip from its first frame, looped or once as the clip says. A clip played once holds its last
// pose. Disabling the animator freezes the pose where it is. Events call methods of the object's
// components by name as the play passes their time; a method no component has is reported when
// the clip starts and skipped.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/type_registry.h"
#include "platform/render/animation_clip.h"

namespace ws {

class Animator : public Component {
public:
    // --- authored fields ---
    std::vector<std::string> clips;  // names under assets/animations, without ".json"
    std::string clip;                // played when enabled; empty: the first of `clips`
    float speed = 1;
    bool unscaledTime = false;       // real time: plays on while the game is paused by time scale

    static void Describe(TypeInfo<Animator>& t);

    // Starts a clip from its first frame. An unknown clip is reported and nothing changes.
    void Play(const std::string& clipName);
    // Freezes the pose where it is.
    void Stop() { playing_ = false; }
    // A clip played once stops being played at its end.
    bool isPlaying() const { return playing_; }
    const std::string& currentClip() const;
    float clipTime() const { return time_; }
    // The largest local scale the clip being played gives `target` (this object or a child it
    // animates), axis by axis; zero when it does not animate its scale.
    Vec3 ScaleAhead(const GameObject& target) const;
    // Whether the clip being played turns `target`.
    bool TurnsAhead(const GameObject& target) const;

    void OnCreate() override;
    void OnEnable() override;
    void Update() override;

private:
    bool CheckClips(LoadProblem& problem);
    struct BoundEvent {
        Ref<Component> component;
        const MethodInfo* method = nullptr;
    };
    void Bind();
    void Sample(float t);
    void FireEvents(float from, float to, bool includeEnd);

    std::shared_ptr<const AnimationClip> current_;
    std::vector<ObjectRef> trackTargets_;  // one per track of current_
    ObjectRef frameTarget_;
    std::vector<BoundEvent> events_;       // one per event of current_
    float time_ = 0;
    bool playing_ = false;
};

}  // namespace ws
