/*
 * Queues picture jobs from the caller and turns each into a pixel result on a worker thread, or
 * inside Post when there are no workers. A job passes from one of two queues to a worker, through
 * Make, and into a result list that Collect empties. One mutex guards the queues, the results, the
 * in-flight counts and the stop flag. It is released while a picture is made, so workers use the
 * shared codec and cache side by side with no lock held here.
 */
#include "platform/render/raster_workers.h"

#include <algorithm>

namespace ws {

RasterWorkers::RasterWorkers(std::shared_ptr<ImageCodec> codec, RasterCache cache, int threads,
                             std::function<void()> onStart)
    : codec_(std::move(codec)), cache_(std::move(cache)), onStart_(std::move(onStart)) {
    // Without workers nothing would reach Run, so the start hook runs here, on the constructing
    // thread.
    if (threads <= 0) {
        if (onStart_) onStart_();
        return;
    }
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

// Emptying the queues under the lock drops work not yet begun. A worker inside Make finishes its
// job, then sees stop_ and returns, which lets the join end.
RasterWorkers::~RasterWorkers() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        urgent_.clear();
        later_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

int RasterWorkers::DefaultThreads() {
    // hardware_concurrency may report 0 when the count is unknown, hence the floor of one. 1 core
    // gives 1 thread (1 / 2 is 0, clamped up), 6 give 3, and 16 give 4.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::clamp(cores / 2, 1u, 4u));
}

void RasterWorkers::Post(Job job) {
    if (threads_.empty()) {
        Result r = Make(codec_.get(), cache_, job);
        std::lock_guard lock(mutex_);
        results_.push_back(std::move(r));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        (job.urgent ? urgent_ : later_).push_back(std::move(job));
    }
    wake_.notify_one();
}

void RasterWorkers::Collect(std::vector<Result>& out) {
    std::lock_guard lock(mutex_);
    for (Result& r : results_) out.push_back(std::move(r));
    results_.clear();
}

// An empty queue isn't enough, since a job being made has already left it; the in-flight count
// covers that gap. Run stores a result before lowering the count, so after true the urgent results
// are ready for Collect.
bool RasterWorkers::WaitUrgent(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return done_.wait_until(lock, deadline, [&] { return urgent_.empty() && urgentInFlight_ == 0; });
}

bool RasterWorkers::WaitAll(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return done_.wait_until(lock, deadline, [&] { return urgent_.empty() && later_.empty() && inFlight_ == 0; });
}

size_t RasterWorkers::queued() const {
    std::lock_guard lock(mutex_);
    return urgent_.size() + later_.size();
}

void RasterWorkers::Run() {
    {
        // The first worker to get here does the housekeeping.
        std::unique_lock lock(mutex_);
        // Taking the hook and clearing it under the lock makes it run once. It is called unlocked,
        // so other workers can begin jobs meanwhile.
        if (onStart_) {
            std::function<void()> start = std::move(onStart_);
            onStart_ = nullptr;
            lock.unlock();
            start();
        }
    }
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !urgent_.empty() || !later_.empty(); });
        if (stop_) return;
        // Later jobs are taken only while no urgent one is queued; a later job already being made
        // is not interrupted.
        std::deque<Job>& from = urgent_.empty() ? later_ : urgent_;
        Job job = std::move(from.front());
        from.pop_front();
        if (job.urgent) ++urgentInFlight_;
        ++inFlight_;
        lock.unlock();
        Result r = Make(codec_.get(), cache_, job);
        lock.lock();
        results_.push_back(std::move(r));
        if (job.urgent) --urgentInFlight_;
        --inFlight_;
        done_.notify_all();
    }
}

namespace {
bool AllOpaque(const Image& image) {
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        if (image.rgba[i] != 255) return false;
    // The loop finds nothing to reject in an empty image, so a failed job would otherwise count as
    // opaque.
    return !image.empty();
}
}  // namespace

RasterWorkers::Result RasterWorkers::Make(ImageCodec* codec, const RasterCache& cache, const Job& job) {
    Result r = MakeImage(codec, cache, job);
    r.opaque = AllOpaque(r.image);
    return r;
}

RasterWorkers::Result RasterWorkers::MakeImage(ImageCodec* codec, const RasterCache& cache, const Job& job) {
    Result r;
    r.key = job.key;
    if (!codec) {
        r.error = "no image decoder";
        return r;
    }
    // Only SVG rasters go through the disk cache; other formats are decoded from their source
    // bytes each time.
    const bool cached = cache.enabled() && job.format == ImageFormat::Svg;
    std::filesystem::path entry;
    if (cached) {
        entry = cache.EntryPath(job.key.source, job.key.size, job.key.crop);
        // A cropped entry holds just the kept part, so it is checked against that size and not the
        // full raster's.
        const RasterCache::Read read = cache.Load(entry, job.key.kept(), r.image);
        if (read == RasterCache::Read::Hit) {
            r.fromDisk = true;
            return r;
        }
        if (read == RasterCache::Read::Bad) RasterCache::Drop(entry);  // made again below
    }
    const bool svg = job.format == ImageFormat::Svg;
    if (!codec->Decode(*job.source, job.format, svg ? job.key.size : PixelSize{}, r.image, &r.error)) {
        r.image = Image();
        if (r.error.empty()) r.error = "cannot decode the picture";
        return r;
    }
    // The crop offsets below and the size expected of a cache entry both rest on the raster having
    // exactly the requested size.
    if (svg && r.image.size() != job.key.size) {
        r.error = "the rasteriser made " + std::to_string(r.image.width) + "x" + std::to_string(r.image.height) +
                  " pixels instead of " + std::to_string(job.key.size.width) + "x" + std::to_string(job.key.size.height);
        r.image = Image();
        return r;
    }
    if (svg && job.key.cropped()) {
        const PixelRect c = job.key.crop;
        if (c.x < 0 || c.y < 0 || c.x + c.width > r.image.width || c.y + c.height > r.image.height) {
            r.error = "the part asked for lies outside the raster";
            r.image = Image();
            return r;
        }
        Image part(c.width, c.height);
        // With a raster 100 pixels wide and a crop at (10, 5), the first copied row starts at byte
        // (5 * 100 + 10) * 4 = 2040.
        for (int y = 0; y < c.height; ++y)
            std::copy_n(&r.image.rgba[(static_cast<size_t>(c.y + y) * r.image.width + c.x) * 4], static_cast<size_t>(c.width) * 4,
                        &part.rgba[static_cast<size_t>(y) * c.width * 4]);
        r.image = std::move(part);
    }
    (svg ? r.rasterised : r.decoded) = true;
    // A failed write leaves the image usable and sets only the warning.
    if (cached && !cache.Store(entry, r.image, &r.warning) && r.warning.empty()) r.warning = "cannot write the raster cache";
    return r;
}

}  // namespace ws
