#pragma once
// Counts heap allocations (every operator new of the executable that links the counter), so a
// benchmark can show that a steady frame makes none.

#include <cstdint>

namespace ws::bench {

uint64_t AllocationCount();

}  // namespace ws::bench
