/*
 * Supplies the shared moves, hint, sound and tap tests from which scene controllers build their
 * steps. Each frame the pointer position is stored first and the controller's own every-frame work
 * runs after it, so tap tests made there see the current position. Movements are started on the
 * world's tweens and handed back, letting a step either await them or carry on at once. Sound
 * calls look up the shared sound manager each time and do nothing when there is none, so a scene
 * still plays through in silence.
 */
#include "game/scenes/kitchen_controller.h"

#include "game/audio/sound_manager.h"
#include "game/interaction/pouring_using_bowl.h"
#include "game/interaction/step_actions.h"
#include "game/interaction/vegie_pos.h"
#include "game/state/scene_catalogue.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input/input_state.h"
#include "platform/engine/physics2d/collider2d.h"
#include "platform/engine/world.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/sprite_tweens.h"

namespace ws {

namespace {
constexpr float kUprightSeconds = 0.5f;
constexpr float kAwaySeconds = 1;
}  // namespace

// The order matters: RunEveryFrame may call PressBeganIn, which compares location_ with this
// frame's press.
void KitchenController::Update() {
    const InputState& input = InputState::Of(world());
    location_ = input.primaryWorldPoint();
    location_.z = 0;
    RunEveryFrame();
}

Tweens& KitchenController::tweens() const { return world().tweens(); }

void KitchenController::PointHintAt(const GameObject& at) { HintPointer::PointAt(Indicator.get(), at); }

void KitchenController::ParkHint(Vec3 at) { HintPointer::Park(Indicator.get(), at); }

// Without a sound manager the sparkle is skipped, but the hint still moves.
void KitchenController::CallingPs(GameObject& temp) {
    if (SoundManager* sound = SoundManager::instance.get()) sound->HighlightAt(temp.transform().position());
    // The sparkle is gone in a second; the hand stays until the player acts.
    PointHintAt(temp);
}

void KitchenController::Grant(GameObject& object, bool allowed) { GrantDrag(object, allowed); }

void KitchenController::Initialise(GameObject& container) {
    if (auto* pour = container.GetComponent<PouringUsingBowl>()) pour->initialised();
}

Routine KitchenController::BringStove(GameObject& stove, GameObject& stoveSwitch) {
    co_await tweens().Move(stove, kStoveSpot, 0.5f);
    // Enabled only after the awaited slide, so this step doesn't open the switch to taps while the
    // stove is moving.
    SetColliderEnabled(stoveSwitch, true);
    PointHintAt(stoveSwitch);
}

Tween KitchenController::OfferPlate(GameObject& plate, Vec3 to, float seconds) {
    Tween slide = tweens().Move(plate, to, seconds);
    Grant(plate);
    PointHintAt(plate);
    return slide;
}

// Both tweens run side by side. The turn takes 0.5 s and the move 1 s, so a caller awaiting the
// returned move also outlasts the turn.
Tween KitchenController::SendAway(GameObject& plate, Vec3 to) {
    tweens().Rotate(plate, {0, 0, 0}, kUprightSeconds);
    return tweens().Move(plate, to, kAwaySeconds);
}

// All moves start together and last 0.4 s, so the last one stands for the whole group. With no
// usable item the returned Tween is a default one, tied to no move.
Tween KitchenController::LayOut(std::span<const ObjectRef> items, GameObject& into, bool upright) {
    Tween last;
    for (const ObjectRef& item : items) {
        if (!item) continue;
        // Must come before LocalMove, because the slot position is read relative to the new
        // parent. An item without a slot is sent to the local position it has after this call.
        item->transform().SetParent(&into.transform());
        const auto* slot = item->GetComponent<vegiePos>();
        last = tweens().LocalMove(*item, slot ? slot->Pos : item->transform().localPosition(), kLayOutSeconds);
        if (upright) tweens().Rotate(*item, {0, 0, 0}, kLayOutSeconds);
    }
    return last;
}

void KitchenController::SetSortingOrder(std::span<const ObjectRef> items, int order) {
    for (const ObjectRef& item : items)
        if (item)
            if (auto* sprite = item->GetComponent<SpriteRenderer>()) sprite->SetSortingOrder(order);
}

// The ws:: prefix is needed: inside the class the plain name finds this member, which takes a
// reference, and hides the free function that takes a pointer.
void KitchenController::SetColliderEnabled(GameObject& object, bool enabled) { ws::SetColliderEnabled(&object, enabled); }

void KitchenController::SetActive(GameObject& object, bool active) { object.SetActive(active); }

Tween KitchenController::FadeIn(SpriteRenderer& layer, float seconds) { return FadeColor(layer, Color::White(), seconds); }

// The target is white with zero alpha, so a tinted layer also drifts towards white as it vanishes.
Tween KitchenController::FadeOut(SpriteRenderer& layer, float seconds) {
    return FadeColor(layer, {1, 1, 1, 0}, seconds);
}

Tween KitchenController::FadeTo(SpriteRenderer& layer, Color to, float seconds) { return FadeColor(layer, to, seconds); }

bool KitchenController::PressBeganIn(const Rect& bounds) const {
    const InputState& input = InputState::Of(world());
    return input.primaryWentDown() && !input.primaryOverUi() && bounds.Contains({location_.x, location_.y});
}

bool KitchenController::PressBeganOn(const SpriteRenderer& sprite) const { return PressBeganIn(sprite.bounds()); }

// Tests the collider's bounding rectangle, not its outline: a press in the empty corner around a
// round collider counts.
bool KitchenController::PressBeganOn(const Collider2D& collider) const { return PressBeganIn(collider.bounds()); }

// An index outside the list is ignored. With two loops, 0 and 1 play while -1 and 2 do nothing;
// the test for negatives must precede the cast to size_t.
void KitchenController::PlayLoop(int clip) {
    SoundManager* sound = SoundManager::instance.get();
    if (sound && clip >= 0 && clip < static_cast<int>(sound->LoopSound.size()))
        sound->PlayLoop(sound->LoopSound[static_cast<size_t>(clip)]);
}

void KitchenController::StopLoop() {
    if (SoundManager* sound = SoundManager::instance.get()) sound->StopLoop();
}

void KitchenController::PlaySingle(int clip) {
    SoundManager* sound = SoundManager::instance.get();
    if (sound && clip >= 0 && clip < static_cast<int>(sound->SingleSound.size()))
        sound->PlayEffect(sound->SingleSound[static_cast<size_t>(clip)]);
}

void KitchenController::PlayCue(const char* cue) {
    if (SoundManager* sound = SoundManager::instance.get()) sound->PlayCue(cue);
}

void KitchenController::PlayHitEffect() {
    if (SoundManager* sound = SoundManager::instance.get()) sound->PlayEffect(sound->hitPSEffect);
}

void KitchenController::PlayTaskCue(const GameObject& where) { ws::PlayTaskCue(where.transform().position()); }

void KitchenController::Unlock(std::string_view key) { ws::Unlock(world(), key); }

}  // namespace ws
