#pragma once
// Sprite pictures by path: reads files under the assets root, rasterises SVGs at the size they
// are drawn at (rounded up to a size bucket), and keeps the results in memory and on disk so a
// scene loads warm the next time. Keys are the file's content and the raster size, so an edited
// SVG never shows a stale raster.
//
// Rasters are made off the main thread (RasterWorkers): asking for a texture that is not made yet
// starts it and answers null, and the drawable shows what it had meanwhile. An urgent ask (the
// drawable has nothing to show) may be waited for by the frame, briefly, with WaitForUrgent.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine/log.h"
#include "platform/render/image_codec.h"
#include "platform/render/raster_workers.h"
#include "platform/render/renderer.h"

namespace ws {

struct ImageLibraryOptions {
    std::filesystem::path assetsRoot;  // sprite paths are relative to <assetsRoot>/sprites
    std::filesystem::path cacheDir;    // rasters are kept here; empty keeps none on disk
    size_t memoryBudgetBytes = 32u << 20;  // above this, textures nobody draws are dropped
    uint64_t diskBudgetBytes = 512ull << 20;  // the disk cache is pruned to this at start
    // Threads that make rasters; 0 makes each as it is asked for, on the asking thread.
    int workers = 0;
};

class ImageLibrary {
public:
    // The largest raster side and the largest picture file that is decoded: anything larger is
    // refused before a byte of it is decoded.
    static constexpr int kMaxRasterSide = 4096;

    // `codec` may be null (then nothing decodes; sizes still come from the file headers).
    ImageLibrary(ImageLibraryOptions options, std::shared_ptr<ImageCodec> codec, Log* log);
    ~ImageLibrary();
    ImageLibrary(const ImageLibrary&) = delete;
    ImageLibrary& operator=(const ImageLibrary&) = delete;

    const ImageLibraryOptions& options() const { return options_; }
    std::filesystem::path Resolve(std::string_view spritePath) const;

    // The image's own size (PNG pixels, SVG user units) from its header; {0, 0} when the file is
    // missing or not an image (reported once per path).
    Vec2 NaturalSize(std::string_view spritePath);
    // Whether the picture can be drawn; if not, why (nothing is logged: the caller reports it).
    bool Check(std::string_view spritePath, std::string* why);

    // A texture of the picture to draw at about `pixels` on the output: an SVG is rasterised at
    // the bucket at or above that size (at exactly that size when `exact`), a PNG is used as it
    // is. Null when it cannot be had (reported once per path) or is still being made; `urgent`
    // says the caller has nothing to show in its place.
    TexturePtr Texture(Renderer& renderer, std::string_view spritePath, PixelSize pixels, bool urgent = true,
                       bool exact = false);
    // The same, keeping only the part `crop` (pixels of the raster at `pixels`) of an SVG made at
    // exactly that size; `crop` comes back as the part the texture holds, or empty when it holds
    // the whole picture (a PNG, or a size the largest raster could not take).
    TexturePtr Texture(Renderer& renderer, std::string_view spritePath, PixelSize pixels, bool urgent, bool exact,
                       PixelRect& crop);
    // Whether the picture cannot be had for good (missing, not an image, too large, failed to
    // decode): a null from Texture is then final, not a raster still being made.
    bool Unavailable(std::string_view spritePath);

    // Urgent rasters asked for and not made yet.
    bool urgentPending() const { return !urgent_.empty(); }
    // Waits for them until `deadline`; true when all are made.
    bool WaitForUrgent(std::chrono::steady_clock::time_point deadline);
    // Any raster asked for and not made yet (urgent or not), and waiting for all of them: a run
    // that captures its frames draws each with every picture it has asked for, the same each time.
    bool pending() const { return !asked_.empty(); }
    void WaitForAll();

    // --- scenes ---
    // A scene starts to be drawn at `output`: the pictures it draws in its first moments are
    // noted (and kept with the disk cache), so that a later Warm of it makes them ahead; once its
    // first moments are over, textures it did not ask for and nobody holds are dropped.
    void SceneStarted(std::string_view scene, PixelSize output);
    // Makes ahead, off the main thread, the pictures `scene` drew at this output size the last
    // time it ran (a loading screen warms the scene it leads to); Upload turns them into textures.
    void Warm(std::string_view scene, PixelSize output);
    // Once a frame, before drawing: turns rasters made ahead into textures, for about `budget` of
    // main-thread time.
    void Upload(Renderer& renderer, std::chrono::microseconds budget);

    // The CPU pixels of a picture at `pixels` (an SVG rasterised, a PNG as it is), made now on
    // this thread. A zero size takes an SVG's own size (at most kMaxRasterSide a side).
    bool LoadImage(std::string_view spritePath, PixelSize pixels, Image& out);

    // The raster size for an image of natural size `natural` drawn at `wanted` pixels: the
    // image's aspect, with the longer side rounded up to 16, 24, 32, 48, 64, 96, ... (at most 4096).
    static PixelSize Bucket(Vec2 natural, PixelSize wanted);

    struct Stats {
        int memoryHits = 0;
        int diskHits = 0;
        int rasterised = 0;  // SVGs rasterised (cache misses)
        int decoded = 0;     // PNG files decoded
    };
    const Stats& stats() const { return stats_; }
    size_t textureBytes() const { return bytes_; }  // what the textures kept in memory hold
    // Drops every texture and file content kept in memory (the disk cache stays).
    void ClearMemory();

private:
    struct Source;
    struct Entry;
    struct Made {  // a raster made, not yet a texture
        Image image;
        bool opaque = false;
    };
    Source* SourceOf(std::string_view spritePath, bool report = true);
    RasterKey KeyOf(const Source& source, PixelSize pixels, bool exact = false) const;
    // Takes in what the workers finished.
    void Collect();
    void Fail(Source& source, const std::string& message);
    TexturePtr Keep(Renderer& renderer, const RasterKey& key, const Made& made, const Source& source);
    void Trim();
    // Notes a picture the scene draws in its first moments.
    void Note(std::string_view spritePath, const RasterKey& key);
    // The scene's first moments are over: what it did not use and nobody holds goes.
    void Settle();
    std::filesystem::path SceneListPath(const std::string& sceneKey) const;

    // Looked up by the path a drawable holds, without copying it.
    struct PathHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };

    ImageLibraryOptions options_;
    std::shared_ptr<ImageCodec> codec_;
    Log* log_;
    RasterCache cache_;
    std::unique_ptr<RasterWorkers> workers_;
    std::unordered_map<std::string, std::unique_ptr<Source>, PathHash, std::equal_to<>> sources_;
    std::unordered_map<RasterKey, std::list<Entry>::iterator, RasterKeyHash> byKey_;
    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<RasterKey, Made, RasterKeyHash> made_;            // made, not yet a texture
    std::unordered_map<RasterKey, std::string, RasterKeyHash> problems_;  // could not be made
    std::unordered_set<RasterKey, RasterKeyHash> asked_;                 // posted, not back yet
    std::unordered_set<RasterKey, RasterKeyHash> urgent_;                // of those, the urgent
    std::vector<RasterWorkers::Result> collected_;
    size_t bytes_ = 0;
    Stats stats_;

    // Scenes: what each draws in its first moments, by "<scene> <width>x<height>".
    struct ScenePicture {
        std::string path;
        PixelSize size;
        PixelRect crop;
        bool operator==(const ScenePicture&) const = default;
    };
    std::string sceneKey_;  // the scene being drawn, and its output size
    uint32_t epoch_ = 0;    // counts scene starts: an entry notes the last one that used it
    int sceneFrames_ = 0;   // frames drawn since the scene started (Upload counts them)
    bool settled_ = true;
    std::vector<ScenePicture> noted_;
    std::unordered_map<std::string, std::vector<ScenePicture>> scenes_;
    std::unordered_map<RasterKey, std::string, RasterKeyHash> warming_;  // made ahead: key, path
    std::string warmingFor_;  // the scene (and output size) they are made ahead for
};

}  // namespace ws
