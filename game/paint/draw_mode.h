#pragma once
// What a stroke on the paint canvas does. The values are fixed: scene data may give them as
// numbers.

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/type_registry.h"

namespace ws {

enum class DrawMode {
    Default = 0,      // disc stamps of radius brushSize
    CustomBrush = 1,  // stamps of the selected brush image, blended by brushAlphaStrength
    FloodFill = 2,    // nothing is drawn
    Pattern = 3,      // nothing is drawn
    ShapeLines = 4,   // a straight line from press to release, with a live preview
    Eraser = 5,       // nothing is drawn by the input; the eraser operations are called directly
};

template <>
struct EnumNames<DrawMode> {
    static std::vector<std::pair<std::string, int>> values() {
        return {{"Default", 0}, {"CustomBrush", 1}, {"FloodFill", 2},
                {"Pattern", 3}, {"ShapeLines", 4},  {"Eraser", 5}};
    }
};

}  // namespace ws
