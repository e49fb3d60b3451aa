/*
 * Supplies what sets the spoon apart from other drags: a particle effect and a looped sound that
 * go on and off as a pair, and a rectangle that bounds its dragged position. Its rules switch the
 * contact test off, and it defines no placement of its own.
 */
#include "game/interaction/spoon_drag.h"

#include "game/audio/sound_manager.h"

namespace ws {

namespace {
constexpr DragRules kSpoonRules{
    .space = DragSpace::World,
    .dragLayer = false,
    .turnsUpright = true,
    .silencesWithoutPermission = true,
    .contact = ContactTest::None,
};

// Low bound first, as the rectangle is authored; a crossed rectangle pins to its low side.
float ClampTo(float v, float low, float high) { return v < low ? low : (v > high ? high : v); }
}  // namespace

SpoonDrag::SpoonDrag() : DragComponent(kSpoonRules) {}

void SpoonDrag::Describe(TypeInfo<SpoonDrag>& t) {
    DescribeDragFields(t);
    t.Field("otherGameObject", &SpoonDrag::otherGameObject);
    t.Field("Indication", &SpoonDrag::Indication);
    t.Field("REqPArticle", &SpoonDrag::REqPArticle);
    t.Field("ToolSound", &SpoonDrag::ToolSound);
    t.Field("asRequiredFloot", &SpoonDrag::asRequiredFloot);
    t.Field("maxX", &SpoonDrag::maxX);
    t.Field("MinX", &SpoonDrag::MinX);
    t.Field("MaxY", &SpoonDrag::MaxY);
    t.Field("MinY", &SpoonDrag::MinY);
    t.AfterLoad(&SpoonDrag::CheckSceneData);
}

void SpoonDrag::StartHeldFeedback() {
    if (REqPArticle) REqPArticle->Play();
    if (SoundManager* sound = SoundManager::instance.get(); sound && !ToolSound.empty())
        sound->PlayLoop(ToolSound);
}

void SpoonDrag::StopHeldFeedback() {
    if (REqPArticle) REqPArticle->Stop();
    // Without a clip the spoon started no loop, so it leaves the shared loop channel alone.
    if (SoundManager* sound = SoundManager::instance.get(); sound && !ToolSound.empty()) sound->StopLoop();
}

Vec3 SpoonDrag::ClampDrag(Vec3 position) const {
    // With MinX -2 and maxX 3, an x of 5 becomes 3 and an x of -4 becomes -2. Bounds left at their
    // default 0 hold the spoon at the origin. The incoming z is dropped for 0.
    return {ClampTo(position.x, MinX, maxX), ClampTo(position.y, MinY, MaxY), 0};
}

}  // namespace ws
