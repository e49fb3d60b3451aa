#pragma once
// Recording and replaying a run's input, so that what a player saw can be reproduced exactly,
// headless. A recording is JSON lines: a header (seed, screen size, first scene, frame step), then
// every raw input the frame loop consumed with the frame that consumed it, every frame whose real
// step differed from the header's, and the number of frames the run lasted.
//
//   {"recording": 1, "seed": 7, "scene": "0.MainMenu", "screen": [1280, 720], "frameStep": 0.016667}
//   {"frame": 31, "kind": "down", "source": "mouse", "id": 0, "x": 640, "y": 360}
//   {"frame": 32, "dt": 0.021}
//   {"frames": 600}

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/input/input_source.h"

namespace ws {

class World;

struct RecordingHeader {
    uint64_t seed = 1;
    std::string scene;
    int screenWidth = 1280;
    int screenHeight = 720;
    double frameStep = 1.0 / 60.0;
};

class InputRecorder {
public:
    // Writes the header at once; false (with the reason) when the file cannot be written.
    bool Open(const std::string& path, const RecordingHeader& header, std::string* why);
    // Watches the world's input source; call once the input state is installed.
    void Attach(World& world);
    // Before each frame: the real step the frame is about to take.
    void BeginFrame(const World& world, double frameSeconds);
    // After the run: the number of frames, then the file is closed.
    void Finish(const World& world);

private:
    void Line(const std::string& json);
    std::ofstream out_;
    double frameStep_ = 1.0 / 60.0;
};

class InputReplay {
public:
    // Reads a recording. Every field is checked: false with "<file> line N at /field: what was
    // expected" for the first bad one. A last line cut off mid-write is left out.
    bool Load(const std::string& path, std::string* why);
    const RecordingHeader& header() const { return header_; }
    // Before each frame: pushes the inputs recorded for the frame about to run and returns its
    // real step.
    double BeginFrame(World& world);
    // True once every recorded frame has run. A recording without its closing frame count (of a
    // run that was killed or crashed) ends at its last recorded input.
    bool Done(const World& world) const;
    uint64_t frames() const { return frames_; }
    bool cutOff() const { return cutOff_; }

private:
    RecordingHeader header_;
    std::multimap<uint64_t, RawInput> events_;
    std::map<uint64_t, double> steps_;
    uint64_t frames_ = 0;
    bool cutOff_ = false;
};

}  // namespace ws
