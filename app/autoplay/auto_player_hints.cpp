// The automated player as a first-time player: it acts only where the game shows it to.

#include <cmath>

#include "app/autoplay/auto_player.h"
#include "app/autoplay/auto_player_util.h"
#include "game/audio/sound_manager.h"
#include "game/interaction/hint_pointer.h"
#include "game/scenes/shop_scene.h"
#include "platform/engine/input/event_system.h"
#include "platform/engine/input/input_state.h"
#include "platform/render/particles.h"
#include "platform/render/sprite_renderer.h"

namespace ws {

using namespace autoplay;

namespace {

constexpr double kHintLostSeconds = 1.0;  // a move due, and no hint for this long: the player is lost
constexpr int kHintStillLooks = 5;  // a first-time player reads the hand for half a second before pressing
constexpr int kFollowFrames = 12 * 60;    // a press is given up after this long
constexpr int kSearchAfter = 12;          // frames on the hand's point before the finger feels around
constexpr float kSearchRadius = 1.2f;

float Distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The scene's hint hand, while it shows something.
const HintPointer* ShownHand(World& world) {
    const HintPointer* shown = nullptr;
    world.ForEachComponentOf<HintPointer>([&](const HintPointer& hand) {
        if (!shown && hand.shown() && hand.IsActiveAndEnabled()) shown = &hand;
    });
    return shown;
}

// The offered object whose collider lies under a world point, topmost first by creation order.
DragComponent* DraggableAt(World& world, Vec3 at) {
    DragComponent* found = nullptr;
    world.ForEachComponentOf<DragComponent>([&](DragComponent& drag) {
        if (!drag.AllowToDrag || !drag.IsActiveAndEnabled()) return;
        const auto* collider = drag.gameObject().GetComponent<Collider2D>();
        if (collider && collider->IsActiveAndEnabled() && collider->ContainsPoint({at.x, at.y})) found = &drag;
    });
    return found;
}

}  // namespace

bool AutoPlayer::Covered(Vec3 worldPoint) const {
    EventSystem* events = EventSystem::Find(world_);
    return events && events->ElementAt(ToScreen(worldPoint)) != nullptr;
}

std::optional<Vec3> AutoPlayer::VisibleHint() const {
    if (const HintPointer* hand = ShownHand(world_)) {
        const Vec3 tip = hand->drawnFingertip();
        if (OnScreen(tip) && !Covered(tip)) return tip;
    }
    // The selection sparkle shows an object too, while it glitters.
    if (SoundManager* sound = SoundManager::instance.get(); sound && !sound->TaskParticles.empty()) {
        const ParticleSystem* sparkle = sound->TaskParticles.back().get();
        if (sparkle && sparkle->isPlaying() && sparkle->gameObject().activeInHierarchy()) {
            const Vec3 at = sparkle->transform().position();
            if (OnScreen(at) && !Covered(at)) return at;
        }
    }
    return std::nullopt;
}

bool AutoPlayer::FollowHint() {
    const double now = world_.time().time;
    // A full-screen ad is up: the game waits under it, and so does the player.
    if (world_.appPaused()) {
        hintLostSince_ = -1;
        return true;
    }
    const Move expected = NextMove();
    if (expected.kind == Move::Kind::None) {
        hintLostSince_ = -1;
        return false;
    }
    // In the shop the list is the hint.
    if (world_.scenes().activeSceneName() == "2_ShopScene") return PickFromShoppingList(expected);

    const std::optional<Vec3> hint = VisibleHint();
    if (!hint) {
        if (hintLostSince_ < 0) hintLostSince_ = now;
        if (now - hintLostSince_ > kHintLostSeconds) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.1f", now);
            state_ = State::Stuck;
            stuckReason_ = "autoplay: no visible hint in " + world_.scenes().activeSceneName() + " at " + seconds +
                           "s (waiting for " + expected.what + ")";
            Print(stuckReason_);
        }
        return false;
    }
    hintLostSince_ = -1;
    // A person waits for the hand to come to rest (it bobs, but stays on its point) before pressing.
    const HintPointer* hand = ShownHand(world_);
    const Vec3 rest = hand ? hand->transform().position() : *hint;
    hintStill_ = Distance(rest, lastHint_) < 0.05f ? hintStill_ + 1 : 0;
    lastHint_ = rest;
    if (hintStill_ < kHintStillLooks) return true;

    if (DragComponent* drag = DraggableAt(world_, *hint)) {
        StartFollowing(drag->gameObject(), *hint, IsTool(*drag),
                       "\"" + drag->gameObject().name() + "\" where the hint hand shows");
        return true;
    }
    if (now - lastHintTap_ < kHintTapEvery) return true;
    lastHintTap_ = now;
    Tap(ToScreen(*hint), "the spot the hint hand shows at " + Format(*hint) + " to react");
    return true;
}

// The list's cells that are shown and not ticked say what to fetch; an item is found by its picture.
bool AutoPlayer::PickFromShoppingList(const Move& expected) {
    const ShopScene* shop = ShopScene::instance.get();
    if (!shop) return false;
    for (const ObjectRef& cell : shop->GridITem) {
        if (!cell || !cell->activeInHierarchy()) continue;
        const Transform* tick = cell->transform().GetChild(0);
        if (tick && tick->gameObject().activeInHierarchy()) continue;
        const auto* picture = cell->GetComponent<SpriteRenderer>();
        if (!picture) continue;
        GameObject* item = nullptr;
        world_.ForEachComponentOf<DragComponent>([&](DragComponent& drag) {
            if (item || !drag.AllowToDrag || !drag.IsActiveAndEnabled()) return;
            const auto* look = drag.gameObject().GetComponent<SpriteRenderer>();
            if (look && look->image == picture->image && Settled(drag.gameObject()) &&
                OnScreen(CenterOf(drag.gameObject())) && !Covered(CenterOf(drag.gameObject())))
                item = &drag.gameObject();
        });
        if (!item) continue;
        StartFollowing(*item, CenterOf(*item), false, "\"" + item->name() + "\" off the shopping list");
        return true;
    }
    waitingFor_ = "an item the shopping list shows (the all-knowing player would drag " + expected.what + ")";
    return false;
}

void AutoPlayer::StartFollowing(GameObject& object, Vec3 finger, bool tool, const std::string& what) {
    InputSource& input = InputState::Install(world_).source();
    input.Push(RawInput::Mouse(RawInput::Kind::Move, ToScreen(finger)));
    input.Push(RawInput::Mouse(RawInput::Kind::Down, ToScreen(finger)));
    follow_ = {};
    follow_.active = true;
    follow_.object = object.slot();
    follow_.finger = finger;
    follow_.aim = finger;
    follow_.tool = tool;
    follow_.what = what;
    waitingFor_ = "dragging " + what;
}

// One frame of a held press: the finger goes to where the hand shows (the drag components put it
// on the target), feels around there if nothing happens, and lets go once the object is taken.
// A hand that blinks away meanwhile (a pour parks it at any touch) leaves the finger going where
// it last showed, as a person remembers it.
void AutoPlayer::StepFollowing() {
    InputSource& input = InputState::Install(world_).source();
    GameObject* object = world_.ResolveObject(follow_.object);
    const auto* drag = object ? object->GetComponent<DragComponent>() : nullptr;
    const HintPointer* hand = ShownHand(world_);
    ++follow_.frames;
    bool done = !drag || !object->activeInHierarchy() || !drag->AllowToDrag || follow_.frames > kFollowFrames;
    if (!done && hand) {
        const Vec3 shows = hand->transform().position();
        if (Distance(shows, follow_.aim) > 0.05f) follow_.atAim = 0;
        follow_.aim = shows;
    }
    if (done) {
        input.Push(RawInput::Mouse(RawInput::Kind::Up, ToScreen(follow_.finger)));
        follow_.active = false;
        cooldown_ = kAfterGesture;
        return;
    }
    const float dist = Distance(follow_.finger, follow_.aim);
    Vec3 next = follow_.aim;
    if (dist > kStepWorld) {
        next = {follow_.finger.x + (follow_.aim.x - follow_.finger.x) / dist * kStepWorld,
                follow_.finger.y + (follow_.aim.y - follow_.finger.y) / dist * kStepWorld, 0};
    } else {
        const int k = follow_.atAim++;
        if (follow_.tool) {
            // Work it back and forth over the target, as a stir or a roll wants.
            const float reach = WorkSwing(*object, TargetOf(*drag));
            next = {follow_.aim.x + reach * std::sin(static_cast<float>(k) * 0.35f),
                    follow_.aim.y + 0.2f * std::sin(static_cast<float>(k) * 0.7f), 0};
        } else if (k > kSearchAfter) {
            // Nothing yet: feel around the spot, nearer and farther, all the way round.
            const float t = static_cast<float>(k - kSearchAfter);
            const float r = kSearchRadius * std::abs(std::sin(t * 0.05f));
            next = {follow_.aim.x + r * std::cos(t * 0.4f), follow_.aim.y + r * std::sin(t * 0.4f), 0};
        }
    }
    follow_.finger = next;
    input.Push(RawInput::Mouse(RawInput::Kind::Move, ToScreen(next)));
}

}  // namespace ws
