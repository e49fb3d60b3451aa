#pragma once
// Names of enumerations whose values run 0, 1, 2, ...: a table of names in value order, read both
// ways. For the ad services' own sources.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace ws {

template <class E, size_t N>
constexpr std::string_view NameIn(const std::array<std::string_view, N>& names, E value) {
    const auto i = static_cast<size_t>(value);
    return i < N ? names[i] : std::string_view("?");
}

template <class E, size_t N>
constexpr std::optional<E> ValueIn(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

}  // namespace ws
