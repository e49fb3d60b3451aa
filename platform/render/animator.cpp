/*
 * Steps a clip by the frame time, calls the events that step passes and writes the resulting pose
 * to the targets. Play fetches the clip, Bind turns its paths and method names into references,
 * and Sample writes the values. The bound arrays run parallel to the clip's tracks and events and
 * are indexed without a bounds check in Sample and FireEvents, so Bind must run whenever current_
 * changes. Update calls events before it writes the pose, because an event may start another clip,
 * whose time and pose must then stand.
 */
#include "platform/render/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/animation_library.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/ui/graphic.h"
#include "platform/render/ui/image.h"

namespace ws {

void Animator::Describe(TypeInfo<Animator>& t) {
    t.Field("clips", &Animator::clips);
    t.Field("clip", &Animator::clip);
    t.Field("speed", &Animator::speed);
    t.Field("unscaledTime", &Animator::unscaledTime);
    t.Method("Play", &Animator::Play);
    t.Method("Stop", &Animator::Stop);
    t.AfterLoad(&Animator::CheckClips);
}

bool Animator::CheckClips(LoadProblem& problem) {
    AnimationLibrary& library = AnimationLibrary::Of(world());
    // One pass more than there are clips: the last one checks `clip`. With two clips, i = 0 and 1
    // report "clips/0" and "clips/1", and i = 2 reports "clip". Empty names are accepted.
    for (size_t i = 0; i <= clips.size(); ++i) {
        const std::string& name = i < clips.size() ? clips[i] : clip;
        if (name.empty() || library.Get(name, &problem.message)) continue;
        problem.path = i < clips.size() ? "clips/" + std::to_string(i) : "clip";
        return false;
    }
    return true;
}

const std::string& Animator::currentClip() const {
    // Gives the returned reference something that outlives the call when no clip has been played.
    static const std::string none;
    return current_ ? current_->name : none;
}

void Animator::OnCreate() {
    // Read every clip now, so a bad file shows at the start of the scene, not on first use.
    AnimationLibrary& library = AnimationLibrary::Of(world());
    for (const std::string& name : clips) {
        std::string error;
        if (!library.Get(name, &error)) world().log().Error("animator: " + error, &gameObject());
    }
}

void Animator::OnEnable() {
    // The clip last played wins over the authored one, so enabling again restarts that clip from
    // time 0 rather than going on from the frozen pose.
    if (current_) {
        Play(current_->name);
    } else if (!clip.empty()) {
        Play(clip);
    } else if (!clips.empty()) {
        Play(clips.front());
    }
}

void Animator::Play(const std::string& clipName) {
    std::string error;
    std::shared_ptr<const AnimationClip> c = AnimationLibrary::Of(world()).Get(clipName, &error);
    if (!c) {
        world().log().Error("animator: " + error, &gameObject());
        return;
    }
    // The library hands out one pointer per name, so replaying the same clip keeps its bindings
    // and does not log the same binding errors again.
    if (c != current_) {
        current_ = std::move(c);
        Bind();
    }
    time_ = 0;
    playing_ = true;
    // Shows the first pose at once instead of waiting for the next Update. Bind must have run by
    // now, since this reads the targets.
    Sample(0);
}

void Animator::Bind() {
    const AnimationClip& c = *current_;
    auto find = [&](const std::string& path) -> GameObject* {
        if (path.empty()) return &gameObject();
        Transform* t = transform().Find(path);
        if (!t)
            world().log().Error("animation clip \"" + c.name + "\": no child \"" + path + "\" to animate",
                                &gameObject());
        return t ? &t->gameObject() : nullptr;
    };
    trackTargets_.clear();
    // A path that is not found still adds a null entry. Leaving it out would shift the later
    // targets onto the wrong tracks.
    for (const AnimationTrack& track : c.tracks) trackTargets_.push_back(find(track.path));
    // Stays null for a clip without frames, which keeps Sample from using the -1 that FrameAt
    // returns then as an index.
    frameTarget_ = c.frames.empty() ? nullptr : find(c.framesPath);
    events_.clear();
    for (const AnimationEvent& e : c.events) {
        BoundEvent bound;
        bool found = false;
        // The first component with a method of that name decides. If its argument kind differs,
        // the mismatch is logged, the search still stops, and the event stays unbound.
        for (const auto& comp : gameObject().components()) {
            const TypeInfoBase* type = comp->type();
            const MethodInfo* m = type ? type->FindMethod(e.method) : nullptr;
            if (!m) continue;
            found = true;
            if (m->arg != e.arg) {
                world().log().Error("animation clip \"" + c.name + "\": " + std::string(comp->TypeName()) + "." +
                                        e.method + " takes another kind of argument than the event gives",
                                    &gameObject());
            } else {
                bound = {comp.get(), m};
            }
            break;
        }
        if (!found)
            world().log().Error("animation clip \"" + c.name + "\": no component of \"" + gameObject().name() +
                                    "\" has a method \"" + e.method + "\" for its event",
                                &gameObject());
        // Added even when nothing was bound, to keep events_ in step with the clip's events;
        // FireEvents skips the empty entry.
        events_.push_back(std::move(bound));
    }
}

Vec3 Animator::ScaleAhead(const GameObject& target) const {
    Vec3 most;
    if (!current_ || !playing_) return most;
    for (size_t i = 0; i < current_->tracks.size() && i < trackTargets_.size(); ++i) {
        const AnimationTrack& track = current_->tracks[i];
        if (track.property != AnimatedProperty::Scale || trackTargets_[i].get() != &target) continue;
        // Values between keys are linear, so none is larger in size than the larger of its two
        // neighbours, and looking at the keys is enough. Keys of 1, 1.08 and 1 give 1.08; a
        // mirrored scale of -2 counts as 2.
        for (const AnimationKey& k : track.keys)
            most = {std::max(most.x, std::abs(k.value[0])), std::max(most.y, std::abs(k.value[1])),
                    std::max(most.z, std::abs(k.value[2]))};
    }
    return most;
}

bool Animator::TurnsAhead(const GameObject& target) const {
    if (!current_ || !playing_) return false;
    for (size_t i = 0; i < current_->tracks.size() && i < trackTargets_.size(); ++i)
        if (current_->tracks[i].property == AnimatedProperty::Rotation && trackTargets_[i].get() == &target) return true;
    return false;
}

void Animator::Sample(float t) {
    const AnimationClip& c = *current_;
    for (size_t i = 0; i < c.tracks.size(); ++i) {
        GameObject* target = trackTargets_[i].get();
        // The path was not found when the clip was bound, or the reference no longer leads to an
        // object.
        if (!target) continue;
        const AnimationTrack& track = c.tracks[i];
        float v[4];
        std::fill(v, v + 4, 0.0f);
        track.Sample(t, v);
        Transform& tr = target->transform();
        switch (track.property) {
            case AnimatedProperty::Position: tr.SetLocalPosition({v[0], v[1], v[2]}); break;
            case AnimatedProperty::Rotation: tr.SetLocalEulerAngles({v[0], v[1], v[2]}); break;
            case AnimatedProperty::Scale: tr.SetLocalScale({v[0], v[1], v[2]}); break;
            case AnimatedProperty::Color: {
                const Color color{v[0], v[1], v[2], v[3]};
                // A sprite takes the colour before a UI graphic does; a target with neither is
                // left alone.
                if (auto* sprite = target->GetComponent<SpriteRenderer>()) sprite->SetColor(color);
                else if (auto* graphic = target->GetComponent<ui::Graphic>()) graphic->SetColor(color);
                break;
            }
        }
    }
    if (GameObject* target = frameTarget_.get()) {
        const std::string& frame = c.frames[static_cast<size_t>(c.FrameAt(t))];
        if (auto* sprite = target->GetComponent<SpriteRenderer>()) {
            // Sample runs on each step, while the frame changes far less often, so the image is
            // set only when its name differs.
            if (sprite->image != frame) sprite->SetImage(frame);
        } else if (auto* image = target->GetComponent<ui::Image>()) {
            if (image->sprite != frame) image->SetSprite(frame);
        }
    }
}

void Animator::FireEvents(float from, float to, bool includeEnd) {
    const AnimationClip& c = *current_;
    for (size_t i = 0; i < c.events.size(); ++i) {
        const float at = c.events[i].time;
        if (at < from || at > to || (at == to && !includeEnd)) continue;
        const BoundEvent& e = events_[i];
        if (Component* comp = e.component.get(); comp && e.method) e.method->call(*comp, c.events[i].value);
        // After a switch events_ belongs to the new clip, so going on with this index would call
        // the wrong methods. Update's own pointer keeps `c` alive until here.
        if (!current_ || current_.get() != &c) return;  // an event played another clip
    }
}

void Animator::Update() {
    if (!playing_ || !current_) return;
    const double dt = unscaledTime ? world().time().unscaledDeltaTime : world().time().deltaTime;
    const float step = static_cast<float>(dt) * speed;
    // A zero or negative step changes nothing: no event fires, no pose is written, and a negative
    // speed does not play backwards.
    if (step <= 0) return;
    const std::shared_ptr<const AnimationClip> c = current_;  // an event may switch clips
    const float length = c->length;
    const float from = time_;
    time_ += step;
    // A clip without length is a single pose. It is handled here because the code below divides by
    // the length.
    if (length <= 0) {
        playing_ = c->loop;
        Sample(0);
        return;
    }
    if (!c->loop) {
        const bool ended = time_ >= length;
        // The window is cut at the clip's length, and its end is included only on the last step,
        // as no later step would pick up an event placed there.
        FireEvents(from, std::min(time_, length), ended);
        if (current_ != c) return;
        if (ended) {
            time_ = length;
            playing_ = false;
        }
        Sample(time_);
        return;
    }
    // Looping: the events of every cycle the step passes, in order.
    float a = from;
    // With length 2, a step from 1.5 to 4.5 gives the windows 1.5 to 2, 0 to 2 and 0 to 0.5. At
    // most 64 windows are run per update; events beyond them are dropped, though the time still
    // moves on in full.
    for (int guard = 0; a < time_ && guard < 64; ++guard) {
        const float start = std::floor(a / length) * length;
        const float b = std::min(time_, start + length);
        FireEvents(a - start, b - start, false);
        if (current_ != c) return;
        a = b;
    }
    // Brings the time back into the clip: 4.5 with length 2 becomes 0.5.
    time_ = std::fmod(time_, length);
    Sample(time_);
}

}  // namespace ws
