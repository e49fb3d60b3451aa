#pragma once
// The stored settings: a persisted key/value store of ints, floats and strings. Each write is
// durable on its own.

#include <string>
#include <string_view>

namespace ws {

class Settings {
public:
    virtual ~Settings() = default;
    virtual int GetInt(std::string_view key, int fallback = 0) = 0;
    virtual float GetFloat(std::string_view key, float fallback = 0) = 0;
    virtual std::string GetString(std::string_view key, std::string_view fallback = {}) = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual bool HasKey(std::string_view key) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
};

}  // namespace ws
