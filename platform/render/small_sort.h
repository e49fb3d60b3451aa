#pragma once
// A stable sort that allocates nothing, for the short lists a frame sorts (canvases, screen
// passes): std::stable_sort asks the heap for a buffer on every call.

#include <utility>
#include <vector>

namespace ws {

template <class T, class Less>
void StableSortSmall(std::vector<T>& v, Less less) {
    for (size_t i = 1; i < v.size(); ++i) {
        for (size_t j = i; j > 0 && less(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
    }
}

}  // namespace ws
