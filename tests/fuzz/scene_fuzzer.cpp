// Scene files, prefabs, the build list and animation clips, read the way the game and --validate
// read them: one input is the scene, a prefab it may use (itself included), the build list and a
// clip, built with every game component type registered, then thrown away.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/register_game_types.h"
#include "platform/engine/scene_files.h"
#include "platform/engine/world.h"
#include "platform/render/animation_clip.h"
#include "platform/render/asset_checks.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ws::RegisterAllTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ws;
    fuzz::WriteInput(data, size, {"scenes/Fuzz.json", "scenes/build.json", "prefabs/fuzz/a.json"});
    static World world;
    static const bool prepared = [] {
        PrepareValidationWorld(world, fuzz::ScratchDir(), nullptr);
        return true;
    }();
    (void)prepared;

    SceneFiles files(fuzz::ScratchDir());
    for (StagedScene staged : {files.Build(world, "Fuzz"), files.BuildPrefab(world, "fuzz/a")})
        for (GameObject* root : staged.roots) world.Discard(*root);

    AnimationClip clip;
    std::string error;
    ParseAnimationClip("fuzz.json", std::string_view(reinterpret_cast<const char*>(data), size), clip, error);
    for (float t : {0.0f, clip.length * 0.5f, clip.length + 1}) {
        clip.FrameAt(t);
        float value[4];
        for (const AnimationTrack& track : clip.tracks) track.Sample(t, value);
    }
    return 0;
}
