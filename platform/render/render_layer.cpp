/*
 * Resolves the asset folder, publishes the image codec, image library, fonts and renderer as
 * services of the world, and returns the render system, which looks them up there whenever it
 * draws.
 */
#include "platform/render/render_layer.h"

#include "platform/engine/world.h"
#include "platform/render/fonts.h"
#include "platform/render/image_codec.h"
#include "platform/render/image_library.h"

namespace ws {

RenderSystem& InstallRenderLayer(World& world, const RenderParts& parts, const DisplayOptions& options) {
    const std::filesystem::path assets = options.assetsDir.empty() ? FindAssetsDir() : options.assetsDir;
    ImageLibraryOptions images;
    images.assetsRoot = assets;
    if (!options.dataDir.empty()) images.cacheDir = options.dataDir / "raster-cache";
    // No frame waits for a rasteriser or a disk.
    images.workers = options.rasterThreads < 0 ? RasterWorkers::DefaultThreads() : options.rasterThreads;
    if (parts.codec) world.Provide<ImageCodec>(parts.codec);
    world.Provide<ImageLibrary>(std::make_shared<ImageLibrary>(images, parts.codec, &world.log()));
    world.Provide<Fonts>(std::make_shared<Fonts>(assets / "fonts", parts.fontLoader, &world.log()));
    world.Provide<Renderer>(parts.renderer);
    // Calling this again provides the services anew but keeps the render system already there,
    // along with its screen passes and picture-wait settings.
    if (RenderSystem* existing = world.FindSystem<RenderSystem>()) return *existing;
    return world.AddSystem(std::make_unique<RenderSystem>());
}

}  // namespace ws
