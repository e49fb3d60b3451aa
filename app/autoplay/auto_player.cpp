#include "app/autoplay/auto_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/interaction/drag_component.h"
#include "game/interaction/pouring_using_bowl.h"
#include "game/interaction/spoon_drag.h"
#include "game/interaction/targeted_drag.h"
#include "game/interaction/tool_drag.h"
#include "app/autoplay/auto_player_util.h"
#include "game/interaction/hint_pointer.h"
#include "game/scenes/dish_scene.h"
#include "game/scenes/shop_scene.h"
#include "platform/engine/camera.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input/input_state.h"
#include "platform/engine/physics2d/collider2d.h"
#include "platform/engine/world.h"
#include "platform/render/ui/button.h"
#include "platform/render/ui/ui_system.h"
#include "platform/services/ads/ad_overlay.h"
#include "platform/services/ads/ad_screen.h"

namespace ws {

using namespace autoplay;

AutoPlayer::AutoPlayer(World& world, Options options) : world_(world), options_(std::move(options)) {
    InputState::Install(world_);
    if (options_.choiceSeed) choices_.emplace(*options_.choiceSeed);
}

void AutoPlayer::Print(const std::string& line) const {
    if (options_.print) options_.print(line);
    else std::printf("%s\n", line.c_str());
}

AutoPlayer::State AutoPlayer::BeforeFrame() {
    if (state_ != State::Playing) return state_;
    // An ad drawn over everything is closed by its button; under anything else (a minimised
    // window, an ad nobody draws) the player waits: no look, no gesture, no step of it.
    if (InputState::Of(world_).screenCaptured()) {
        CloseFullScreenAd();
        return state_;
    }
    if (world_.appPaused()) return state_;
    if (stopAfterGesture_ && gesture_.frames.empty()) return state_ = State::Finished;
    const std::string scene = world_.scenes().activeSceneName();
    if (scene != lastScene_) {
        lastScene_ = scene;
        ++tally_.scenesEntered[scene];
        pressedAt_.clear();
        nextPickAt_ = 0;
        finishedHere_ = false;
        still_.clear();
        gesture_ = {};
        follow_ = {};
        hintLostSince_ = -1;
        cooldown_ = kAfterGesture;
    }
    if (follow_.active) {
        StepFollowing();
        return state_;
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

void AutoPlayer::PlayGestureFrame() {
    InputSource& input = InputState::Install(world_).source();
    for (const RawInput& e : gesture_.frames.front()) input.Push(e);
    gesture_.frames.pop_front();
    if (gesture_.frames.empty()) cooldown_ = kAfterGesture;
}

void AutoPlayer::Look() {
    if (!gesture_.frames.empty()) {
        PlayGestureFrame();
        return;
    }
    if (cooldown_ > 0) {
        --cooldown_;
        return;
    }
    if (PressNextButton()) return;
    if (options_.followHints ? FollowHint() : (DragOffered() || TapHint())) return;
    if (state_ != State::Playing) return;
    const KitchenController* kitchen = RunningKitchen(world_);
    waitingFor_ = "something to press or drag (nothing offered";
    if (kitchen) waitingFor_ += "; hint pointer at " + Format(kitchen->Indicator->transform().position());
    waitingFor_ += ")";
}

// The consent form's answer first, then final, next and play buttons; on the selection screen an
// open dish or a lock (PickOnSelection).
bool AutoPlayer::PressNextButton() {
    ui::UiSystem* uiSystem = ui::UiSystem::Find(world_);
    if (!uiSystem) return false;
    const bool inDish = dynamic_cast<const DishScene*>(RunningKitchen(world_)) != nullptr;
    ui::Button* next = nullptr;
    ui::Button* home = nullptr;
    std::vector<ui::Button*> answers;
    std::map<int, ui::Button*> openDishes;  // by dish number: a dish card and its play badge are one
    std::vector<ui::Button*> locks;
    world_.ForEachComponentOf<ui::Button>([&](ui::Button& b) {
        ui::Button* button = &b;
        if (!button->IsInteractable() || !button->gameObject().activeInHierarchy()) return;
        // A form that is answered may come back; its buttons are never done with.
        if (HasCall(*button, "Accept") || HasCall(*button, "Decline")) {
            answers.push_back(button);
            return;
        }
        // A press may have gone nowhere (an ad came up under the finger): pressed again later.
        constexpr double kPressAgain = 5, kLockAgain = 10;
        const bool isLock = HasCall(*button, "OnPressed");
        if (auto at = pressedAt_.find(button->gameObject().slot().index);
            at != pressedAt_.end() && world_.time().time - at->second < (isLock ? kLockAgain : kPressAgain))
            return;
        int number = 0;
        if (HasCall(*button, "ForSelectionScene", &number)) {
            bool locked = false;
            for (Transform* child : button->gameObject().transform().children()) {
                auto* l = child->gameObject().GetComponent<ui::Button>();
                if (l && l->IsInteractable() && child->gameObject().activeInHierarchy() && HasCall(*l, "OnPressed")) locked = true;
            }
            if (!locked && (choices_ || !dishesDone_.count(number))) openDishes.emplace(number, button);
            return;
        }
        if (isLock) {
            locks.push_back(button);
            return;
        }
        if (button->gameObject().name().find("Home") != std::string::npos) {
            if (!home) home = button;
            return;
        }
        if (!next && (HasCall(*button, "loadedscene") || HasCall(*button, "NextBtnCAlling") || HasCall(*button, "NextBtncAlling") ||
                      HasCall(*button, "SelectAscene") || HasCall(*button, "NextTaskCalling")))
            next = button;
    });
    ui::Button* chosen = nullptr;
    if (!answers.empty()) {
        chosen = answers.front();
        if (choices_) chosen = answers[static_cast<size_t>(choices_->Range(0, static_cast<int>(answers.size())))];
        else
            for (ui::Button* b : answers)
                if (HasCall(*b, "Accept")) chosen = b;
    } else if (next) {
        // After a dish, now and then back to the menu rather than on to the next one.
        constexpr float kHomeShare = 0.25f;
        chosen = choices_ && home && !inDish && choices_->Value() < kHomeShare ? home : next;
    } else {
        chosen = PickOnSelection(openDishes, locks);
    }
    if (!chosen) return false;
    Rect r;
    if (!uiSystem->ScreenRectOf(chosen->gameObject(), r)) return false;
    const bool answer = std::find(answers.begin(), answers.end(), chosen) != answers.end();
    if (!answer) pressedAt_[chosen->gameObject().slot().index] = world_.time().time;
    if (answer) ++tally_.consentAnswers;
    if (chosen == home) ++tally_.homeTrips;
    if (std::find(locks.begin(), locks.end(), chosen) != locks.end()) ++tally_.lockPresses;
    // One pick on the selection screen at a time: a dish leads away, a lock's video takes a while.
    constexpr double kPickWait = 5;
    if (chosen != next && chosen != home) nextPickAt_ = world_.time().time + kPickWait;
    Tap({r.x + r.width / 2, r.y + r.height / 2}, "the button \"" + chosen->gameObject().name() + "\" to react");
    if (chosen == next && inDish && !finishedHere_) {
        finishedHere_ = true;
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

// The first open dish not played yet, or a lock through its rewarded video once every open dish
// is done; with choices, any open dish or lock.
ui::Button* AutoPlayer::PickOnSelection(const std::map<int, ui::Button*>& openDishes, const std::vector<ui::Button*>& locks) {
    if (world_.time().time < nextPickAt_) return nullptr;
    std::vector<ui::Button*> offered;
    for (const auto& [number, button] : openDishes) offered.push_back(button);
    offered.insert(offered.end(), locks.begin(), locks.end());
    if (offered.empty()) return nullptr;
    if (!choices_) return offered.front();
    return offered[static_cast<size_t>(choices_->Range(0, static_cast<int>(offered.size())))];
}

// A full-screen ad is up: the player reads it and presses the close button it draws, as a person
// does: an interstitial after a moment's look, a rewarded video once its reward is earned. An ad
// that a press does not close is pressed again now and then, and reported once it has stayed up
// for as long as the player waits for any progress.
void AutoPlayer::CloseFullScreenAd() {
    // What the finger was doing ends under the ad, which cancels it for the game.
    follow_ = {};
    auto* screen = world_.Service<AdScreen>();
    const std::shared_ptr<ShownAd> ad = screen ? screen->current() : nullptr;
    auto* overlay = screen ? dynamic_cast<AdOverlay*>(screen->presenter()) : nullptr;
    if (!ad || !overlay) {
        gesture_ = {};
        return;
    }
    const double now = world_.time().unscaledTime;
    if (adSeen_.lock() != ad) {
        adSeen_ = ad;
        adSeenAt_ = now;
        lastCloseTap_ = firstCloseTap_ = -1;
        gesture_ = {};
    }
    if (!gesture_.frames.empty()) {
        PlayGestureFrame();
        return;
    }
    constexpr double kLookAtAd = 1.5, kTapAgain = 2;
    const bool waits = ad->info().rewarded ? !ad->countdownOver() : now - adSeenAt_ < kLookAtAd;
    if (waits || (lastCloseTap_ >= 0 && now - lastCloseTap_ < kTapAgain)) return;
    if (firstCloseTap_ >= 0 && now - firstCloseTap_ > options_.stuckSeconds) {
        state_ = State::Stuck;
        stuckReason_ = "autoplay: stuck in " + world_.scenes().activeSceneName() +
                       " under a full-screen ad that its close button does not close";
        Print(stuckReason_);
        return;
    }
    const Rect close = AdOverlay::CloseButtonRect(overlay->LayoutSize());
    Tap(overlay->ScreenPointOf({close.x + close.width / 2, close.y + close.height / 2}),
        "the close button of the full-screen ad");
    if (firstCloseTap_ < 0) firstCloseTap_ = now;
    lastCloseTap_ = now;
    ++tally_.closeTaps;
}

AutoPlayer::Move AutoPlayer::NextMove() {
    Move move;
    DragComponent* chosen = nullptr;
    world_.ForEachComponentOf<DragComponent>([&](DragComponent& d) {
        if (chosen) return;
        DragComponent* drag = &d;
        if (!drag->AllowToDrag || !drag->IsActiveAndEnabled()) return;
        GameObject& object = drag->gameObject();
        const auto* collider = object.GetComponent<Collider2D>();
        if (!collider || !collider->enabled() || !Settled(object) || !OnScreen(CenterOf(object))) return;
        GameObject* to = TargetOf(*drag);
        if (!to || !to->activeInHierarchy()) return;
        chosen = drag;
        move.target = to;
    });
    if (chosen) {
        move.kind = Move::Kind::Drag;
        move.object = &chosen->gameObject();
        move.tool = IsTool(*chosen);
        move.lifts = dynamic_cast<const ToolDrag*>(chosen) != nullptr;
        if (move.tool) move.swing = WorkSwing(*move.object, move.target);
        move.from = CenterOf(*move.object);
        const Vec3 contact = CenterOf(ContactOf(*move.object, move.tool));
        const Vec3 aim = CenterOf(*move.target);
        move.to = {move.from.x + aim.x - contact.x, move.from.y + aim.y - contact.y, 0};
        move.what = "\"" + move.object->name() + "\" to reach \"" + move.target->name() + "\"";
        return move;
    }
    // A switch or button the hint pointer rests on.
    const KitchenController* kitchen = RunningKitchen(world_);
    if (!kitchen) return move;
    const Vec3 at = kitchen->Indicator->transform().position();
    if (!OnScreen(at)) return move;
    bool onSwitch = false;
    world_.ForEachComponentOf<Collider2D>([&](Collider2D& collider) {
        if (onSwitch || !collider.IsActiveAndEnabled()) return;
        if (collider.bounds().Contains({at.x, at.y})) onSwitch = true;
    });
    if (!onSwitch) return move;
    move.kind = Move::Kind::Tap;
    move.from = move.to = at;
    move.what = "the switch under the hint pointer at " + Format(at) + " to react";
    return move;
}

bool AutoPlayer::DragOffered() {
    const Move move = NextMove();
    if (move.kind != Move::Kind::Drag) return false;
    Drag(move.from, move.to, move.what, move.swing, move.lifts);
    return true;
}

// A switch or button the hint pointer rests on: tapped now and then until something happens.
bool AutoPlayer::TapHint() {
    if (world_.time().time - lastHintTap_ < kHintTapEvery) return false;
    const Move move = NextMove();
    if (move.kind != Move::Kind::Tap) return false;
    lastHintTap_ = world_.time().time;
    Tap(ToScreen(move.from), move.what);
    return true;
}

void AutoPlayer::Settle() {
    std::map<uint32_t, std::pair<Vec3, int>> now;
    world_.ForEachComponentOf<DragComponent>([&](DragComponent& drag) {
        if (!drag.AllowToDrag) return;
        const uint32_t key = drag.gameObject().slot().index;
        const Vec3 p = drag.gameObject().transform().position();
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

void AutoPlayer::Drag(Vec3 fromWorld, Vec3 toWorld, const std::string& what, float swing, bool lifts) {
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
    if (swing > 0) {
        // Back and forth over the layer. A roller is lifted now and then so the roll sees new
        // touches; a stirring spoon stays down, as letting it go sends it back where it started.
        for (int i = 0; i < kWorkFrames; ++i) {
            const float x = swing * std::sin(static_cast<float>(i) * 0.35f);
            const Vec3 p{toWorld.x + x, toWorld.y + 0.2f * std::sin(static_cast<float>(i) * 0.7f), 0};
            if (lifts && i % 30 == 29) {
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
    world_.ForEachComponentOf<ShopScene>([&](const ShopScene& shop) { f += "|shop" + std::to_string(shop.landings()); });
    world_.ForEachComponentOf<DishScene>([&](const DishScene& dish) {
        f += "|dish" + std::to_string(dish.steps()) + "." + std::to_string(dish.placements());
    });
    world_.ForEachComponentOf<DragComponent>([&](const DragComponent& drag) {
        if (drag.AllowToDrag) f += "|d" + std::to_string(drag.gameObject().slot().index);
    });
    world_.ForEachComponentOf<ui::Button>([&](const ui::Button& b) {
        if (b.IsInteractable() && b.gameObject().activeInHierarchy()) f += "|b" + std::to_string(b.gameObject().slot().index);
    });
    return f;
}

}  // namespace ws
