#pragma once
// Scenes and prefabs as JSON files under the assets folder, built through the type registry.
//
// assets/scenes/build.json   the build list: a JSON array of scene names in build order, e.g.
//                            ["0.MainMenu", "1_DishSelect"]; a scene's number is its index.
// assets/scenes/<name>.json  a scene: { "name": "<name>", "camera": {...}, "objects": [...] }.
//                            "name" is optional and, when given, must match the file name.
// assets/prefabs/<f>/<n>.json a prefab: one object entry, used as "prefab": "f/n".
//
// An object entry:
//   "id"          names the object for "#id" references; unique within the scene.
//   "name"        default "GameObject", or the prefab's file name for a prefab use.
//   "active"      default true.
//   "position"    local, [x, y] or [x, y, z].
//   "rotation"    local Euler degrees, [x, y, z], [x, y] or a number (the turn about z).
//   "scale"       local, [x, y] (z = 1), [x, y, z] or a number for all three axes.
//   "components"  [ { "type": "ToolDrag", "Speed": 2, "enabled": false }, ... ]: the other keys
//                 are the type's registered fields; "enabled" (default true) is the
//                 component's own switch.
//   "children"    [ entries ].
//   "<shorthand>" a key registered with TypeRegistry::RegisterObjectKey, e.g. "sprite": {...}:
//                 a component of that type whose fields are the object's keys. Shorthand
//                 components are attached first, in the order written, then "components".
//   "prefab"      "folder/name": the entry is the prefab's entry with these changes, in order:
//                 every other key of the using entry replaces the prefab's key of that name
//                 (a "children" or "components" list there replaces the prefab's whole list);
//                 then "addChildren": [ entries ] and "addComponents": [ components ] append to the
//                 prefab's lists (what the scene writes there resolves among the scene's ids);
//                 then "set": { "path": value } replaces single values. A path is dotted:
//                 "name", "position.1", "sprite.image", "components.0.Speed", or, at an object
//                 entry, a component type name for the first component of that type:
//                 "ToolDrag.Speed"; "children.2.ToolDrag.Speed" reaches into a child entry.
//
// Field values: true/false; integers (3.0 is fine, 3.5 is not); numbers; strings; [x, y] and
// [x, y(, z)]; colours "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in 0..1; enum names or numbers;
// lists as arrays; records as objects of their fields; object and component references as
// "#id" or null. A component reference picks the first component on that object of the
// field's type. References are resolved after the whole scene is built, so they may point
// forward.
//
// Ids in prefabs are local to each use, so one prefab can be used many times. A use with
// "id": "shelf" names the instance's root "shelf", and an id "handle" inside the prefab
// becomes "shelf/handle" (the prefab's root id, if any, too). A "#handle" written in the
// prefab resolves inside that instance; a "#x" written in the scene (including in the
// use's overrides) resolves among the scene's ids, so "#shelf/handle" reaches into the
// instance. A use without an id gets a scope that nothing outside can name. "#/x" names the
// scene's own id "x" from anywhere, so a prefab can reach what every scene using it provides
// (the kitchen prefabs' "#/hint").
//
// The scene's "camera" block sets up a "Main Camera" object when a component type named
// "Camera" is registered: "position" and "rotation" go to its transform, the other keys are
// Camera fields. Without that type the block is not read.
//
// A component type may check itself once the scene's references are resolved (TypeInfo's
// AfterLoad: a button finds the methods it is bound to); what it finds is a load error like any
// other, placed at the offending value.
//
// Every error is one line: "<file> at <JSON pointer>: <what was expected>", or
// "<file> at line L, column C: malformed JSON: ..."; the first error stops the load. A file nested
// more than 64 levels deep, objects more than 64 levels deep or a load of more than 20000 objects
// is an error too.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/scene_manager.h"

namespace ws {

class SceneFiles final : public SceneLoader {
public:
    // Reads the build list at once; a missing or bad list leaves it empty (see buildListError).
    explicit SceneFiles(std::filesystem::path assetsDir);

    const std::vector<std::string>& BuildList() const override { return buildList_; }
    const std::string& buildListError() const { return buildListError_; }
    const std::filesystem::path& assetsDir() const { return assetsDir_; }

    // Builds the scene's objects staged, the camera object first. On an error the roots built
    // so far are returned with it, for the caller to discard (as SceneManager::LoadNow does).
    StagedScene Build(World& world, std::string_view sceneName) override;
    // A prefab on its own, staged, with the same contract (for checks and tools). Without
    // `sceneChecks` only its own defects fail it, not what it expects a using scene to fill in.
    StagedScene BuildPrefab(World& world, std::string_view prefabName, bool sceneChecks = true);

private:
    std::filesystem::path assetsDir_;
    std::vector<std::string> buildList_;
    std::string buildListError_;
};

// Builds the build list's scenes, any other scene file and every prefab in a scratch world, and
// returns one error line per bad file; empty when everything loads. A prefab is checked in full
// through each scene's use of it, and on its own for its own defects only. Note that the scratch world,
// like every World, starts with clean class-wide state. `prepare`, when given, readies it first
// with the services the components' own load checks use (the image library, for sprites).
std::vector<std::string> ValidateAll(const std::filesystem::path& assetsDir,
                                     const std::function<void(World&)>& prepare = {});

}  // namespace ws
