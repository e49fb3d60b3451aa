#pragma once
// A line for every frame of a windowed run, for the benchmarks that look at frame times and
// memory: when the frame ended (its present returned; steady clock, ms), how long the frame's work
// took (up to the present, without any wait for the display), the CPU the whole process spent on
// the frame (every thread, the present included), what the textures held, whether it was
// presented, and the scene.
//
//   # wokstreet frames period_ms=16.667
//   # end_ms work_ms cpu_ms textures_kb presented scene
//   81234567.125 12.410 14.020 20480 1 Splash
//
// A frame with nothing new to show is not presented (0): the window keeps showing the one before.

#include <chrono>
#include <cstdio>
#include <string>

namespace ws {

class World;

class FrameLog {
public:
    FrameLog() = default;
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    bool Open(const std::string& file, double periodSeconds, std::string* error);
    bool open() const { return file_ != nullptr; }

    void FrameBegins();
    void WorkDone();  // before any wait for the display
    void FrameEnds(World& world, size_t textureBytes, bool presented);

private:
    std::FILE* file_ = nullptr;
    std::chrono::steady_clock::time_point begin_{}, workDone_{};
    double cpuAtBegin_ = 0;
};

}  // namespace ws
