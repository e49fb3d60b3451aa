/*
 * Decodes picture bytes into tightly packed RGBA images and writes such images out as PNG. Both
 * public methods first open the picture library through OpenSdlImage and give up with false if
 * that fails. A decoded surface goes through ToImage, which settles its pixel format, and a sized
 * SVG may then pass through FitTo. Surfaces and streams are freed before each method returns, and
 * failures put a text in the optional error string.
 */
#include "platform/sdl/sdl_image_codec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "platform/engine/shared_library.h"

namespace ws {

namespace {

// The picture library's functions, opened the first time a picture is decoded or written.
#define WS_IMAGE_FUNCTIONS(X, P) X(P, LoadSizedSVG_RW) X(P, LoadTyped_RW) X(P, SavePNG)

struct SdlImage {
    WS_LIBRARY_FUNCTIONS(WS_IMAGE_FUNCTIONS, IMG_)
};

const SdlImage* OpenSdlImage(std::string* error) {
    return OpenLibraryOnce<SdlImage>(WS_SDL_IMAGE_SONAME, WS_BIND_LIBRARY(WS_IMAGE_FUNCTIONS, IMG_), error);
}

// The SDL text is the last error recorded, so call this before another SDL call can replace it. A
// null error pointer is accepted and drops the message.
void SetError(std::string* error, const char* what) {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
}

// Copies a surface of any format into RGBA bytes.
bool ToImage(SDL_Surface* s, Image& out, std::string* error) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        SetError(error, "cannot convert the image");
        return false;
    }
    out = Image(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    // Copied row by row because SDL may pad its rows: the surface advances by its pitch, the image
    // by exactly width * 4, so 12 bytes for 3 pixels.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&out.rgba[static_cast<size_t>(y) * rgba->w * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}
// The SVG rasteriser keeps the picture's aspect and rounds down, so a raster may come out a
// pixel short of the size asked for; stretch it to exactly that size.
bool FitTo(Image& image, PixelSize size, std::string* error) {
    Image fitted(size.width, size.height);
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(image.rgba.data(), image.width, image.height, 32,
                                                           image.width * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(fitted.rgba.data(), size.width, size.height, 32,
                                                         size.width * 4, SDL_PIXELFORMAT_RGBA32);
    // Both surfaces only wrap the two pixel buffers, so the stretch writes straight into fitted.
    // The image is replaced only on success and otherwise keeps its unstretched raster.
    const bool ok = from && to && SDL_SoftStretchLinear(from, nullptr, to, nullptr) == 0;
    if (!ok) SetError(error, "cannot fit the raster to its size");
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    if (ok) image = std::move(fitted);
    return ok;
}

}  // namespace

bool SdlImageCodec::Decode(std::span<const uint8_t> bytes, ImageFormat format, PixelSize size, Image& out,
                           std::string* error) {
    const SdlImage* img = OpenSdlImage(error);
    if (!img) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        SetError(error, "cannot read the image");
        return false;
    }
    SDL_Surface* s = nullptr;
    if (format == ImageFormat::Svg) {
        s = img->LoadSizedSVG_RW(rw, size.width, size.height);
        // The sized SVG loader leaves the stream open, so it is closed here. The 1 passed to
        // LoadTyped_RW below makes that call close it, even when decoding fails.
        SDL_RWclose(rw);
    } else {
        s = img->LoadTyped_RW(rw, 1, format == ImageFormat::Png ? "PNG" : nullptr);
    }
    if (!s) {
        SetError(error, "cannot decode the image");
        return false;
    }
    const bool ok = ToImage(s, out, error);
    SDL_FreeSurface(s);
    // A 100x50 picture wanted at 33x17 scales by 0.33 to a height of 16.5, cut to 16; FitTo makes
    // it 17. A size with a zero or negative side asks for no fitting.
    if (ok && format == ImageFormat::Svg && size.width > 0 && size.height > 0 && out.size() != size)
        return FitTo(out, size, error);
    return ok;
}

bool SdlImageCodec::SavePng(const Image& image, const std::string& path, std::string* error) {
    if (image.empty()) {
        if (error) *error = "empty image";
        return false;
    }
    const SdlImage* img = OpenSdlImage(error);
    if (!img) return false;
    // Wraps the caller's pixels without copying; the cast is there because SDL takes a mutable
    // pointer. Freeing the surface leaves the pixels alone.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height,
                                           32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        SetError(error, "cannot wrap the image");
        return false;
    }
    const bool ok = img->SavePNG(s, path.c_str()) == 0;
    if (!ok) SetError(error, ("cannot write " + path).c_str());
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace ws
