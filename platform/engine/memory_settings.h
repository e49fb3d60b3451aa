#pragma once
// Stored settings kept in memory only: the default of a bare World, and of tests that do not
// care about persistence.

#include <map>
#include <string>
#include <variant>

#include "platform/engine/settings.h"

namespace ws {

class MemorySettings : public Settings {
public:
    int GetInt(std::string_view key, int fallback = 0) override;
    float GetFloat(std::string_view key, float fallback = 0) override;
    std::string GetString(std::string_view key, std::string_view fallback = {}) override;
    void SetInt(std::string_view key, int value) override { values_[std::string(key)] = value; }
    void SetFloat(std::string_view key, float value) override { values_[std::string(key)] = value; }
    void SetString(std::string_view key, std::string_view value) override {
        values_[std::string(key)] = std::string(value);
    }
    bool HasKey(std::string_view key) override { return values_.count(std::string(key)) != 0; }
    void DeleteKey(std::string_view key) override { values_.erase(std::string(key)); }

private:
    std::map<std::string, std::variant<int, float, std::string>, std::less<>> values_;
};

}  // namespace ws
