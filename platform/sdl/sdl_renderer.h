#pragma once
// The Renderer on SDL_Renderer: a window's (accelerated, or software as a fallback) or an
// offscreen surface's software renderer. Every draw is SDL_RenderGeometry with our vertices
// passed through as they are.

#include <cstddef>
#include <memory>

#include "platform/render/renderer.h"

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
    bool ownsWindow = false;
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

private:
    // The software renderer fills triangles pixel by pixel; a quad that is a rectangle (turned
    // or not) is far cheaper as a copy, so it goes out as one.
    bool CopyQuad(SDL_Texture* texture, PixelSize size, const Vertex* quad);

    std::shared_ptr<SdlDevice> device_;
    bool software_ = false;
    Rgba8 tint_;  // the modulation CopyQuad left on the batch's texture
};

// Offscreen: a software renderer drawing into a surface of `size`; no video subsystem needed.
std::shared_ptr<SdlRenderer> MakeOffscreenRenderer(PixelSize size, std::string* error);

}  // namespace ws
