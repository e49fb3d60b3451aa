/*
 * Tries the accelerated renderer, asks the GL driver behind it for its name, and swaps it for
 * SDL's software renderer when the name is that of a CPU rasteriser. The verdict goes into a small
 * text file, one tab-separated line a display, and a stored "cpu" skips the accelerated attempt
 * altogether. A stored "gpu" saves only the write, as the driver's name is still checked. Without
 * a data folder nothing is read or stored and the check runs at every start.
 */
#include "platform/sdl/renderer_choice.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace ws {

namespace {

constexpr const char* kFileName = "renderer-choice";

// The display a finding belongs to: the video driver and the display it talks to.
std::string DisplayKey() {
    // With the x11 driver, DISPLAY=:0 and no WAYLAND_DISPLAY, the key is "x11 DISPLAY=:0".
    std::string key = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(var)) key += std::string(" ") + var + "=" + v;
    return key;
}

// The GL driver behind an accelerated renderer, or empty for any other kind.
std::string GlRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    // The prefix also matches SDL's GL ES renderers, such as "opengles2". glGetString answers only
    // while a GL context is current, hence the last test.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) ||
        std::string_view(info.name).rfind("opengl", 0) != 0 || !SDL_GL_GetCurrentContext())
        return {};
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;  // GL_RENDERER
    const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get ? get(kGlRenderer) : nullptr;
    return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

// An empty name matches nothing here, so a renderer that is not GL counts as one on the GPU.
bool OnTheCpu(std::string_view glRenderer) {
    for (std::string_view cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR"})
        if (glRenderer.find(cpu) != std::string_view::npos) return true;
    return false;
}

// "cpu" or "gpu" as found for this display before; empty when not known.
std::string Known(const std::filesystem::path& file, const std::string& display) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // The verdict follows the last tab: for "x11 DISPLAY=:0", a tab and "cpu", the tab is at
        // 14, the 14 characters before it must equal the whole key, and "cpu" is returned.
        const size_t tab = line.rfind('\t');
        if (tab != std::string::npos && line.compare(0, tab, display) == 0) return line.substr(tab + 1);
    }
    return {};
}

void Remember(const std::filesystem::path& file, const std::string& display, bool cpu) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // One line a display; written aside and renamed, as other game processes may read it.
    std::string kept;
    {
        std::ifstream in(file);
        std::string line;
        // Carries over the other displays' lines and drops this one's, so a display never has two
        // verdicts.
        while (std::getline(in, line))
            if (line.rfind(display + "\t", 0) != 0) kept += line + "\n";
    }
    // Kept in the same folder as the real file, so that the rename stays within one file system.
    const std::filesystem::path temp = file.string() + ".tmp-" + std::to_string(SDL_GetTicks64());
    {
        std::ofstream out(temp, std::ios::trunc);
        out << kept << display << "\t" << (cpu ? "cpu" : "gpu") << "\n";
        if (!out) return;
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) std::filesystem::remove(temp, ec);
}

}  // namespace

SDL_Renderer* MakeWindowRenderer(SDL_Window* window, bool vsync, const std::filesystem::path& dataDir, bool& software) {
    const Uint32 accelerated = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    SDL_Renderer* r = nullptr;
    const bool asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    const std::filesystem::path file = dataDir.empty() ? std::filesystem::path() : dataDir / kFileName;
    const std::string display = DisplayKey();
    const std::string known = asked || file.empty() ? std::string() : Known(file, display);
    if (known != "cpu") {
        r = SDL_CreateRenderer(window, -1, accelerated);
        if (r && !asked) {
            const bool cpu = OnTheCpu(GlRendererName(r));
            if (!file.empty() && known.empty()) Remember(file, display, cpu);
            if (cpu) {
                // SDL allows a window only one renderer, so this one must go before the software
                // one is made.
                SDL_DestroyRenderer(r);
                r = nullptr;
            }
        }
    }
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_RendererInfo info;
    // Read back from the renderer itself, since a driver asked for by name may be the software one
    // too.
    software = r && SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    return r;
}

}  // namespace ws
