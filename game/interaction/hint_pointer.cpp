/*
 * Puts a hint object where something should be touched or dropped and bobs the hand drawn with it.
 * PointAt and Park both go through Place, which moves the object and records what to follow and
 * whether to show the hand. Each frame Update follows the target, then sets the hand so that its
 * fingertip lies on this object's origin plus the bob.
 */
#include "game/interaction/hint_pointer.h"

#include <cmath>
#include <numbers>

#include "platform/engine/game_object.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"
#include "platform/render/sprite_renderer.h"

namespace ws {

void HintPointer::Describe(TypeInfo<HintPointer>& t) {
    t.Field("hand", &HintPointer::hand).Needs<SpriteRenderer>("the hand's drawing");
    t.Field("fingertip", &HintPointer::fingertip);
    t.Field("bobDistance", &HintPointer::bobDistance);
    t.Field("bobSeconds", &HintPointer::bobSeconds);
}

// A target at (2, 1) with above (0, 0.5) puts the hint at (2, 1.5); the offset is kept so that
// Update can apply it as the target moves.
void HintPointer::PointAt(GameObject* hint, const GameObject& at, Vec2 above) {
    const Vec3 p = at.transform().position();
    Place(hint, {p.x + above.x, p.y + above.y, 0}, &at, above, true);
}

void HintPointer::PointAt(GameObject* hint, Vec3 at) { Place(hint, at, nullptr, {}, true); }

void HintPointer::Park(GameObject* hint, Vec3 at) { Place(hint, at, nullptr, {}, false); }

void HintPointer::Place(GameObject* hint, Vec3 at, const GameObject* follow, Vec2 above, bool shown) {
    if (!hint) return;
    hint->transform().SetPosition(at);
    auto* pointer = hint->GetComponent<HintPointer>();
    // A hint object without this component is still moved, but neither follows nor hides.
    if (!pointer) return;
    // Written on every placement, so pointing at a fixed place or parking also drops the earlier
    // target.
    pointer->following_ = ObjectRef(const_cast<GameObject*>(follow));
    pointer->followAbove_ = above;
    pointer->Show(shown);
}

void HintPointer::OnFirstFrame() {
    // Authored where it waits for its first target: shown only once something is pointed at.
    Show(false);
}

void HintPointer::Show(bool shown) {
    // The bob's clock restarts only on the change from hidden to shown; pointing elsewhere while
    // shown lets the movement run on without a jump.
    if (shown && !shown_) shownSince_ = world().time().time;
    shown_ = shown;
    if (!hand) return;
    if (auto* sprite = hand->GetComponent<SpriteRenderer>()) sprite->SetEnabled(shown);
}

Vec3 HintPointer::BobOffset() const {
    if (!shown_ || bobSeconds <= 0 || !hand) return {0, 0, 0};
    // Back along the finger (from the tip towards the hand's middle) and in again.
    const Vec3 scale = hand->transform().localScale();
    // A fingertip at (-0.3, 0.4) with scale 1 gives (0.3, -0.4), of length 0.5, and so the
    // direction (0.6, -0.8).
    Vec2 back{-fingertip.x * scale.x, -fingertip.y * scale.y};
    const float length = std::sqrt(back.x * back.x + back.y * back.y);
    // A fingertip in the hand's middle gives no direction, so the bob goes straight down; this
    // also avoids dividing by zero.
    if (length <= 0) back = {0, -1};
    else back = {back.x / length, back.y / length};
    const double phase = (world().time().time - shownSince_) / bobSeconds;
    // Runs smoothly from 0 to bobDistance and back in one period: with 0.2 it is 0 at the start,
    // 0.2 halfway and 0 at the end.
    const float reach = bobDistance * 0.5f * (1 - std::cos(static_cast<float>(2 * std::numbers::pi * phase)));
    return {back.x * reach, back.y * reach, 0};
}

void HintPointer::Update() {
    if (following_ && shown_) {
        const Vec3 p = following_->transform().position();
        transform().SetPosition({p.x + followAbove_.x, p.y + followAbove_.y, 0});
    }
    if (!hand) return;
    // The fingertip is given before scaling: (0.5, 1) at scale 2 puts the hand at (-1, -2), which
    // brings the tip to the origin.
    const Vec3 scale = hand->transform().localScale();
    const Vec3 bob = BobOffset();
    // The fingertip on this object's origin, plus the bob.
    hand->transform().SetLocalPosition({-fingertip.x * scale.x + bob.x, -fingertip.y * scale.y + bob.y, 0});
}

// Worked out from the current time and not read from the hand, so it does not depend on Update
// having run this frame.
Vec3 HintPointer::drawnFingertip() const { return transform().TransformPoint(BobOffset()); }

}  // namespace ws
