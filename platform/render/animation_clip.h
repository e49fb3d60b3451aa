#pragma once
// An animation clip: sprite frames at a frame rate, and key tracks for position, rotation, scale
// and colour, played by an Animator. Clips are JSON files under assets/animations:
//
//   { "loop": true, "length": 1.2,
//     "frameRate": 12, "frames": ["fx/flame_0.svg", "fx/flame_1.svg"], "framesPath": "",
//     "tracks": [ { "property": "scale", "path": "", "keys": [ { "time": 0, "value": 1 },
//                                                               { "time": 0.6, "value": [1.08, 1.08] },
//                                                               { "time": 1.2, "value": 1 } ] },
//                 { "property": "color", "path": "Icon", "keys": [ { "time": 0, "value": "#ffffff" } ] } ],
//     "events": [ { "time": 0.6, "method": "Playparticles" } ] }
//
// Every key is optional but a clip needs frames, a track or an event. "length" defaults to the
// last key, event or frame. "path" names a child ("Lid" or "Lid/Knob") of the animated object;
// empty is the object itself. Values: position [x, y(, z)] (local, z 0 when left out); rotation
// degrees about z, or [x, y, z]; scale a number for all axes, [x, y] or [x, y, z]; colour
// "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in 0..1. Between keys values are linear; before the
// first and after the last they hold. An event calls a method of the animated object's
// components by name, with "int" or "string" for an argument.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/type_registry.h"

namespace ws {

enum class AnimatedProperty { Position, Rotation, Scale, Color };

struct AnimationKey {
    float time = 0;
    float value[4] = {0, 0, 0, 0};  // x, y, z (or r, g, b, a)
};

struct AnimationTrack {
    AnimatedProperty property = AnimatedProperty::Position;
    std::string path;
    std::vector<AnimationKey> keys;  // by time

    void Sample(float time, float out[4]) const;
};

struct AnimationEvent {
    float time = 0;
    std::string method;
    ArgKind arg = ArgKind::None;
    MethodArg value;
};

struct AnimationClip {
    std::string name;
    bool loop = true;
    float length = 0;
    float frameRate = 12;
    std::vector<std::string> frames;
    std::string framesPath;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // by time

    // The frame shown at a time into the clip (-1 without frames).
    int FrameAt(float time) const;
};

// Parses a clip; on failure `error` is "<label> at <JSON pointer>: what was expected".
bool ParseAnimationClip(std::string_view label, std::string_view json, AnimationClip& out, std::string& error);

}  // namespace ws
