#pragma once
// Which of several scene objects is drawn on top. The renderer of an object answers its key (a
// sprite: the rank of its sorting layer, then its order in that layer); press routing uses the
// same key so that a finger picks what the player sees on top.

namespace ws {

struct SortKey {
    int layer = 0;  // rank of the sorting layer; "Default" is 0, layers drawn above it are higher
    int order = 0;  // order within the layer
    constexpr bool operator==(const SortKey&) const = default;
    constexpr bool operator<(const SortKey& o) const {
        return layer != o.layer ? layer < o.layer : order < o.order;
    }
};

// Implemented by components that draw (next to Component). An object without one sorts as
// SortKey{} (the Default layer, order 0); ties go to the later object in the hierarchy.
class SortKeySource {
public:
    virtual ~SortKeySource() = default;
    virtual SortKey sortKey() const = 0;
};

}  // namespace ws
