/*
 * Turns a JSON clip description into an AnimationClip and reads values back out of it at a given
 * time. ParseAnimationClip runs a Parser down the document, from Clip to Track to Keys to Value
 * and from Clip to Event, each step passing along the path of the element it is in; the first
 * failure records its message and false travels back up. The finished clip replaces the caller's
 * only on success. After that, Sample blends the keys of one track and FrameAt picks a sprite
 * frame; Sample relies on the key order that Keys enforces.
 */
#include "platform/render/animation_clip.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/engine/json_input.h"

namespace ws {

namespace {

using Json = nlohmann::json;

struct Parser {
    std::string label;
    std::string error;

    // Always returns false so that callers can return it directly. Only the first message is kept,
    // with the path of the offending element, as in "hop.json at /tracks/0/keys/2/time: keys must
    // be in time order"; the root's empty path is shown as "/".
    bool Fail(const std::string& pointer, const std::string& message) {
        if (error.empty()) error = label + " at " + (pointer.empty() ? "/" : pointer) + ": " + message;
        return false;
    }

    bool Number(const Json& v, const std::string& at, float& out) {
        if (!v.is_number()) return Fail(at, "expected a number, got " + json_input::Shown(v));
        if (!json_input::ToFloat(v, out)) return Fail(at, "number " + json_input::Shown(v) + " is out of range");
        return true;
    }

    // Reads an array of lo to hi numbers into out, which must have room for hi. Entries past the
    // array's size are left alone, which is how Value's defaults survive a shorter list; on
    // failure some entries may already be written.
    static bool Floats(const Json& v, size_t lo, size_t hi, float* out) {
        if (!v.is_array() || v.size() < lo || v.size() > hi) return false;
        for (size_t i = 0; i < v.size(); ++i)
            if (!json_input::ToFloat(v[i], out[i])) return false;
        return true;
    }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Fills out according to the property, setting the default of an optional component before
    // reading. Only Color uses out[3]; for the others it keeps what the caller had there.
    bool Value(AnimatedProperty p, const Json& v, const std::string& at, float out[4]) {
        switch (p) {
            case AnimatedProperty::Position:
                out[2] = 0;
                if (Floats(v, 2, 3, out)) return true;
                return Fail(at, "expected a position [x, y] or [x, y, z], got " + json_input::Shown(v));
            case AnimatedProperty::Rotation:
                // A single number is a turn about z, so 90 gives (0, 0, 90); an array must give
                // all three angles.
                out[0] = out[1] = out[2] = 0;
                if (json_input::ToFloat(v, out[2])) return true;
                if (Floats(v, 3, 3, out)) return true;
                return Fail(at, "expected degrees about z, or [x, y, z], got " + json_input::Shown(v));
            case AnimatedProperty::Scale:
                // One number scales all three axes, so 2 gives (2, 2, 2), while [2, 3] keeps z at
                // 1.
                out[2] = 1;
                if (json_input::ToFloat(v, out[0])) {
                    out[1] = out[2] = out[0];
                    return true;
                }
                if (Floats(v, 2, 3, out)) return true;
                return Fail(at, "expected a scale: a number, [x, y] or [x, y, z], got " + json_input::Shown(v));
            case AnimatedProperty::Color: {
                out[3] = 1;
                if (Floats(v, 3, 4, out)) return true;
                if (v.is_string()) {
                    const std::string& s = v.get_ref<const std::string&>();
                    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
                        bool ok = true;
                        // Seven characters give three channels and nine give four; with three,
                        // alpha stays 1.
                        const size_t channels = (s.size() - 1) / 2;
                        for (size_t i = 0; i < channels && ok; ++i) {
                            // Digit pair i starts at 1 + 2 * i, after the '#'. For "#80ff00" the
                            // first pair is 8 * 16 + 0 = 128, which becomes about 0.502.
                            const int hi = Hex(s[1 + 2 * i]), lo = Hex(s[2 + 2 * i]);
                            ok = hi >= 0 && lo >= 0;
                            if (ok) out[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
                        }
                        if (ok) return true;
                    }
                }
                return Fail(at, "expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)], got " + json_input::Shown(v));
            }
        }
        return false;
    }

    // On success the track has at least one key and its times never go down, which Sample's binary
    // search and the length worked out in Clip both depend on.
    bool Keys(AnimationTrack& track, const Json& keys, const std::string& at) {
        if (!keys.is_array() || keys.empty()) return Fail(at, "expected a list of keys { \"time\", \"value\" }");
        for (size_t i = 0; i < keys.size(); ++i) {
            const std::string k = at + "/" + std::to_string(i);
            const Json& key = keys[i];
            if (!key.is_object() || !key.contains("time") || !key.contains("value"))
                return Fail(k, "expected a key { \"time\": seconds, \"value\": ... }");
            for (auto& [name, v] : key.items())
                if (name != "time" && name != "value") return Fail(k + "/" + name, "unknown key \"" + name + "\"");
            AnimationKey out;
            if (!Number(key["time"], k + "/time", out.time) || !Value(track.property, key["value"], k + "/value", out.value))
                return false;
            if (out.time < 0) return Fail(k + "/time", "a key's time cannot be negative");
            if (!track.keys.empty() && out.time < track.keys.back().time)
                return Fail(k + "/time", "keys must be in time order");
            track.keys.push_back(out);
        }
        return true;
    }

    bool Track(AnimationClip& clip, const Json& t, const std::string& at) {
        if (!t.is_object()) return Fail(at, "expected a track { \"property\", \"keys\" }");
        AnimationTrack track;
        const Json* keys = nullptr;
        bool hasProperty = false;
        for (auto& [name, value] : t.items()) {
            const Json& v = value;  // a name of its own: the lambda below cannot capture a binding
            const std::string k = at + "/" + name;
            if (name == "property") {
                static const std::pair<const char*, AnimatedProperty> names[] = {
                    {"position", AnimatedProperty::Position}, {"rotation", AnimatedProperty::Rotation},
                    {"scale", AnimatedProperty::Scale}, {"color", AnimatedProperty::Color}};
                const auto* found = v.is_string() ? std::find_if(std::begin(names), std::end(names),
                                                                  [&](const auto& n) { return v == n.first; })
                                                  : std::end(names);
                if (found == std::end(names))
                    return Fail(k, "expected \"position\", \"rotation\", \"scale\" or \"color\", got " + json_input::Shown(v));
                track.property = found->second;
                hasProperty = true;
            } else if (name == "path") {
                if (!v.is_string()) return Fail(k, "expected a child path such as \"Lid/Knob\"");
                track.path = v.get<std::string>();
            } else if (name == "keys") {
                // Only remembered here, because reading the values needs track.property, and
                // nlohmann::json walks an object's names in sorted order, which puts "keys" before
                // "property".
                keys = &v;
            } else {
                return Fail(k, "unknown key \"" + name + "\" in a track");
            }
        }
        if (!hasProperty) return Fail(at, "a track needs \"property\"");
        if (!keys) return Fail(at, "a track needs \"keys\"");
        if (!Keys(track, *keys, at + "/keys")) return false;
        clip.tracks.push_back(std::move(track));
        return true;
    }

    bool Event(AnimationClip& clip, const Json& e, const std::string& at) {
        if (!e.is_object()) return Fail(at, "expected an event { \"time\", \"method\" }");
        AnimationEvent out;
        bool hasTime = false;
        for (auto& [name, v] : e.items()) {
            const std::string k = at + "/" + name;
            if (name == "time") {
                if (!Number(v, k, out.time)) return false;
                hasTime = true;
            } else if (name == "method") {
                if (!v.is_string() || v.get_ref<const std::string&>().empty())
                    return Fail(k, "expected the name of a method");
                out.method = v.get<std::string>();
            } else if (name == "int" || name == "string") {
                if (out.arg != ArgKind::None) return Fail(k, "give \"int\" or \"string\", not both");
                if (name == "int") {
                    long long i = 0;
                    // The range is checked as a long long, so the cast to int below cannot change
                    // the value.
                    if (!json_input::ToInteger(v, i) || i < INT_MIN || i > INT_MAX)
                        return Fail(k, "expected an integer, got " + json_input::Shown(v));
                    out.arg = ArgKind::Int;
                    out.value.i = static_cast<int>(i);
                } else {
                    if (!v.is_string()) return Fail(k, "expected a string, got " + json_input::Shown(v));
                    out.arg = ArgKind::String;
                    out.value.s = v.get<std::string>();
                }
            } else {
                return Fail(k, "unknown key \"" + name + "\" in an event");
            }
        }
        // An empty method name was refused above, so an empty one here means the key was absent.
        if (!hasTime || out.method.empty()) return Fail(at, "an event needs \"time\" and \"method\"");
        clip.events.push_back(std::move(out));
        return true;
    }

    bool Clip(const Json& root, AnimationClip& clip) {
        if (!root.is_object()) return Fail("", "expected a clip object { \"frames\", \"tracks\", ... }");
        bool hasLength = false;
        for (auto& [name, v] : root.items()) {
            const std::string k = "/" + name;
            if (name == "loop") {
                if (!v.is_boolean()) return Fail(k, "expected true or false");
                clip.loop = v.get<bool>();
            } else if (name == "length") {
                if (!Number(v, k, clip.length)) return false;
                if (clip.length <= 0) return Fail(k, "expected a length above 0");
                hasLength = true;
            } else if (name == "frameRate") {
                if (!Number(v, k, clip.frameRate)) return false;
                if (!(clip.frameRate > 0 && clip.frameRate <= 1000))
                    return Fail(k, "expected frames a second, above 0 and at most 1000");
            } else if (name == "frames") {
                if (!v.is_array()) return Fail(k, "expected a list of sprite paths");
                for (size_t i = 0; i < v.size(); ++i) {
                    if (!v[i].is_string() || v[i].get_ref<const std::string&>().empty())
                        return Fail(k + "/" + std::to_string(i), "expected a sprite path");
                    clip.frames.push_back(v[i].get<std::string>());
                }
            } else if (name == "framesPath") {
                if (!v.is_string()) return Fail(k, "expected a child path");
                clip.framesPath = v.get<std::string>();
            } else if (name == "tracks") {
                if (!v.is_array()) return Fail(k, "expected a list of tracks");
                for (size_t i = 0; i < v.size(); ++i)
                    if (!Track(clip, v[i], k + "/" + std::to_string(i))) return false;
            } else if (name == "events") {
                if (!v.is_array()) return Fail(k, "expected a list of events");
                for (size_t i = 0; i < v.size(); ++i)
                    if (!Event(clip, v[i], k + "/" + std::to_string(i))) return false;
            } else {
                // Unknown names fail instead of being skipped, so a misspelt key is reported
                // rather than silently losing its setting.
                return Fail(k, "unknown key \"" + name +
                                   "\" in a clip (expected loop, length, frameRate, frames, framesPath, tracks, events)");
            }
        }
        if (clip.frames.empty() && clip.tracks.empty() && clip.events.empty())
            return Fail("", "a clip needs \"frames\", \"tracks\" or \"events\"");
        // Events may be listed in any order in the file; those at the same time keep their order
        // there.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        // Without a given length the clip ends at the latest of its frames, last keys and events:
        // 12 frames at 24 a second end at 0.5, and a key at 0.8 stretches that to 0.8. This waits
        // until after the loop, when the rate and all the lists are known.
        if (!hasLength) {
            float end = static_cast<float>(clip.frames.size()) / clip.frameRate;
            // Keys refuses an empty list, so back() exists and is the track's latest key.
            for (const auto& t : clip.tracks) end = std::max(end, t.keys.back().time);
            for (const auto& e : clip.events) end = std::max(end, e.time);
            clip.length = end;
        }
        return true;
    }
};

}  // namespace

// Before the first key the first value holds, after the last key the last one; between two keys
// the four numbers are blended linearly. A track without keys leaves out untouched, so the
// caller's values stay.
void AnimationTrack::Sample(float time, float out[4]) const {
    if (keys.empty()) return;
    // Finds the first key strictly later than time. With keys at 0, 1, 1 and 2, time 1 finds the
    // one at 2, so the second key at 1 sets the value and the first only ends the blend before it.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const AnimationKey& k) { return t < k.time; });
    if (next == keys.begin() || next == keys.end()) {
        const AnimationKey& k = next == keys.begin() ? keys.front() : keys.back();
        std::copy(k.value, k.value + 4, out);
        return;
    }
    const AnimationKey& a = *(next - 1);
    const AnimationKey& b = *next;
    const float span = b.time - a.time;
    // Keys at 1 and 3 sampled at 1.5 give 0.5 / 2 = 0.25, a quarter of the way from a to b.
    const float f = span > 0 ? (time - a.time) / span : 1;
    for (int i = 0; i < 4; ++i) out[i] = a.value[i] + (b.value[i] - a.value[i]) * f;
}

// Gives an index into frames, or -1 when there are none; a negative time counts as 0. With 4
// frames at 10 a second, time 0.55 is step 5: a looping clip shows 5 mod 4 = frame 1, any other
// holds the last, frame 3.
int AnimationClip::FrameAt(float time) const {
    if (frames.empty()) return -1;
    const int n = static_cast<int>(frames.size());
    // In double and brought into range before it becomes an int: a long time or a high rate is
    // still one of the frames.
    const double i = std::floor(std::max(0.0, static_cast<double>(time) * frameRate));
    if (loop) return static_cast<int>(std::fmod(i, n));
    return i >= n - 1 ? n - 1 : static_cast<int>(i);
}

bool ParseAnimationClip(std::string_view label, std::string_view json, AnimationClip& out, std::string& error) {
    Parser p{std::string(label), {}};
    Json root;
    if (!json_input::Parse(json, p.label, root, error)) return false;
    AnimationClip clip;
    if (!p.Clip(root, clip)) {
        error = p.error;
        return false;
    }
    // The name is not read from the JSON, so the caller's is carried over before out is replaced
    // as a whole.
    clip.name = out.name;
    out = std::move(clip);
    return true;
}

}  // namespace ws
