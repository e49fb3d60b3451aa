#pragma once
// Checks of the pictures and clips the game draws, for the components' own load checks and for
// --validate, which also reads the files no scene names directly.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/type_registry.h"
#include "platform/render/image_codec.h"

namespace ws {

class World;

// A component's load check of a sprite path in its field `field`: an error at that field when
// the world's image library cannot draw it. Without a library (a bare world) nothing is checked.
bool CheckSpriteField(World& world, const std::string& spritePath, const char* field, LoadProblem& problem);

// Why the bytes of a sprite file cannot be drawn, or empty when they can: an empty file, neither
// PNG nor SVG, a size that is not a finite number above 0, a PNG above 4096 pixels a side (the
// largest raster the game makes), an SVG whose markup is not well formed, or one the codec
// cannot decode (when a codec is given).
std::string SpriteProblem(std::span<const uint8_t> bytes, ImageCodec* codec);

// Readies ValidateAll's scratch world the way the game's worlds are: an image library over the
// assets, so that every sprite a scene names is checked where it is named.
void PrepareValidationWorld(World& scratch, const std::filesystem::path& assetsDir,
                            std::shared_ptr<ImageCodec> codec);

// One error line per bad file: every animation clip under <assets>/animations (it parses, and
// each frame is a sprite that can be drawn) and every .png and .svg under <assets>/sprites.
std::vector<std::string> ValidateClipsAndSprites(const std::filesystem::path& assetsDir, ImageCodec* codec);

}  // namespace ws
