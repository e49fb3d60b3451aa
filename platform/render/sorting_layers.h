#pragma once
// The sorting layers of the project, back to front. Everything drawn in the world is ordered by
// its layer, then its order within the layer (SortKey, shared with press routing).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/sort_key.h"
#include "platform/engine/type_registry.h"

namespace ws {

// An index into the project's layer list; scene data names layers ("layer": "Drag_Layer").
enum class SortingLayer : int { Background = 0, Default = 1, Drag_Layer = 2, Front = 3, UI = 4 };

class SortingLayers {
public:
    // The project setting, back to front. The first five are fixed; a game may append more
    // before it registers its types.
    static const std::vector<std::string>& Names();
    static void Append(std::string name);
    // -1 for a name that is not a layer.
    static int IndexOf(std::string_view name);
    static std::string_view NameOf(SortingLayer layer);  // "" for an index out of range
    // The press-routing key of a layer and order: ranks count from "Default" = 0.
    static SortKey KeyOf(SortingLayer layer, int order) {
        return {static_cast<int>(layer) - static_cast<int>(SortingLayer::Default), order};
    }
};

template <>
struct EnumNames<SortingLayer> {
    static std::vector<std::pair<std::string, int>> values();
};

}  // namespace ws
