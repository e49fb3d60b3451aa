#include "platform/engine/memory_settings.h"

namespace ws {

// A key read as another type than it was stored gives the fallback, as a typed store would.
int MemorySettings::GetInt(std::string_view key, int fallback) {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : fallback;
}

float MemorySettings::GetFloat(std::string_view key, float fallback) {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : fallback;
}

std::string MemorySettings::GetString(std::string_view key, std::string_view fallback) {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(fallback);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(fallback);
}

}  // namespace ws
