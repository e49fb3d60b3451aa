#include "app/autoplay/auto_player.h"

#include <cmath>
#include <cstdio>

#include "game/interaction/drag_component.h"
#include "game/interaction/pouring_using_bowl.h"
#include "game/interaction/spoon_drag.h"
#include "game/interaction/targeted_drag.h"
#include "game/interaction/tool_drag.h"
#include "game/scenes/dish_scene.h"
#include "game/scenes/shop_scene.h"
#include "platform/engine/camera.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input/input_state.h"
#include "platform/engine/physics2d/collider2d.h"
#include "platform/engine/world.h"
#include "platform/render/ui/button.h"
#include "platform/render/ui/ui_system.h"

namespace ws {

namespace {

constexpr float kStepWorld = 0.3f;  // how far a finger moves in one frame while dragging
constexpr int kLookEvery = 6;       // frames between two looks at the screen
constexpr int kSettleLooks = 2;     // an object that moved within this many looks is not taken
constexpr int kAfterGesture = 2;    // looks to watch the result of a gesture before the next
constexpr int kWorkFrames = 90;     // back and forth over a layer with a tool
constexpr double kHintTapEvery = 1.0;

Vec3 CenterOf(const GameObject& object) {
    if (const auto* collider = object.GetComponent<Collider2D>(); collider && collider->enabled()) {
        const Rect r = collider->bounds();
        return {r.x + r.width / 2, r.y + r.height / 2, 0};
    }
    return object.transform().position();
}

GameObject* TargetOf(const DragComponent& drag) {
    if (const auto* t = dynamic_cast<const TargetedDrag*>(&drag)) return t->otherGameObject.get();
    if (const auto* p = dynamic_cast<const PouringUsingBowl*>(&drag)) return p->SecondObject.get();
    if (const auto* s = dynamic_cast<const SpoonDrag*>(&drag)) return s->otherGameObject.get();
    return nullptr;
}

bool IsTool(const DragComponent& drag) {
    return dynamic_cast<const ToolDrag*>(&drag) || dynamic_cast<const SpoonDrag*>(&drag);
}

// The working end of a tool touches the target, not its handle: the child that carries a collider.
const GameObject& ContactOf(const GameObject& object, bool tool) {
    if (!tool) return object;
    for (Transform* child : object.transform().children())
        if (child->gameObject().activeInHierarchy() && child->gameObject().GetComponent<Collider2D>())
            return child->gameObject();
    return object;
}

bool HasCall(const ui::Button& button, std::string_view method, int* argument = nullptr) {
    for (const auto& call : button.onClick) {
        if (call.method != method) continue;
        if (argument) *argument = call.intArg;
        return true;
    }
    return false;
}

const DishScene* RunningDish(World& world) {
    const DishScene* dish = nullptr;
    world.ForEachComponent([&](Component& c) {
        if (!dish && c.gameObject().activeInHierarchy())
            if (const auto* d = dynamic_cast<const DishScene*>(&c)) dish = d;
    });
    return dish;
}

std::string Format(Vec3 p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f)", static_cast<double>(p.x), static_cast<double>(p.y));
    return text;
}

}  // namespace

AutoPlayer::AutoPlayer(World& world, Options options) : world_(world), options_(std::move(options)) {
    InputState::Install(world_);
}

void AutoPlayer::Print(const std::string& line) const {
    if (options_.print) options_.print(line);
    else std::printf("%s\n", line.c_str());
}

AutoPlayer::State AutoPlayer::BeforeFrame() {
    if (state_ != State::Playing) return state_;
    // A player waits out an ad or a minimised window: no look, no gesture, no step of it.
    if (world_.appPaused() || InputState::Of(world_).screenCaptured()) return state_;
    if (stopAfterGesture_ && gesture_.frames.empty()) return state_ = State::Finished;
    const std::string scene = world_.scenes().activeSceneName();
    if (scene != lastScene_) {
        lastScene_ = scene;
        pressed_.clear();
        choseDish_ = false;
        still_.clear();
        gesture_ = {};
        cooldown_ = kAfterGesture;
    }
    // A gesture under way plays on every frame; between gestures the player looks at the screen
    // a few times a second, as a person reacts.
    if (!gesture_.frames.empty()) {
        Look();
        return state_;
    }
    if (++sinceLook_ < kLookEvery) return state_;
    sinceLook_ = 0;
    const std::string fingerprint = Fingerprint();
    if (fingerprint != lastFingerprint_) {
        lastFingerprint_ = fingerprint;
        lastProgress_ = world_.time().time;
    }
    Settle();
    Look();
    if (state_ == State::Playing && world_.time().time - lastProgress_ > options_.stuckSeconds) {
        state_ = State::Stuck;
        stuckReason_ = "autoplay: stuck in " + scene + " waiting for " + waitingFor_;
        Print(stuckReason_);
    }
    return state_;
}

void AutoPlayer::Look() {
    InputSource& input = InputState::Install(world_).source();
    if (!gesture_.frames.empty()) {
        for (const RawInput& e : gesture_.frames.front()) input.Push(e);
        gesture_.frames.pop_front();
        if (gesture_.frames.empty()) cooldown_ = kAfterGesture;
        return;
    }
    if (cooldown_ > 0) {
        --cooldown_;
        return;
    }
    if (PressNextButton() || DragOffered() || TapHint()) return;
    const DishScene* dish = RunningDish(world_);
    waitingFor_ = "something to press or drag (nothing offered";
    if (dish && dish->Indicator) waitingFor_ += "; hint pointer at " + Format(dish->Indicator->transform().position());
    waitingFor_ += ")";
}

// Final, next and play buttons; on the selection screen the first open dish not played yet, or
// a lock through its rewarded video once every open dish is done.
bool AutoPlayer::PressNextButton() {
    ui::UiSystem* uiSystem = ui::UiSystem::Find(world_);
    if (!uiSystem) return false;
    const DishScene* dish = RunningDish(world_);
    const bool inDish = dish && !dynamic_cast<const ShopScene*>(dish);
    ui::Button* next = nullptr;
    ui::Button* openDish = nullptr;
    int openNumber = 1 << 30;
    ui::Button* lock = nullptr;
    world_.ForEachComponent([&](Component& c) {
        auto* button = dynamic_cast<ui::Button*>(&c);
        if (!button || !button->IsInteractable() || !button->gameObject().activeInHierarchy()) return;
        if (pressed_.count(button->gameObject().slot().index)) return;
        int number = 0;
        if (HasCall(*button, "ForSelectionScene", &number)) {
            bool locked = false;
            for (Transform* child : button->gameObject().transform().children()) {
                auto* l = child->gameObject().GetComponent<ui::Button>();
                if (l && l->IsInteractable() && child->gameObject().activeInHierarchy() && HasCall(*l, "OnPressed")) locked = true;
            }
            if (!locked && !dishesDone_.count(number) && number < openNumber) {
                openNumber = number;
                openDish = button;
            }
            return;
        }
        if (HasCall(*button, "OnPressed")) {
            if (!lock) lock = button;
            return;
        }
        const bool home = button->gameObject().name().find("Home") != std::string::npos;
        if (!next && !home &&
            (HasCall(*button, "loadedscene") || HasCall(*button, "NextBtnCAlling") || HasCall(*button, "NextBtncAlling") ||
             HasCall(*button, "SelectAscene")))
            next = button;
    });
    // A dish card and its play badge both choose the dish: one pick per visit of the screen.
    if (choseDish_) openDish = lock = nullptr;
    ui::Button* chosen = next ? next : openDish ? openDish : lock;
    if (!chosen) return false;
    if (chosen == openDish || chosen == lock) choseDish_ = true;
    Rect r;
    if (!uiSystem->ScreenRectOf(chosen->gameObject(), r)) return false;
    pressed_.insert(chosen->gameObject().slot().index);
    Tap({r.x + r.width / 2, r.y + r.height / 2}, "the button \"" + chosen->gameObject().name() + "\" to react");
    if (chosen == next && inDish) {
        const int number = world_.scenes().activeSceneIndex();
        dishesDone_.insert(number);
        finished_.push_back(lastScene_);
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", world_.time().time);
        Print("autoplay: finished " + lastScene_ + " at " + seconds + "s");
        // The press still goes through before the player stops.
        if (options_.dishes && static_cast<int>(finished_.size()) >= *options_.dishes) stopAfterGesture_ = true;
    }
    return true;
}

bool AutoPlayer::DragOffered() {
    DragComponent* chosen = nullptr;
    GameObject* target = nullptr;
    world_.ForEachComponent([&](Component& c) {
        if (chosen) return;
        auto* drag = dynamic_cast<DragComponent*>(&c);
        if (!drag || !drag->AllowToDrag || !drag->IsActiveAndEnabled()) return;
        GameObject& object = drag->gameObject();
        const auto* collider = object.GetComponent<Collider2D>();
        if (!collider || !collider->enabled() || !Settled(object) || !OnScreen(CenterOf(object))) return;
        GameObject* to = TargetOf(*drag);
        if (!to || !to->activeInHierarchy()) return;
        chosen = drag;
        target = to;
    });
    if (!chosen) return false;
    const bool tool = IsTool(*chosen);
    const Vec3 press = CenterOf(chosen->gameObject());
    const Vec3 contact = CenterOf(ContactOf(chosen->gameObject(), tool));
    const Vec3 aim = CenterOf(*target);
    const Vec3 release{press.x + aim.x - contact.x, press.y + aim.y - contact.y, 0};
    Drag(press, release, "\"" + chosen->gameObject().name() + "\" to reach \"" + target->name() + "\"", tool);
    return true;
}

// A switch or button the hint pointer rests on: tapped now and then until something happens.
bool AutoPlayer::TapHint() {
    const DishScene* dish = RunningDish(world_);
    if (!dish || !dish->Indicator || world_.time().time - lastHintTap_ < kHintTapEvery) return false;
    const Vec3 at = dish->Indicator->transform().position();
    if (!OnScreen(at)) return false;
    bool onSwitch = false;
    world_.ForEachComponent([&](Component& c) {
        auto* collider = dynamic_cast<Collider2D*>(&c);
        if (onSwitch || !collider || !collider->IsActiveAndEnabled()) return;
        if (collider->bounds().Contains({at.x, at.y})) onSwitch = true;
    });
    if (!onSwitch) return false;
    lastHintTap_ = world_.time().time;
    Tap(ToScreen(at), "the switch under the hint pointer at " + Format(at) + " to react");
    return true;
}

void AutoPlayer::Settle() {
    std::map<uint32_t, std::pair<Vec3, int>> now;
    world_.ForEachComponent([&](Component& c) {
        auto* drag = dynamic_cast<DragComponent*>(&c);
        if (!drag || !drag->AllowToDrag) return;
        const uint32_t key = drag->gameObject().slot().index;
        const Vec3 p = drag->gameObject().transform().position();
        auto it = still_.find(key);
        const bool same = it != still_.end() && std::abs(it->second.first.x - p.x) < 1e-4f &&
                          std::abs(it->second.first.y - p.y) < 1e-4f;
        now[key] = {p, same ? it->second.second + 1 : 0};
    });
    still_ = std::move(now);
}

bool AutoPlayer::Settled(const GameObject& object) const {
    auto it = still_.find(object.slot().index);
    return it != still_.end() && it->second.second >= kSettleLooks;
}

void AutoPlayer::Tap(Vec2 screen, const std::string& what) {
    gesture_ = {};
    gesture_.what = what;
    gesture_.frames.push_back({RawInput::Mouse(RawInput::Kind::Move, screen)});
    gesture_.frames.push_back({RawInput::Mouse(RawInput::Kind::Down, screen)});
    gesture_.frames.push_back({RawInput::Mouse(RawInput::Kind::Up, screen)});
    waitingFor_ = what;
}

void AutoPlayer::Drag(Vec3 fromWorld, Vec3 toWorld, const std::string& what, bool work) {
    gesture_ = {};
    gesture_.what = what;
    auto push = [&](RawInput::Kind kind, Vec3 p) { gesture_.frames.push_back({RawInput::Mouse(kind, ToScreen(p))}); };
    push(RawInput::Kind::Move, fromWorld);
    push(RawInput::Kind::Down, fromWorld);
    const float dx = toWorld.x - fromWorld.x, dy = toWorld.y - fromWorld.y;
    const int steps = std::max(1, static_cast<int>(std::ceil(std::sqrt(dx * dx + dy * dy) / kStepWorld)));
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        push(RawInput::Kind::Move, {fromWorld.x + dx * t, fromWorld.y + dy * t, 0});
    }
    if (work) {
        // Back and forth over the layer, lifting the tool now and then so a roll sees new touches.
        for (int i = 0; i < kWorkFrames; ++i) {
            const float swing = 0.9f * std::sin(static_cast<float>(i) * 0.35f);
            const Vec3 p{toWorld.x + swing, toWorld.y + 0.2f * std::sin(static_cast<float>(i) * 0.7f), 0};
            if (i % 30 == 29) {
                push(RawInput::Kind::Up, p);
                push(RawInput::Kind::Down, p);
            } else {
                push(RawInput::Kind::Move, p);
            }
        }
    }
    gesture_.frames.push_back({});
    gesture_.frames.push_back({});
    push(RawInput::Kind::Up, toWorld);
    waitingFor_ = "dragging " + what;
}

Vec2 AutoPlayer::ToScreen(Vec3 worldPoint) const {
    const Vec3 s = Camera::MainView(world_).WorldToScreen(worldPoint);
    return {s.x, s.y};
}

bool AutoPlayer::OnScreen(Vec3 worldPoint) const {
    Rect r = Camera::MainView(world_).visibleArea();
    constexpr float kMargin = 0.2f;
    r = {r.x + kMargin, r.y + kMargin, r.width - 2 * kMargin, r.height - 2 * kMargin};
    return r.Contains({worldPoint.x, worldPoint.y});
}

// What counts as progress: a new scene, a step of the running controller, a new offer.
std::string AutoPlayer::Fingerprint() const {
    std::string f = world_.scenes().activeSceneName();
    world_.ForEachComponent([&](Component& c) {
        if (const auto* shop = dynamic_cast<const ShopScene*>(&c)) f += "|shop" + std::to_string(shop->landings());
        else if (const auto* dish = dynamic_cast<const DishScene*>(&c))
            f += "|dish" + std::to_string(dish->steps()) + "." + std::to_string(dish->placements());
        else if (const auto* drag = dynamic_cast<const DragComponent*>(&c); drag && drag->AllowToDrag)
            f += "|d" + std::to_string(c.gameObject().slot().index);
        else if (const auto* b = dynamic_cast<const ui::Button*>(&c); b && b->IsInteractable() && c.gameObject().activeInHierarchy())
            f += "|b" + std::to_string(c.gameObject().slot().index);
    });
    return f;
}

}  // namespace ws
