#include "platform/render/image_library.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <vector>

namespace ws {

struct ImageLibrary::Source {
    std::filesystem::path file;
    bool failed = false;          // missing or unreadable; reported once
    bool reported = false;
    std::string problem;
    std::vector<uint8_t> bytes;
    uint64_t hash = 0;
    ImageHeader header;
};

struct ImageLibrary::Entry {
    std::string key;
    Renderer* renderer = nullptr;
    TexturePtr texture;
    size_t bytes = 0;
};

namespace {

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
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), n)) || n == 0;
}

std::string KeyOf(uint64_t hash, PixelSize size) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%016llx-%dx%d", static_cast<unsigned long long>(hash), size.width,
                  size.height);
    return buf;
}

}  // namespace

ImageLibrary::ImageLibrary(ImageLibraryOptions options, std::shared_ptr<ImageCodec> codec, Log* log)
    : options_(std::move(options)), codec_(std::move(codec)), log_(log) {}

ImageLibrary::~ImageLibrary() = default;

std::filesystem::path ImageLibrary::Resolve(std::string_view spritePath) const {
    std::filesystem::path p(spritePath);
    if (p.is_absolute()) return p;
    return options_.assetsRoot / "sprites" / p;
}

ImageLibrary::Source* ImageLibrary::SourceOf(std::string_view spritePath, bool report) {
    auto it = sources_.find(spritePath);
    if (it == sources_.end()) {
        auto s = std::make_unique<Source>();
        s->file = Resolve(spritePath);
        if (!ReadFile(s->file, s->bytes)) {
            s->failed = true;
            s->problem = "sprite image not found: " + s->file.string();
        } else {
            s->header = ProbeImage(s->bytes);
            s->hash = Fnv1a(s->bytes);
            if (!s->header.ok()) {
                s->failed = true;
                s->problem = "not a PNG or SVG image, or it has no size: " + s->file.string();
            }
        }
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
    if (why) *why = sources_.find(spritePath)->second->problem;
    return false;
}

Vec2 ImageLibrary::NaturalSize(std::string_view spritePath) {
    Source* s = SourceOf(spritePath);
    return s ? Vec2{s->header.width, s->header.height} : Vec2{0, 0};
}

PixelSize ImageLibrary::Bucket(Vec2 natural, PixelSize wanted) {
    if (natural.x <= 0 || natural.y <= 0) return {0, 0};
    const float scale = std::max(wanted.width / natural.x, wanted.height / natural.y);
    const float longSide = std::max(natural.x, natural.y);
    const float need = longSide * scale;
    int bucket = 16;
    // 16, 24, 32, 48, 64, ...: never more than half again what is needed.
    for (int base = 16; bucket < need && bucket < 4096;) {
        if (bucket == base) {
            bucket = base + base / 2;
        } else {
            base *= 2;
            bucket = base;
        }
    }
    bucket = std::min(bucket, 4096);
    const float k = bucket / longSide;
    auto side = [&](float v) { return std::max(1, static_cast<int>(std::lround(v * k))); };
    return {side(natural.x), side(natural.y)};
}

bool ImageLibrary::Produce(Source& s, PixelSize size, Image& out) {
    if (!codec_) return false;
    std::string error;
    if (s.header.format == ImageFormat::Png) {
        if (!codec_->Decode(s.bytes, ImageFormat::Png, {}, out, &error)) {
            if (log_) log_->Error("cannot decode " + s.file.string() + ": " + error);
            return false;
        }
        ++stats_.decoded;
        return true;
    }
    std::filesystem::path cached;
    if (!options_.cacheDir.empty()) {
        cached = options_.cacheDir / (KeyOf(s.hash, size) + ".png");
        std::vector<uint8_t> png;
        if (ReadFile(cached, png) && codec_->Decode(png, ImageFormat::Png, {}, out, &error)) {
            ++stats_.diskHits;
            ++stats_.decoded;
            return true;
        }
    }
    if (!codec_->Decode(s.bytes, ImageFormat::Svg, size, out, &error)) {
        if (log_) log_->Error("cannot rasterise " + s.file.string() + ": " + error);
        return false;
    }
    ++stats_.rasterised;
    if (!cached.empty()) {
        // Written aside and renamed, so a crash never leaves a half file under the real name.
        std::error_code ec;
        std::filesystem::create_directories(options_.cacheDir, ec);
        const std::filesystem::path tmp = cached.string() + ".tmp";
        if (codec_->SavePng(out, tmp.string(), &error)) {
            std::filesystem::rename(tmp, cached, ec);
        } else if (log_) {
            log_->Warning("cannot write the raster cache: " + error);
        }
    }
    return true;
}

TexturePtr ImageLibrary::Texture(Renderer& renderer, std::string_view spritePath, PixelSize pixels) {
    Source* s = SourceOf(spritePath);
    if (!s) return nullptr;
    const PixelSize size = s->header.format == ImageFormat::Svg
                               ? Bucket({s->header.width, s->header.height}, pixels)
                               : PixelSize{static_cast<int>(s->header.width), static_cast<int>(s->header.height)};
    const std::string key = KeyOf(s->hash, size);
    if (auto it = byKey_.find(key); it != byKey_.end() && it->second->renderer == &renderer) {
        entries_.splice(entries_.begin(), entries_, it->second);
        ++stats_.memoryHits;
        return it->second->texture;
    }
    Image image;
    if (!Produce(*s, size, image)) {
        s->failed = true;  // reported; do not try every frame
        return nullptr;
    }
    TexturePtr texture = renderer.CreateTexture(image);
    if (!texture) {
        if (log_) log_->Error("cannot make a texture for " + s->file.string());
        return nullptr;
    }
    if (auto it = byKey_.find(key); it != byKey_.end()) {
        bytes_ -= it->second->bytes;
        entries_.erase(it->second);
        byKey_.erase(it);
    }
    entries_.push_front({key, &renderer, texture, image.rgba.size()});
    byKey_[key] = entries_.begin();
    bytes_ += image.rgba.size();
    Trim();
    return texture;
}

bool ImageLibrary::LoadImage(std::string_view spritePath, PixelSize pixels, Image& out) {
    Source* s = SourceOf(spritePath);
    if (!s) return false;
    const PixelSize size = s->header.format == ImageFormat::Svg
                               ? (pixels.width > 0 || pixels.height > 0
                                      ? Bucket({s->header.width, s->header.height}, pixels)
                                      : PixelSize{static_cast<int>(std::ceil(s->header.width)),
                                                  static_cast<int>(std::ceil(s->header.height))})
                               : PixelSize{};
    return Produce(*s, size, out);
}

void ImageLibrary::Trim() {
    // Least recently used first; a texture someone still holds stays.
    for (auto it = entries_.end(); bytes_ > options_.memoryBudgetBytes && it != entries_.begin();) {
        --it;
        if (it->texture.use_count() > 1) continue;
        bytes_ -= it->bytes;
        byKey_.erase(it->key);
        it = entries_.erase(it);
    }
}

void ImageLibrary::ClearMemory() {
    entries_.clear();
    byKey_.clear();
    sources_.clear();
    bytes_ = 0;
}

}  // namespace ws
