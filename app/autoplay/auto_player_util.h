#pragma once
// What both of the automated player's ways of playing read off the screen: where objects are,
// what an offered object must reach, and which controller runs the scene. Private to autoplay.

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "game/interaction/controllers.h"
#include "game/interaction/drag_component.h"
#include "game/interaction/pouring_using_bowl.h"
#include "game/interaction/spoon_drag.h"
#include "game/interaction/targeted_drag.h"
#include "game/interaction/tool_drag.h"
#include "game/scenes/kitchen_controller.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics2d/collider2d.h"
#include "platform/engine/world.h"
#include "platform/render/ui/button.h"

namespace ws::autoplay {

inline constexpr float kStepWorld = 0.3f;  // how far a finger moves in one frame while dragging
inline constexpr int kLookEvery = 6;       // frames between two looks at the screen
inline constexpr int kSettleLooks = 2;     // an object that moved within this many looks is not taken
inline constexpr int kAfterGesture = 2;    // looks to watch the result of a gesture before the next
inline constexpr int kWorkFrames = 90;     // back and forth over a layer with a tool
inline constexpr float kWorkSwing = 0.9f;  // how far a tool is worked either way over its target
inline constexpr double kHintTapEvery = 1.0;

inline Vec3 CenterOf(const GameObject& object) {
    if (const auto* collider = object.GetComponent<Collider2D>(); collider && collider->enabled()) {
        const Rect r = collider->bounds();
        return {r.x + r.width / 2, r.y + r.height / 2, 0};
    }
    return object.transform().position();
}

inline GameObject* TargetOf(const DragComponent& drag) {
    if (const auto* t = dynamic_cast<const TargetedDrag*>(&drag)) return t->otherGameObject.get();
    if (const auto* p = dynamic_cast<const PouringUsingBowl*>(&drag)) return p->SecondObject.get();
    if (const auto* s = dynamic_cast<const SpoonDrag*>(&drag)) return s->otherGameObject.get();
    return nullptr;
}

inline bool IsTool(const DragComponent& drag) {
    return dynamic_cast<const ToolDrag*>(&drag) || dynamic_cast<const SpoonDrag*>(&drag);
}

// The working end of a tool touches the target, not its handle: the child that carries a collider.
inline const GameObject& ContactOf(const GameObject& object, bool tool) {
    if (!tool) return object;
    for (Transform* child : object.transform().children())
        if (child->gameObject().activeInHierarchy() && child->gameObject().GetComponent<Collider2D>())
            return child->gameObject();
    return object;
}

// A rolling tool counts only new touches, so each pass takes its working end past the edges of
// the layer, however far the layer has spread; the other tools keep to the usual swing.
inline float WorkSwing(const GameObject& object, const GameObject* target) {
    if (!target || !object.GetComponent<ToolDrag>()) return kWorkSwing;
    const auto* layer = target->GetComponent<Collider2D>();
    const auto* end = ContactOf(object, true).GetComponent<Collider2D>();
    if (!layer || !end || end == object.GetComponent<Collider2D>()) return kWorkSwing;
    constexpr float kClear = 0.25f;
    return std::max(kWorkSwing, (layer->bounds().width + end->bounds().width) / 2 + kClear);
}

inline bool HasCall(const ui::Button& button, std::string_view method, int* argument = nullptr) {
    for (const auto& call : button.onClick) {
        if (call.method != method) continue;
        if (argument) *argument = call.intArg;
        return true;
    }
    return false;
}

// The running kitchen controller, whose hint pointer the player reads: the dish once it runs, else
// the vegetable stage (a scene may have both, the stage first and the dish after it).
inline const KitchenController* RunningKitchen(World& world) {
    const KitchenController* found = nullptr;
    world.ForEachComponentOf<KitchenController>([&](const KitchenController& k) {
        if (!k.gameObject().activeInHierarchy() || !k.Indicator) return;
        if (!found || (dynamic_cast<const DishController*>(&k) && !dynamic_cast<const DishController*>(found))) found = &k;
    });
    return found;
}

inline std::string Format(Vec3 p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f)", static_cast<double>(p.x), static_cast<double>(p.y));
    return text;
}

}  // namespace ws::autoplay
