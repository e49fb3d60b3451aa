/*
 * Records scene requests and swaps scenes in one go. A LoadScene call only stores a name in
 * pending_; ApplyPending later takes it through LoadNow, which has the loader build staged roots,
 * discards them on an error, and otherwise unloads the old scene, commits the new roots and tells
 * the systems.
 */
#include "platform/engine/scene_manager.h"

#include "platform/engine/world.h"

namespace ws {

int SceneManager::sceneCount() const {
    return loader_ ? static_cast<int>(loader_->BuildList().size()) : 0;
}

int SceneManager::IndexOf(std::string_view name) const {
    if (!loader_) return -1;
    const auto& list = loader_->BuildList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) return static_cast<int>(i);
    return -1;
}

void SceneManager::LoadScene(int buildIndex) {
    // sceneCount() is 0 without a loader, so this range check also keeps loader_ from being
    // dereferenced when null.
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        world_.log().Error("scene " + std::to_string(buildIndex) + " is not in the build list");
        return;
    }
    pending_ = loader_->BuildList()[static_cast<size_t>(buildIndex)];
}

void SceneManager::LoadScene(std::string_view name) {
    if (IndexOf(name) < 0) {
        world_.log().Error("scene \"" + std::string(name) + "\" is not in the build list");
        return;
    }
    pending_ = std::string(name);
}

void SceneManager::Prefetch(int buildIndex) {
    if (buildIndex >= 0 && buildIndex < sceneCount()) Prefetch(loader_->BuildList()[static_cast<size_t>(buildIndex)]);
}

void SceneManager::Prefetch(std::string_view name) {
    if (!loader_) return;
    for (auto& s : world_.systems_) s->OnScenePrefetch(world_, name);
}

std::string SceneManager::LoadNow(std::string_view name) {
    if (!loader_) return "no scene loader";
    StagedScene staged = loader_->Build(world_, name);
    if (!staged.error.empty()) {
        for (GameObject* r : staged.roots) world_.Discard(*r);
        return staged.error;
    }
    // The old id must be unloaded before the bump, and the roots committed after it: the first
    // load unloads 0 and commits under 1.
    world_.UnloadScene(activeId_);
    ++activeId_;
    activeName_ = std::string(name);
    activeIndex_ = IndexOf(name);
    for (GameObject* r : staged.roots) world_.Commit(*r);
    for (auto& s : world_.systems_) s->OnSceneLoaded(world_);
    return {};
}

void SceneManager::ApplyPending() {
    if (!pending_) return;
    const std::string name = std::move(*pending_);
    // Cleared before loading, so a scene requested while this one loads stays pending for the next
    // ApplyPending.
    pending_.reset();
    const std::string error = LoadNow(name);
    // A scene that does not load leaves the running one as it was.
    if (!error.empty()) world_.log().Error("scene \"" + name + "\" not loaded: " + error);
}

}  // namespace ws
