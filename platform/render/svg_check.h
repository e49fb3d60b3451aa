#pragma once
// The SVG features the game's rasteriser does not draw, or does not draw reliably, so that
// --validate stops art that would come out wrong: clip paths, masks, filters, <use>, text,
// patterns, embedded images, markers, style sheets, gradients in objectBoundingBox units (drawn
// as their last colour) and dashed strokes (at random drawn as a solid block: the rasteriser reads
// unset points when a dash is still open at the end of a path). Draw dashes as short strokes of
// their own, and gradients in the picture's own units (gradientUnits="userSpaceOnUse").
//
// Each problem is one line naming the file, the line and the element:
//   sprites/paint/cover.svg:4: <linearGradient id="foil">: gradient in objectBoundingBox units ...

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ws {

// The problems of one picture; `name` is how the lines name it.
std::vector<std::string> CheckSvgFeatures(std::string_view name, std::string_view text);
// Every .svg under the folder; names are relative to the folder's parent ("sprites/ui/card.svg").
std::vector<std::string> CheckSvgFolder(const std::filesystem::path& folder);

}  // namespace ws
