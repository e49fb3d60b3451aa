#pragma once
// Animation clips by name (assets/animations/<name>.json), each file read and parsed once per
// world. A world service, made on first use from the assets folder the image library or the
// scene files know.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/render/animation_clip.h"

namespace ws {

class World;

class AnimationLibrary {
public:
    explicit AnimationLibrary(std::filesystem::path assetsRoot) : root_(std::move(assetsRoot)) {}

    static AnimationLibrary& Of(World& world);

    // Null, with the reason in `error`, for a missing or bad file (the reason is kept, so the file
    // is not read again).
    std::shared_ptr<const AnimationClip> Get(std::string_view name, std::string* error = nullptr);
    const std::filesystem::path& assetsRoot() const { return root_; }

private:
    struct Entry {
        std::shared_ptr<const AnimationClip> clip;
        std::string error;
    };
    std::filesystem::path root_;
    std::unordered_map<std::string, Entry> clips_;
};

}  // namespace ws
