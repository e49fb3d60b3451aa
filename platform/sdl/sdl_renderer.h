#pragma once
// The Renderer on SDL_Renderer: a window's (accelerated, or software as a fallback) or an
// offscreen surface's software renderer. Every draw is SDL_RenderGeometry with our vertices
// passed through as they are.

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "platform/render/renderer.h"
#include "platform/sdl/software_blit.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;
struct SDL_Texture;

namespace ws {

// Owns the SDL renderer and what it draws on. Shared by the Renderer and every texture, so a
// texture that outlives the backend never touches a destroyed renderer.
struct SdlDevice {
    SDL_Window* window = nullptr;    // owned when ownsWindow
    SDL_Surface* surface = nullptr;  // an offscreen target, owned
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* canvas = nullptr;  // frames kept between presents; owned
    bool ownsWindow = false;
    bool ownsVideo = false;   // ends SDL's video subsystem when it goes (after its textures)
    size_t textureBytes = 0;  // what the live textures hold (4 bytes a pixel)
    ~SdlDevice();
};

class SdlRenderer : public Renderer {
public:
    explicit SdlRenderer(std::shared_ptr<SdlDevice> device);
    SDL_Renderer* sdl() const { return device_->renderer; }
    const std::shared_ptr<SdlDevice>& device() const { return device_; }

    PixelSize OutputSize() const override;
    void Clear(Color background) override;
    void SetClip(const PixelRect* clip) override;
    TexturePtr CreateTexture(PixelSize size, const uint8_t* rgba, const TextureOptions& options = {}) override;
    using Renderer::CreateTexture;
    bool UpdateTexture(Texture& texture, const PixelRect* rect, const uint8_t* rgba, int pitch) override;
    using Renderer::UpdateTexture;
    bool ReadTexture(const Texture& texture, Image& out) override;
    void DrawGeometry(const Texture* texture, std::span<const Vertex> vertices,
                      std::span<const int> indices, BlendMode blend = BlendMode::Blend) override;
    void FillRect(const Rect& rect, Color color) override;
    void DrawLines(std::span<const Vec2> points, Color color) override;
    bool ReadPixels(const PixelRect& rect, Image& out) override;

    bool software() const { return software_; }

    // Keeps what frames draw from one to the next, so that a frame may draw only what changed:
    // a software renderer's surface keeps it by itself; otherwise frames are drawn into a
    // texture of the output's size that Present copies to the window. False when that texture
    // cannot be made (frames are then drawn whole).
    bool KeepFrames();
    bool KeepsFrame() const override { return keeping_; }
    bool CopiesToWholePixels(const Texture& texture, const Vertex (&quad)[4]) const override;
    // A big turning quad is drawn at half resolution in software: its picture needs no more.
    float DetailFor(const Vec2 (&corners)[4], bool turning) const override;
    void FrameDrawn(bool all, std::span<const PixelRect> changed) override;
    // Follows a window that was resized: a kept picture of the old size is dropped.
    void FollowWindowSize();
    // Shows what the frames drew since the last present (all of it after `exposed`, when the
    // window was uncovered); false when there was nothing new to show.
    bool Present(bool exposed);

private:
    // The software renderer fills triangles pixel by pixel; a quad that is a rectangle (turned
    // or not) is far cheaper as a copy, so it goes out as one.
    bool CopyQuad(SDL_Texture* texture, PixelSize size, bool opaque, const Vertex* quad, BlendMode blend);
    // Untextured quads that are all flat rectangles, drawn as fills; false when they are not.
    bool FillQuads(std::span<const Vertex> vertices, std::span<const int> indices, BlendMode blend);
    // A quad that is not a plain copy, drawn by BlitQuad straight into the target.
    bool Blit(SDL_Texture* texture, const Vertex* quad, BlendMode blend);
    // What the software renderer draws into (an offscreen surface or the window's).
    SDL_Surface* TargetSurface() const;
    // RGBA rows in the texture format; `pitch` becomes the returned rows'.
    const uint8_t* InTextureOrder(const uint8_t* rgba, int width, int height, int& pitch);

    std::shared_ptr<SdlDevice> device_;
    bool software_ = false;
    Rgba8 tint_;  // the modulation CopyQuad left on the batch's texture
    uint32_t textureFormat_ = 0;            // RGBA, or the target's byte order in software
    bool ownBlits_ = false;                 // turned and scaled quads go through BlitQuad
    bool clipped_ = false;
    PixelRect clip_;
    std::vector<uint8_t> scratch_;          // uploads turned into the texture's order
    HalfLayer layer_;                       // where BlitQuadHalf draws
    bool keeping_ = false;
    SDL_Texture* canvas_ = nullptr;  // where frames are kept on an accelerated renderer
    PixelSize canvasSize_;
    // What to present: all of the output, or these rectangles.
    bool presentAll_ = true;
    std::vector<PixelRect> presentRects_;
};

// Offscreen: a software renderer drawing into a surface of `size`; no video subsystem needed.
std::shared_ptr<SdlRenderer> MakeOffscreenRenderer(PixelSize size, std::string* error);

}  // namespace ws
