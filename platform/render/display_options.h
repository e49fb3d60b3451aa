#pragma once
// What the app tells a backend: window or headless, where assets and the data dir are, and the
// headless run's frame step and screenshots. A plain struct the command line fills.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/renderer.h"

namespace ws {

struct ScreenshotAt {
    double seconds = 0;  // game time
    std::string file;
};

struct DisplayOptions {
    bool headless = false;   // --headless: no window even when a display exists
    bool noRender = false;   // --no-render: headless without any rendering (implies headless)
    std::filesystem::path assetsDir;  // empty: FindAssetsDir()
    std::filesystem::path dataDir;    // the raster cache goes under it; empty keeps it in memory
    PixelSize windowSize{1280, 720};  // also the headless output size
    bool fullscreen = false;
    bool vsync = true;                // and frames paced to the display; false runs flat out
    std::string frameLog;             // windowed: a line per presented frame (FrameLog)
    int rasterThreads = -1;           // threads making sprite rasters: -1 a share of the cores, 0 none
                                      // (each made as it is asked for, as a test wants)
    // Headless only.
    double frameStep = 1.0 / 60.0;       // real seconds a frame, on the simulated clock
    std::string screenshot;              // --screenshot FILE: the last frame
    std::vector<ScreenshotAt> screenshotsAt;  // --screenshot-at SECONDS FILE, repeatable
};

// The assets folder: $WOKSTREET_ASSETS, else the first "assets" folder holding scenes/ found
// beside the executable or above it, else ./assets.
std::filesystem::path FindAssetsDir();

}  // namespace ws
