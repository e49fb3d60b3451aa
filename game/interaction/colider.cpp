/*
 * Sorts trigger contacts by the names of the two objects and turns them into dips, rolls and
 * stirs. Entering contacts lead to a dip or a roll, lasting ones to a stir. The touched layer
 * itself holds the progress, in its scale for a roll and its alpha for a stir. Work that is done
 * goes to CallControllers with the table for that kind of work, after the colliders and drag
 * permission have been changed.
 */
#include "game/interaction/colider.h"

#include <string_view>

#include "game/audio/sound_manager.h"
#include "game/interaction/controller_calls.h"
#include "game/interaction/spoon_drag.h"
#include "game/interaction/tool_drag.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics2d/collider2d.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"

namespace ws {

namespace {
constexpr std::string_view kDropZone = "Collider";
constexpr std::string_view kLayer = "CurryLayer";
constexpr std::string_view kRoller = "Belua";
constexpr std::string_view kStirrer = "Spoon";
// From a scale of 1, two touches spread the layer to 1.1 and 1.2; the third finds it past 1.19 and
// finishes the roll.
constexpr float kSpreadUntil = 1.19f;
constexpr float kSpreadStep = 0.1f;
// A layer starting at alpha 0 needs about 200 stay contacts to become opaque.
constexpr float kStirStep = 0.005f;

bool IsDipper(std::string_view name) { return name == "Spoon" || name == "Spoon2" || name == "SmasherChild"; }

// Looks at the direct parent only, and gives null for an object without one.
template <class Drag>
Drag* ParentDrag(GameObject& object) {
    Transform* parent = object.transform().parent();
    return parent ? parent->gameObject().GetComponent<Drag>() : nullptr;
}
}  // namespace

void colider::Describe(TypeInfo<colider>& t) {
    t.Field("ChangeColor", &colider::ChangeColor);
    t.AfterLoad(&colider::CheckSceneData);
}

// Only the roller must have its tool on the parent. A stirrer without a SpoonDrag there still
// loads, and Stir then skips the permission step.
bool colider::CheckSceneData(LoadProblem& problem) {
    if (!gameObject().GetComponent<Collider2D>()) {
        problem.message = "colider needs a 2D collider on its object: its contacts come through it";
        return false;
    }
    if (gameObject().name() == kRoller && !ParentDrag<ToolDrag>(gameObject())) {
        problem.message =
            "a \"Belua\" colider needs a ToolDrag on its parent: a finished roll stops that tool";
        return false;
    }
    return true;
}

void colider::OnTriggerEnter(Collider2D& other) {
    const std::string& self = gameObject().name();
    const std::string& with = other.gameObject().name();
    if (IsDipper(self) && with == kDropZone) {
        // The dip counts once.
        if (auto* own = gameObject().GetComponent<Collider2D>()) own->SetEnabled(false);
        CallControllers(world(), controller_calls::kSpoonDipped);
        return;
    }
    if (self == kRoller && with == kLayer) Roll(other);
}

void colider::OnTriggerStay(Collider2D& other) {
    if (gameObject().name() == kStirrer && other.gameObject().name() == kLayer) Stir(other);
}

// Only a new touch spreads the layer: keeping the tool on it does nothing more.
void colider::Roll(Collider2D& layer) {
    Transform& t = layer.transform();
    const Vec3 scale = t.localScale();
    if (scale.x < kSpreadUntil) {
        t.SetLocalScale(scale + Vec3{kSpreadStep, kSpreadStep, kSpreadStep});
        return;
    }
    // The collider and the permission go before the call, so whatever a controller switches back
    // on in its answer stays on.
    layer.SetEnabled(false);
    if (auto* tool = ParentDrag<ToolDrag>(gameObject())) tool->AllowToDrag = false;
    CallControllers(world(), controller_calls::kRollFinished);
}

void colider::Stir(Collider2D& layer) {
    world().log().Debug("curry", &gameObject());
    auto* sauce = layer.gameObject().GetComponent<SpriteRenderer>();
    if (!sauce) return;
    // The last step may pass 1 slightly. The stir finishes on the next contact after that, which
    // changes no colours.
    if (sauce->color.a < 1) {
        // White with the new alpha: the stir shows the layer in its own colours.
        sauce->SetColor({1, 1, 1, sauce->color.a + kStirStep});
        // The old layers lose as much alpha per contact as the new one gains; empty references are
        // skipped.
        for (const Ref<SpriteRenderer>& old : ChangeColor)
            if (old) old->SetColor({1, 1, 1, old->color.a - kStirStep});
        return;
    }
    if (SoundManager* sound = SoundManager::instance.get()) sound->PLayParticleAndSOund();
    layer.SetEnabled(false);
    if (auto* spoon = ParentDrag<SpoonDrag>(gameObject())) spoon->AllowToDrag = false;
    CallControllers(world(), controller_calls::kStirFinished);
}

}  // namespace ws
