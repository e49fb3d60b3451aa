#pragma once
// A test world with the render layer on a recording renderer: pictures come from a temporary
// assets folder the test writes SVGs into, decoded by the real SDL2_image codec.

#include <fstream>
#include <memory>
#include <string>

#include "platform/engine/world.h"
#include "platform/render/fonts.h"
#include "platform/render/image_library.h"
#include "platform/render/recording_renderer.h"
#include "platform/render/render_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/sdl/sdl_image_codec.h"
#include "tests/support/test_world.h"

namespace ws::test {

// A square SVG of one flat colour, `side` user units across.
inline std::string SquareSvg(const char* fill, int side = 100) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(side) + "\" height=\"" +
           std::to_string(side) + "\"><rect width=\"" + std::to_string(side) + "\" height=\"" +
           std::to_string(side) + "\" fill=\"" + fill + "\"/></svg>";
}

class RenderFixture {
public:
    explicit RenderFixture(PixelSize output = {1280, 720}, bool diskCache = true)
        : renderer(std::make_shared<RecordingRenderer>(output)) {
        std::filesystem::create_directories(assets.path() / "sprites");
        MakeLibrary(diskCache);
        tw->Provide<Renderer>(renderer);
        system = &tw->AddSystem(std::make_unique<RenderSystem>());
    }

    void MakeLibrary(bool diskCache = true) {
        ImageLibraryOptions o;
        o.assetsRoot = assets.path();
        if (diskCache) o.cacheDir = tw.dataDir() / "raster-cache";
        images = std::make_shared<ImageLibrary>(o, std::make_shared<SdlImageCodec>(), &tw->log());
        tw->Provide<ImageLibrary>(images);
    }

    void WriteSprite(const std::string& path, const std::string& text) {
        const auto file = assets.path() / "sprites" / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    SpriteRenderer& Sprite(const std::string& name, const std::string& image, float width,
                           GameObject* parent = nullptr) {
        GameObject& o = tw.Create(name, parent);
        auto& s = o.AddComponent<SpriteRenderer>();
        s.image = image;
        s.width = width;
        return s;
    }

    // One frame, with the recorder emptied first so it holds just this frame's draws.
    void Frame() {
        renderer->Reset();
        tw.Frames(1);
    }

    TempDir assets;
    TestWorld tw;
    std::shared_ptr<RecordingRenderer> renderer;
    std::shared_ptr<ImageLibrary> images;
    RenderSystem* system = nullptr;
};

}  // namespace ws::test
