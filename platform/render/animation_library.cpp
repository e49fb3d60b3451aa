/*
 * Finds the animation library service of a world, making it when absent, and keeps the outcome of
 * each name asked for. A lookup that failed is stored just like one that parsed, so later calls
 * for that name answer from the map.
 */
#include "platform/render/animation_library.h"

#include <fstream>
#include <sstream>

#include "platform/engine/scene_files.h"
#include "platform/engine/world.h"
#include "platform/render/image_library.h"

namespace ws {

AnimationLibrary& AnimationLibrary::Of(World& world) {
    if (auto* lib = world.Service<AnimationLibrary>()) return *lib;
    // The root comes from the image library first, then from a scene loader that is a SceneFiles,
    // and falls back to the relative folder "assets".
    std::filesystem::path root = "assets";
    if (const auto* images = world.Service<ImageLibrary>()) {
        root = images->options().assetsRoot;
    } else if (const auto* files = dynamic_cast<const SceneFiles*>(world.scenes().loader())) {
        root = files->assetsDir();
    }
    auto made = std::make_shared<AnimationLibrary>(root);
    // Taken before the move below, which leaves `made` null.
    AnimationLibrary& ref = *made;
    world.Provide<AnimationLibrary>(std::move(made));
    return ref;
}

std::shared_ptr<const AnimationClip> AnimationLibrary::Get(std::string_view name, std::string* error) {
    auto it = clips_.find(std::string(name));
    if (it == clips_.end()) {
        Entry entry;
        const bool safe = !name.empty() && name.find("..") == std::string_view::npos && name.front() != '/';
        const std::filesystem::path file = root_ / "animations" / (std::string(name) + ".json");
        std::ifstream in(file, std::ios::binary);
        if (!safe || !in) {
            entry.error = "no animation clip \"" + std::string(name) + "\" (" + file.generic_string() + ")";
        } else {
            std::ostringstream text;
            text << in.rdbuf();
            auto clip = std::make_shared<AnimationClip>();
            clip->name = std::string(name);
            if (ParseAnimationClip(file.generic_string(), text.str(), *clip, entry.error)) entry.clip = std::move(clip);
        }
        it = clips_.emplace(std::string(name), std::move(entry)).first;
    }
    // Written on success too, as an empty string, so an older message in the caller's variable
    // does not survive.
    if (error) *error = it->second.error;
    return it->second.clip;
}

}  // namespace ws
