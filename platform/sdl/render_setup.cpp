#include "platform/sdl/render_setup.h"

#include "platform/engine/world.h"
#include "platform/render/fonts.h"
#include "platform/render/image_library.h"
#include "platform/sdl/sdl_fonts.h"
#include "platform/sdl/sdl_image_codec.h"

namespace ws {

RenderSystem& InstallRenderLayer(World& world, std::shared_ptr<Renderer> renderer, const DisplayOptions& options) {
    const std::filesystem::path assets = options.assetsDir.empty() ? FindAssetsDir() : options.assetsDir;
    auto codec = std::make_shared<SdlImageCodec>();
    ImageLibraryOptions images;
    images.assetsRoot = assets;
    if (!options.dataDir.empty()) images.cacheDir = options.dataDir / "raster-cache";
    // No frame waits for a rasteriser or a disk.
    images.workers = options.rasterThreads < 0 ? RasterWorkers::DefaultThreads() : options.rasterThreads;
    world.Provide<ImageCodec>(codec);
    world.Provide<ImageLibrary>(std::make_shared<ImageLibrary>(images, codec, &world.log()));
    world.Provide<Fonts>(std::make_shared<Fonts>(assets / "fonts", std::make_shared<SdlFontLoader>(), &world.log()));
    world.Provide<Renderer>(std::move(renderer));
    if (RenderSystem* existing = world.FindSystem<RenderSystem>()) return *existing;
    return world.AddSystem(std::make_unique<RenderSystem>());
}

}  // namespace ws
