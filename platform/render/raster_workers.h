#pragma once
// Makes sprite rasters off the main thread, so that no frame waits for a rasteriser or a disk:
// a job reads its raster from the disk cache, or decodes or rasterises the source picture (and
// writes the cache). The main thread posts jobs and collects what is done; nothing here touches a
// renderer, the log or the world. With no threads, a job is done as it is posted.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/image_codec.h"
#include "platform/render/raster_cache.h"

namespace ws {

// A raster by the content of its source and its size; `crop`, when it has a width, is the part of
// the picture at that size that is kept (a backdrop larger than the screen keeps what shows).
struct RasterKey {
    uint64_t source = 0;
    PixelSize size;
    PixelRect crop;
    bool operator==(const RasterKey&) const = default;
    bool cropped() const { return crop.width > 0 && crop.height > 0; }
    // The pixels the raster holds.
    PixelSize kept() const { return cropped() ? PixelSize{crop.width, crop.height} : size; }
};
struct RasterKeyHash {
    size_t operator()(const RasterKey& k) const {
        const uint64_t size = uint64_t(uint32_t(k.size.width)) << 32 | uint32_t(k.size.height);
        const uint64_t crop = uint64_t(uint16_t(k.crop.x)) << 48 | uint64_t(uint16_t(k.crop.y)) << 32 |
                              uint64_t(uint16_t(k.crop.width)) << 16 | uint16_t(k.crop.height);
        return std::hash<uint64_t>()(k.source ^ size ^ (crop * 0x9e3779b97f4a7c15ull));
    }
};

class RasterWorkers {
public:
    struct Job {
        RasterKey key;
        std::shared_ptr<const std::vector<uint8_t>> source;  // the picture file's bytes
        ImageFormat format = ImageFormat::Unknown;
        bool urgent = false;  // something waits to be drawn with it: goes before the others
    };
    struct Result {
        RasterKey key;
        Image image;          // empty when it could not be made
        std::string error;    // why not
        std::string warning;  // made, but the disk cache could not keep it
        bool fromDisk = false;
        bool rasterised = false;  // an SVG rasterised
        bool decoded = false;     // a PNG decoded
        bool opaque = false;      // every pixel opaque (a backdrop): drawn without blending
    };

    // `threads` 0 does each job in Post. `onStart` runs once on a worker before its first job
    // (housekeeping such as pruning the disk cache).
    RasterWorkers(std::shared_ptr<ImageCodec> codec, RasterCache cache, int threads,
                  std::function<void()> onStart = {});
    ~RasterWorkers();  // finishes the jobs being made, drops the queued ones
    RasterWorkers(const RasterWorkers&) = delete;
    RasterWorkers& operator=(const RasterWorkers&) = delete;

    void Post(Job job);
    // Moves the results finished since the last call to the end of `out`.
    void Collect(std::vector<Result>& out);
    // Blocks until no urgent job is queued or being made, or until the deadline; true when none
    // is left.
    bool WaitUrgent(std::chrono::steady_clock::time_point deadline);
    // The same for every job.
    bool WaitAll(std::chrono::steady_clock::time_point deadline);
    size_t queued() const;

    // The work of one job, on the calling thread.
    static Result Make(ImageCodec* codec, const RasterCache& cache, const Job& job);
    // Threads to use on this machine: a share of the cores, at least one.
    static int DefaultThreads();

private:
    static Result MakeImage(ImageCodec* codec, const RasterCache& cache, const Job& job);
    void Run();

    std::shared_ptr<ImageCodec> codec_;
    RasterCache cache_;
    std::function<void()> onStart_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;   // a job was posted, or stop
    std::condition_variable done_;   // a job finished
    std::deque<Job> urgent_, later_;
    std::vector<Result> results_;
    int urgentInFlight_ = 0;
    int inFlight_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace ws
