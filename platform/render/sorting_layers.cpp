/*
 * Keeps the layer names in one shared list where a name's position is its layer number, so lookups
 * by name, by number and through the enum's table agree.
 */
#include "platform/render/sorting_layers.h"

namespace ws {

namespace {
std::vector<std::string>& LayerList() {
    static std::vector<std::string> names{"Background", "Default", "Drag_Layer", "Front", "UI"};
    return names;
}
}  // namespace

const std::vector<std::string>& SortingLayers::Names() { return LayerList(); }

// A name already in the list is skipped, so indices stay unique: the first new name gets index 5,
// after the five built in, and appending it again changes nothing.
void SortingLayers::Append(std::string name) {
    if (IndexOf(name) < 0) LayerList().push_back(std::move(name));
}

int SortingLayers::IndexOf(std::string_view name) {
    const auto& names = LayerList();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

std::string_view SortingLayers::NameOf(SortingLayer layer) {
    const auto& names = LayerList();
    const int i = static_cast<int>(layer);
    return i >= 0 && i < static_cast<int>(names.size()) ? std::string_view(names[i]) : std::string_view();
}

std::vector<std::pair<std::string, int>> EnumNames<SortingLayer>::values() {
    std::vector<std::pair<std::string, int>> out;
    const auto& names = SortingLayers::Names();
    for (size_t i = 0; i < names.size(); ++i) out.emplace_back(names[i], static_cast<int>(i));
    return out;
}

}  // namespace ws
