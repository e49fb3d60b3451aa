// Rasters made on worker threads: every job comes back once, urgent ones can be waited for while
// the others are still being made, the disk cache is shared with what the workers write, and the
// library draws with them as they arrive. Run under ThreadSanitizer too.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/render/image_library.h"
#include "platform/render/raster_workers.h"
#include "platform/render/recording_renderer.h"
#include "platform/sdl/sdl_image_codec.h"
#include "tests/render/render_fixture.h"

namespace ws {
namespace {

std::shared_ptr<const std::vector<uint8_t>> Bytes(const std::string& s) {
    return std::make_shared<const std::vector<uint8_t>>(s.begin(), s.end());
}

TEST(RasterWorkers, EveryJobComesBackOnceAndUrgentOnesCanBeWaitedFor) {
    test::TempDir cache;
    RasterWorkers workers(std::make_shared<SdlImageCodec>(), RasterCache(cache.path()), 3);
    const auto svg = Bytes(test::SquareSvg("#e4572e"));
    std::set<int> asked;
    for (int side = 16; side < 80; ++side) {
        const bool urgent = side % 4 == 0;
        workers.Post({{7, {side, side}}, svg, ImageFormat::Svg, urgent});
        asked.insert(side);
    }
    EXPECT_TRUE(workers.WaitUrgent(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
    std::vector<RasterWorkers::Result> results;
    workers.Collect(results);
    for (const auto& r : results)
        if (r.key.size.width % 4 == 0) asked.erase(r.key.size.width);
    for (int side = 16; side < 80; side += 4) EXPECT_EQ(asked.count(side), 0u) << side;  // every urgent one is in

    EXPECT_TRUE(workers.WaitAll(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
    workers.Collect(results);
    std::multiset<int> sides;
    for (const auto& r : results) {
        EXPECT_TRUE(r.error.empty()) << r.error;
        EXPECT_EQ(r.image.size(), r.key.size);
        sides.insert(r.key.size.width);
    }
    EXPECT_EQ(sides.size(), 64u);
    EXPECT_EQ(std::set<int>(sides.begin(), sides.end()).size(), 64u);  // none twice

    // What they wrote is read back, by workers or on this thread alike.
    workers.Post({{7, {40, 40}}, svg, ImageFormat::Svg, true});
    workers.WaitAll(std::chrono::steady_clock::now() + std::chrono::seconds(60));
    results.clear();
    workers.Collect(results);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].fromDisk);
}

TEST(RasterWorkers, TheLibraryDrawsWithRastersAsTheyArrive) {
    test::RenderFixture fx;
    fx.WriteSprite("a.svg", test::SquareSvg("#6ab04c"));
    fx.WriteSprite("b.svg", test::SquareSvg("#f2c94c", 60));
    ImageLibraryOptions o;
    o.assetsRoot = fx.assets.path();
    o.cacheDir = fx.tw.dataDir() / "raster-cache";
    o.workers = 2;
    fx.images = std::make_shared<ImageLibrary>(o, std::make_shared<SdlImageCodec>(), &fx.tw->log());
    fx.tw->Provide<ImageLibrary>(fx.images);
    for (int i = 0; i < 12; ++i) fx.Sprite("s" + std::to_string(i), i % 2 ? "a.svg" : "b.svg", 0.5f + 0.25f * i);
    fx.Frame();  // a frame with no limit waits for every picture it asks for
    EXPECT_EQ(fx.renderer->batches().size(), 12u);
    EXPECT_FALSE(fx.images->pending());
    for (int i = 0; i < 5; ++i) fx.Frame();
    EXPECT_EQ(fx.images->stats().rasterised, 12);
}

}  // namespace
}  // namespace ws
