/*
 * Appends one text line per frame to a log file. FrameBegins, WorkDone and FrameEnds must be
 * called in that order, since the last subtracts the times the others stored; without an open file
 * they do nothing.
 */
#include "platform/sdl/frame_log.h"

#include <ctime>

#include "platform/engine/world.h"

namespace ws {

namespace {

double ProcessCpuMs() {
    // Process time adds up the threads: two busy for 10 ms each count as 20, so cpu_ms can exceed
    // work_ms.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

FrameLog::~FrameLog() {
    if (file_) std::fclose(file_);
}

bool FrameLog::Open(const std::string& file, double periodSeconds, std::string* error) {
    file_ = std::fopen(file.c_str(), "w");
    if (!file_) {
        if (error) *error = "cannot write the frame log " + file;
        return false;
    }
    std::fprintf(file_, "# wokstreet frames period_ms=%.3f\n# end_ms work_ms cpu_ms textures_kb presented scene\n",
                 periodSeconds * 1e3);
    return true;
}

void FrameLog::FrameBegins() {
    if (!file_) return;
    begin_ = std::chrono::steady_clock::now();
    cpuAtBegin_ = ProcessCpuMs();
}

void FrameLog::WorkDone() {
    if (!file_) return;
    workDone_ = std::chrono::steady_clock::now();
}

void FrameLog::FrameEnds(World& world, size_t textureBytes, bool presented) {
    if (!file_) return;
    const auto now = std::chrono::steady_clock::now();
    // Work stops at WorkDone, while CPU time runs on to this call. Texture bytes are cut to whole
    // kilobytes, so 2047 prints as 1.
    std::fprintf(file_, "%.3f %.3f %.3f %zu %d %s\n", Ms(now.time_since_epoch()), Ms(workDone_ - begin_),
                 ProcessCpuMs() - cpuAtBegin_, textureBytes / 1024, presented ? 1 : 0,
                 world.scenes().activeSceneName().c_str());
}

}  // namespace ws
