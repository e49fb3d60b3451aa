#pragma once
// Which SDL renderer a window gets: the accelerated one, unless it is a GL driver rasterising on
// the CPU (Mesa's llvmpipe, softpipe or swrast, as on a virtual display), which is slower than
// the software renderer (that draws only what changed) and holds far more memory. Finding out
// means loading the GL driver, so the finding is kept in the data folder for each display and a
// later start goes straight to the renderer it needs. A renderer named in SDL_RENDER_DRIVER is
// always taken as asked.

#include <filesystem>

struct SDL_Renderer;
struct SDL_Window;

namespace ws {

// Null when no renderer at all can be made; `software` tells which one it is.
SDL_Renderer* MakeWindowRenderer(SDL_Window* window, bool vsync, const std::filesystem::path& dataDir, bool& software);

}  // namespace ws
