/*
 * Turns sprite paths into textures, with the slow decoding left to workers. A request becomes a
 * key (content hash, raster size, crop), which is looked up among the textures in memory, then
 * among finished rasters, and otherwise posted; the caller gets null and asks again on a later
 * frame. Collect is the one way results come back from the workers' queue, and Keep the one way
 * they become textures. Around this, Warm, Upload and SceneStarted remember what a scene drew in
 * its first frames and make it ahead next time. No method here takes a lock, so the library
 * belongs to one thread.
 */
#include "platform/render/image_library.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

namespace ws {

// What is known of one sprite path, read once and kept until ClearMemory, failures included. A
// failed source is never tried again before then.
struct ImageLibrary::Source {
    std::filesystem::path file;
    bool failed = false;  // missing, unreadable, too large or undecodable; reported once
    bool reported = false;
    std::string problem;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    uint64_t hash = 0;
    ImageHeader header;
};

// A texture in memory. The list runs from most to least recently used, byKey_ holds iterators into
// it, and bytes_ is the sum of the entries' bytes, so adding or erasing one must update all three.
struct ImageLibrary::Entry {
    RasterKey key;
    const Renderer* renderer = nullptr;  // the one that owns the texture
    TexturePtr texture;
    size_t bytes = 0;
    uint32_t epoch = 0;  // the last scene that drew it
    bool warm = false;   // made ahead for a scene to come: kept until one starts
};

namespace {

// Hashes the content and not the path, so two files with the same bytes share rasters and an
// edited file gets new keys.
uint64_t Fnv1a(std::span<const uint8_t> bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

bool ReadFile(const std::filesystem::path& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff n = in.tellg();
    if (n < 0) return false;
    in.seekg(0);
    out.resize(static_cast<size_t>(n));
    // An empty file counts as read; SourceOf then refuses it as no image.
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), n)) || n == 0;
}

std::string SizeText(PixelSize s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// A scene's first moments, in frames (about a second and a half): what it draws by then is what
// Warm makes ahead.
constexpr int kFirstFrames = 90;

}  // namespace

ImageLibrary::ImageLibrary(ImageLibraryOptions options, std::shared_ptr<ImageCodec> codec, Log* log)
    : options_(std::move(options)), codec_(std::move(codec)), log_(log), cache_(options_.cacheDir) {
    // The pruning callback captures copies, so it does not depend on the library object.
    const RasterCache cache = cache_;
    const uint64_t budget = options_.diskBudgetBytes;
    workers_ = std::make_unique<RasterWorkers>(codec_, cache_, options_.workers, [cache, budget] { cache.Prune(budget); });
}

// Defined here, where Source and Entry are complete, as deleting them requires.
ImageLibrary::~ImageLibrary() = default;

std::filesystem::path ImageLibrary::Resolve(std::string_view spritePath) const {
    std::filesystem::path p(spritePath);
    if (p.is_absolute()) return p;
    return options_.assetsRoot / "sprites" / p;
}

// Reads, hashes and probes the file on the first request and answers from sources_ after that.
// Returns null for a failed source. With `report` false the problem stays unlogged, and a later
// call that does report can still log it. The pointer stays good while other sources are added, as
// each is allocated on its own, but not past ClearMemory.
ImageLibrary::Source* ImageLibrary::SourceOf(std::string_view spritePath, bool report) {
    auto it = sources_.find(spritePath);
    if (it == sources_.end()) {
        auto s = std::make_unique<Source>();
        s->file = Resolve(spritePath);
        auto bytes = std::make_shared<std::vector<uint8_t>>();
        if (!ReadFile(s->file, *bytes)) {
            s->failed = true;
            s->problem = "sprite image not found: " + s->file.string();
        } else {
            s->header = ProbeImage(*bytes);
            s->hash = Fnv1a(*bytes);
            if (!s->header.ok()) {
                s->failed = true;
                s->problem = "not a PNG or SVG image, or it has no size: " + s->file.string();
            } else if (s->header.format == ImageFormat::Png &&
                       (s->header.width > kMaxRasterSide || s->header.height > kMaxRasterSide)) {
                // Decoding it would take width x height x 4 bytes before anything could be checked.
                s->failed = true;
                s->problem = "sprite image too large: " + s->file.string() + " is " +
                             SizeText({static_cast<int>(s->header.width), static_cast<int>(s->header.height)}) +
                             " pixels, at most " + std::to_string(kMaxRasterSide) + " a side";
            }
        }
        s->bytes = std::move(bytes);
        it = sources_.emplace(std::string(spritePath), std::move(s)).first;
    }
    Source& s = *it->second;
    if (s.failed && report && !s.reported && !s.problem.empty()) {
        s.reported = true;
        if (log_) log_->Error(s.problem);
    }
    return s.failed ? nullptr : &s;
}

bool ImageLibrary::Check(std::string_view spritePath, std::string* why) {
    if (SourceOf(spritePath, false)) return true;
    // SourceOf has just stored an entry even for a failure, so the lookup cannot miss. The text
    // may be empty when the failure came from having no codec or no texture.
    if (why) *why = sources_.find(spritePath)->second->problem;
    return false;
}

// Loads nothing: a path not asked for yet is not reported as unavailable.
bool ImageLibrary::Unavailable(std::string_view spritePath) {
    auto it = sources_.find(spritePath);
    return it != sources_.end() && it->second->failed;
}

Vec2 ImageLibrary::NaturalSize(std::string_view spritePath) {
    Source* s = SourceOf(spritePath);
    return s ? Vec2{s->header.width, s->header.height} : Vec2{0, 0};
}

// Picks one of a few sizes that covers `wanted` and keeps the natural shape, so near sizes share a
// raster. For 100x50 wanted at 70x20 the scale is max(0.7, 0.4) = 0.7 and the long side needs 70;
// the steps go 16, 24, 32, 48, 64, 96, and the result is 96x48.
PixelSize ImageLibrary::Bucket(Vec2 natural, PixelSize wanted) {
    if (natural.x <= 0 || natural.y <= 0) return {0, 0};
    // The larger ratio covers both sides; a side given as 0 adds nothing, so the other decides.
    const float scale = std::max(wanted.width / natural.x, wanted.height / natural.y);
    const float longSide = std::max(natural.x, natural.y);
    const float need = longSide * scale;
    int bucket = 16;
    // 16, 24, 32, 48, 64, ...: never more than half again what is needed.
    for (int base = 16; bucket < need && bucket < kMaxRasterSide;) {
        if (bucket == base) {
            bucket = base + base / 2;
        } else {
            base *= 2;
            bucket = base;
        }
    }
    bucket = std::min(bucket, kMaxRasterSide);
    const float k = bucket / longSide;
    auto side = [&](float v) { return std::max(1, static_cast<int>(std::lround(v * k))); };
    return {side(natural.x), side(natural.y)};
}

// The size a request is really made at. A PNG has one raster whatever is asked, so all its
// requests share a key; an SVG is made exactly as asked, in a bucket, or at its own size when no
// size is given.
RasterKey ImageLibrary::KeyOf(const Source& s, PixelSize pixels, bool exact) const {
    const Vec2 natural{s.header.width, s.header.height};
    if (s.header.format == ImageFormat::Png) return {s.hash, {static_cast<int>(natural.x), static_cast<int>(natural.y)}};
    if (exact && pixels.width > 0 && pixels.height > 0) {
        // As asked, within the largest raster (keeping the asked shape).
        const float k = std::min(1.0f, static_cast<float>(kMaxRasterSide) / static_cast<float>(std::max(pixels.width, pixels.height)));
        auto side = [&](int v) { return std::clamp(static_cast<int>(std::lround(static_cast<float>(v) * k)), 1, kMaxRasterSide); };
        return {s.hash, {side(pixels.width), side(pixels.height)}};
    }
    if (pixels.width > 0 || pixels.height > 0) return {s.hash, Bucket(natural, pixels)};
    // An SVG at its own size, as large as a raster may be.
    const float k = std::min(1.0f, static_cast<float>(kMaxRasterSide) / std::max(natural.x, natural.y));
    // Rounds up so that a fractional last pixel is not cut off: 24.2 units become 25 pixels.
    auto side = [&](float v) { return std::clamp(static_cast<int>(std::ceil(v * k)), 1, kMaxRasterSide); };
    return {s.hash, {side(natural.x), side(natural.y)}};
}

// Marks the source failed for every size, though only one raster was tried. Later failures of the
// same source are not logged.
void ImageLibrary::Fail(Source& s, const std::string& error) {
    s.failed = true;
    if (s.reported) return;
    s.reported = true;
    const char* verb = s.header.format == ImageFormat::Png ? "cannot decode " : "cannot rasterise ";
    s.problem = verb + s.file.string() + ": " + error;
    if (log_) log_->Error(s.problem);
}

// Takes in finished work without waiting for more. Each key leaves asked_ and urgent_ and lands in
// problems_ or made_, where Texture and Upload look for it. An empty image is the sign of failure;
// a cache that could not be written is only a warning, and the raster is still used.
void ImageLibrary::Collect() {
    workers_->Collect(collected_);
    for (RasterWorkers::Result& r : collected_) {
        asked_.erase(r.key);
        urgent_.erase(r.key);
        if (!r.warning.empty() && log_) log_->Warning("cannot write the raster cache: " + r.warning);
        if (r.image.empty()) {
            problems_[r.key] = r.error;
            continue;
        }
        stats_.diskHits += r.fromDisk;
        stats_.rasterised += r.rasterised;
        stats_.decoded += r.decoded;
        made_[r.key] = {std::move(r.image), r.opaque};
    }
    collected_.clear();
}

// Uploads a raster and puts it at the front of the list, or returns null and leaves the list as it
// was. The raster itself stays in made_; the caller erases it.
TexturePtr ImageLibrary::Keep(Renderer& renderer, const RasterKey& key, const Made& made, const Source& s) {
    const Image& image = made.image;
    TextureOptions options;
    options.opaque = made.opaque;
    TexturePtr texture = renderer.CreateTexture(image, options);
    if (!texture) {
        if (log_) log_->Error("cannot make a texture for " + s.file.string());
        return nullptr;
    }
    // The key may already have a texture, for instance one owned by another renderer. It is taken
    // out first, or its bytes would stay counted and its entry could no longer be found by key.
    if (auto it = byKey_.find(key); it != byKey_.end()) {
        bytes_ -= it->second->bytes;
        entries_.erase(it->second);
        byKey_.erase(it);
    }
    // The owner is stored and not the renderer passed in: a FrameRecorder makes its textures on
    // its target, and both must match the same entry.
    entries_.push_front({key, &renderer.textureOwner(), texture, image.rgba.size(), epoch_});
    byKey_[key] = entries_.begin();
    bytes_ += image.rgba.size();
    // The local `texture` is a second reference, so trimming here cannot drop the entry just
    // added.
    Trim();
    return texture;
}

TexturePtr ImageLibrary::Texture(Renderer& renderer, std::string_view spritePath, PixelSize pixels, bool urgent,
                                  bool exact) {
    PixelRect whole;
    return Texture(renderer, spritePath, pixels, urgent, exact, whole);
}

// Null means not ready yet or failed; Unavailable tells which. On the way in `crop` is the part
// wanted, on the way out the part the raster holds, empty for the whole, so the caller must read
// it back before placing the texture.
TexturePtr ImageLibrary::Texture(Renderer& renderer, std::string_view spritePath, PixelSize pixels, bool urgent,
                                  bool exact, PixelRect& crop) {
    Source* s = SourceOf(spritePath);
    const PixelRect asked = crop;
    crop = {};
    if (!s) return nullptr;
    if (!codec_) {
        s->failed = true;  // nothing can decode it; said nowhere, as there is nothing to say
        return nullptr;
    }
    RasterKey key = KeyOf(*s, pixels, exact);
    // The part is given in pixels of the asked size, so it only applies when the raster has
    // exactly that size, not a bucket or a limited one.
    if (asked.width > 0 && asked.height > 0 && s->header.format == ImageFormat::Svg && key.size == pixels) {
        // Clamped to the raster with at least one pixel left: of 200x100, asking for x 150, y -10,
        // 100 wide and 60 high gives x 150 to 200 and y 0 to 50, a crop of 50x50.
        const int x0 = std::clamp(asked.x, 0, pixels.width - 1), y0 = std::clamp(asked.y, 0, pixels.height - 1);
        const int x1 = std::clamp(asked.x + asked.width, x0 + 1, pixels.width);
        const int y1 = std::clamp(asked.y + asked.height, y0 + 1, pixels.height);
        // A part that covers everything leaves the crop empty, so it shares the key of the whole
        // raster.
        if (x1 - x0 < pixels.width || y1 - y0 < pixels.height) key.crop = {x0, y0, x1 - x0, y1 - y0};
    }
    crop = key.crop;
    // Noted before the lookups, so pictures already in memory are listed for the scene too.
    Note(spritePath, key);
    if (auto it = byKey_.find(key); it != byKey_.end() && it->second->renderer == &renderer.textureOwner()) {
        // Moving the node within the list keeps the iterator in byKey_ valid.
        entries_.splice(entries_.begin(), entries_, it->second);
        it->second->epoch = epoch_;
        ++stats_.memoryHits;
        return it->second->texture;
    }
    // Three outcomes: a texture, a null texture for a failure, or nullopt while there is no
    // result. Only the last lets the request be posted.
    auto answer = [&]() -> std::optional<TexturePtr> {
        Collect();
        if (auto m = made_.find(key); m != made_.end()) {
            TexturePtr t = Keep(renderer, key, m->second, *s);
            made_.erase(m);
            warming_.erase(key);
            if (!t) s->failed = true;
            return t;
        }
        if (auto p = problems_.find(key); p != problems_.end()) {
            Fail(*s, p->second);
            return TexturePtr();
        }
        return std::nullopt;
    };
    if (auto done = answer()) return *done;
    // Asked again as urgent while it waits behind the others: it goes to the front.
    if (!asked_.count(key) || (urgent && !urgent_.count(key))) {
        asked_.insert(key);
        if (urgent) urgent_.insert(key);
        workers_->Post({key, s->bytes, s->header.format, urgent});
        if (auto done = answer()) return *done;  // made as it was posted
    }
    return nullptr;
}

// Returns false if urgent pictures are still missing at the deadline. Collect must follow the
// wait, as it is what empties urgent_. The results then wait for the next Texture call.
bool ImageLibrary::WaitForUrgent(std::chrono::steady_clock::time_point deadline) {
    if (urgent_.empty()) return true;
    workers_->WaitUrgent(deadline);
    Collect();
    return urgent_.empty();
}

void ImageLibrary::WaitForAll() {
    if (asked_.empty()) return;
    workers_->WaitAll(std::chrono::steady_clock::time_point::max());
    Collect();
}

// Makes the raster at once on the calling thread, past the queue and the textures in memory. A
// failure is logged at each call and does not mark the source failed.
bool ImageLibrary::LoadImage(std::string_view spritePath, PixelSize pixels, Image& out) {
    Source* s = SourceOf(spritePath);
    if (!s || !codec_) return false;
    RasterWorkers::Result r = RasterWorkers::Make(codec_.get(), cache_, {KeyOf(*s, pixels), s->bytes, s->header.format});
    if (!r.warning.empty() && log_) log_->Warning("cannot write the raster cache: " + r.warning);
    if (r.image.empty()) {
        const char* verb = s->header.format == ImageFormat::Png ? "cannot decode " : "cannot rasterise ";
        if (log_) log_->Error(verb + s->file.string() + ": " + r.error);
        return false;
    }
    stats_.diskHits += r.fromDisk;
    stats_.rasterised += r.rasterised;
    stats_.decoded += r.decoded;
    out = std::move(r.image);
    return true;
}

void ImageLibrary::Trim() {
    // Least recently used first; a texture someone still holds, or one made ahead, stays.
    for (auto it = entries_.end(); bytes_ > options_.memoryBudgetBytes && it != entries_.begin();) {
        --it;
        // A count of 1 is the list's own reference. Entries passed over still count, so memory can
        // stay above the budget while they are in use.
        if (it->texture.use_count() > 1 || it->warm) continue;
        bytes_ -= it->bytes;
        byKey_.erase(it->key);
        it = entries_.erase(it);
    }
}

// Lists each distinct picture once, and only between a scene's start and Settle; later requests do
// not enter the list.
void ImageLibrary::Note(std::string_view spritePath, const RasterKey& key) {
    if (settled_ || sceneKey_.empty()) return;
    for (const ScenePicture& p : noted_)
        if (p.size == key.size && p.crop == key.crop && p.path == spritePath) return;
    noted_.push_back({std::string(spritePath), key.size, key.crop});
}

std::filesystem::path ImageLibrary::SceneListPath(const std::string& sceneKey) const {
    std::string name = "scene-";
    // The key "menu/main 1920x1080" becomes "scene-menu-main-1920x1080.list", so a scene name
    // cannot add folders. The cast matters because isalnum is undefined for negative values.
    for (char c : sceneKey) name += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' ? c : '-';
    return options_.cacheDir / "scenes" / (name + ".list");
}

// Closes the scene before and opens this one. The old list has to be saved first, under the old
// sceneKey_, before the key and noted_ are replaced.
void ImageLibrary::SceneStarted(std::string_view scene, PixelSize output) {
    if (!sceneKey_.empty() && !noted_.empty()) {
        // What the scene drew, kept for the next run too; written aside and renamed, as other
        // game processes may read it.
        std::vector<ScenePicture>& known = scenes_[sceneKey_];
        if (known != noted_) {
            known = noted_;
            if (!options_.cacheDir.empty()) {
                const std::filesystem::path file = SceneListPath(sceneKey_);
                const std::filesystem::path temp = file.string() + ".tmp-" + std::to_string(::getpid());
                std::error_code ec;
                std::filesystem::create_directories(file.parent_path(), ec);
                {
                    // The inner block closes the stream, so all lines are written out before the
                    // rename.
                    std::ofstream out(temp, std::ios::trunc);
                    for (const ScenePicture& p : known) {
                        out << p.path << '\t' << p.size.width << '\t' << p.size.height;
                        if (p.crop.width > 0)
                            out << '\t' << p.crop.x << '\t' << p.crop.y << '\t' << p.crop.width << '\t' << p.crop.height;
                        out << '\n';
                    }
                }
                std::filesystem::rename(temp, file, ec);
                // A list that cannot be saved is dropped without a word; this run still has it in
                // scenes_.
                if (ec) std::filesystem::remove(temp, ec);
            }
        }
    }
    sceneKey_ = std::string(scene) + " " + SizeText(output);
    // Rasters still being made ahead for another scene (the one warmed did not come) are no longer
    // kept for it: once made, they go with the rest that nobody asks for.
    if (sceneKey_ != warmingFor_) warming_.clear();
    // Textures of earlier scenes now carry an older epoch, and Settle drops those that this scene
    // has not drawn by then.
    ++epoch_;
    noted_.clear();
    sceneFrames_ = 0;
    settled_ = false;
    // Made ahead for whichever scene came: from now on kept only as long as it is used.
    for (Entry& e : entries_) e.warm = false;
}

// Prepares the pictures a scene drew last time, before SceneStarted is called with the same name
// and output size; another size is another key and another list. The list comes from memory or,
// the first time, from disk, and a missing file is remembered as an empty list.
void ImageLibrary::Warm(std::string_view scene, PixelSize output) {
    const std::string key = std::string(scene) + " " + SizeText(output);
    warmingFor_ = key;
    auto known = scenes_.find(key);
    if (known == scenes_.end()) {
        std::vector<ScenePicture> list;
        if (!options_.cacheDir.empty()) {
            // A line: the path, the raster's width and height, and the part kept (four numbers) if
            // only a part is.
            std::ifstream in(SceneListPath(key));
            std::string line;
            while (std::getline(in, line)) {
                const size_t tab = line.find('\t');
                if (tab == std::string::npos) continue;
                ScenePicture p;
                p.path = line.substr(0, tab);
                std::istringstream numbers(line.substr(tab + 1));
                if (!(numbers >> p.size.width >> p.size.height)) continue;
                if (numbers >> p.crop.x >> p.crop.y >> p.crop.width >> p.crop.height) {
                    if (p.crop.x < 0 || p.crop.y < 0 || p.crop.width <= 0 || p.crop.height <= 0 ||
                        p.crop.x + p.crop.width > p.size.width || p.crop.y + p.crop.height > p.size.height)
                        continue;
                } else {
                    // A failed read may have filled some of the four numbers, so they are reset to
                    // mean the whole raster.
                    p.crop = {};
                }
                if (p.size.width > 0 && p.size.height > 0 && p.size.width <= kMaxRasterSide &&
                    p.size.height <= kMaxRasterSide)
                    list.push_back(p);
            }
        }
        known = scenes_.emplace(key, std::move(list)).first;
    }
    if (!codec_) return;
    for (const ScenePicture& p : known->second) {
        Source* s = SourceOf(p.path, false);
        if (!s) continue;
        const bool png = s->header.format == ImageFormat::Png;
        // A PNG's size comes from the file as it is now, since the list may be older; with the
        // listed size the key could differ from the one Texture builds.
        const RasterKey k{s->hash, png ? KeyOf(*s, {}).size : p.size, png ? PixelRect{} : p.crop};
        if (auto it = byKey_.find(k); it != byKey_.end()) {
            // Already in memory: the mark alone keeps it from Trim and Settle until a scene
            // starts.
            it->second->warm = true;
            continue;
        }
        warming_.emplace(k, p.path);
        // A raster on its way or already made is not posted again; the entry in warming_ is enough
        // for Upload to pick it up.
        if (!asked_.count(k) && !made_.count(k)) {
            asked_.insert(k);
            workers_->Post({k, s->bytes, s->header.format, false});
        }
    }
}

// Turns warmed rasters into textures a few at a time. The clock is read before each one, so the
// last may run past the budget. It also counts the scene's frames, one a call, so it belongs once
// in every frame, even with nothing to warm.
void ImageLibrary::Upload(Renderer& renderer, std::chrono::microseconds budget) {
    const auto start = std::chrono::steady_clock::now();
    if (!warming_.empty()) {
        Collect();
        for (auto it = warming_.begin(); it != warming_.end() && std::chrono::steady_clock::now() - start < budget;) {
            auto made = made_.find(it->first);
            if (made == made_.end()) {
                // Still being made; or it could not be, or a drawable took it already.
                it = asked_.count(it->first) ? std::next(it) : warming_.erase(it);
                continue;
            }
            if (Source* s = SourceOf(it->second, false))
                if (Keep(renderer, it->first, made->second, *s)) byKey_[it->first]->warm = true;
            // Dropped even if no texture could be made, so a failed upload is not repeated each
            // frame.
            made_.erase(made);
            it = warming_.erase(it);
        }
    }
    if (!settled_ && ++sceneFrames_ >= kFirstFrames) Settle();
}

// Ends the scene's first moments: noting stops, and textures that were not drawn in this scene,
// are not held and were not made ahead are freed, whatever the budget.
void ImageLibrary::Settle() {
    settled_ = true;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->epoch == epoch_ || it->warm || it->texture.use_count() > 1) {
            ++it;
            continue;
        }
        bytes_ -= it->bytes;
        byKey_.erase(it->key);
        it = entries_.erase(it);
    }
    // Rasters made for pictures nobody asked for again.
    for (auto it = made_.begin(); it != made_.end();)
        it = warming_.count(it->first) ? std::next(it) : made_.erase(it);
}

// Forgets files as well as textures, so the next request reads from disk again and a failed sprite
// gets another try. Textures held elsewhere live on with their holders. asked_ is kept, as those
// jobs are still with the workers and their results will arrive through Collect.
void ImageLibrary::ClearMemory() {
    entries_.clear();
    byKey_.clear();
    sources_.clear();
    made_.clear();
    problems_.clear();
    bytes_ = 0;
}

}  // namespace ws
