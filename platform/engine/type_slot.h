#pragma once
// A small number for each C++ type the runtime is asked about, counted from zero in the order the
// types are first asked for: an index into per-type tables (services, systems, typed component
// lists, casts known to fail), cheaper to reach than a table keyed by the type's name.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ws {

namespace detail {
inline std::atomic<size_t> nextTypeSlot{0};
}  // namespace detail

template <class T>
size_t TypeSlot() {
    static const size_t slot = detail::nextTypeSlot++;
    return slot;
}

// The types, by TypeSlot, that a component type does not convert to: learnt from the first
// dynamic_cast to each and kept. GetComponent fails far more often than it finds, and a failing
// dynamic_cast compares type names all along the hierarchy. Shared by every world, so it is
// safe from any thread; types past the table's end are simply never remembered.
class FailedCasts {
public:
    bool Known(size_t slot) const {
        return slot < kSlots && (bits_[slot / 64].load(std::memory_order_relaxed) >> (slot % 64) & 1) != 0;
    }
    void Learn(size_t slot) {
        if (slot < kSlots) bits_[slot / 64].fetch_or(uint64_t{1} << (slot % 64), std::memory_order_relaxed);
    }

private:
    static constexpr size_t kSlots = 1024;
    std::array<std::atomic<uint64_t>, kSlots / 64> bits_{};
};

}  // namespace ws
