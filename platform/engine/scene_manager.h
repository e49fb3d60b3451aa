#pragma once
// Scenes in a build list, loaded by number or by name at the end of the frame. A SceneLoader
// builds a scene's objects staged; only when the whole scene built does the world swap it in.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ws {

class World;
class GameObject;

// What a loader hands back: the staged roots of the new scene, or one clear error.
struct StagedScene {
    std::string name;
    std::vector<GameObject*> roots;
    std::string error;  // empty on success; then roots are staged and ready to commit
};

class SceneLoader {
public:
    virtual ~SceneLoader() = default;
    // Scene names in build order; a scene's number is its index.
    virtual const std::vector<std::string>& BuildList() const = 0;
    virtual StagedScene Build(World& world, std::string_view sceneName) = 0;
};

class SceneManager {
public:
    explicit SceneManager(World& world) : world_(world) {}
    void SetLoader(std::unique_ptr<SceneLoader> loader) { loader_ = std::move(loader); }
    SceneLoader* loader() const { return loader_.get(); }

    // Requests; the last one in a frame wins and is carried out at the end of the frame.
    // An unknown number or name is an error in the log, and nothing is loaded.
    void LoadScene(int buildIndex);
    void LoadScene(std::string_view name);
    bool loadPending() const { return pending_.has_value(); }
    // Says which scene will be loaded soon (a loading screen knows which), so that the systems can
    // make ready what it needs (its pictures) while the screen shows. Unknown ones are ignored.
    void Prefetch(int buildIndex);
    void Prefetch(std::string_view name);

    const std::string& activeSceneName() const { return activeName_; }
    int activeSceneIndex() const { return activeIndex_; }  // -1 when not in the build list
    int sceneCount() const;
    int IndexOf(std::string_view name) const;

    // Loads at once (start-up, tests); returns the error text, or empty on success.
    std::string LoadNow(std::string_view name);
    // Applied by the world after deferred destruction.
    void ApplyPending();

private:
    World& world_;
    std::unique_ptr<SceneLoader> loader_;
    std::optional<std::string> pending_;
    std::string activeName_;
    int activeIndex_ = -1;
    int activeId_ = 0;  // bumped per load; objects carry the id of the scene they belong to
    friend class World;
};

}  // namespace ws
