#pragma once
// The words every kitchen scene controller (a dish, the vegetable stage) writes its steps in, so
// that a step reads like the recipe's sentence:
//
//   Routine Chowin::StirDough() {                       // step 3
//       Show(*Spoon2);
//       PlayLoop(0);
//       co_await FadeIn(*NoodleBreadlayer, 3);          // "Then:"
//       StopLoop();
//       co_await tweens().Move(*Mac, {3.77f, -2.19f, 0}, 0.5f);
//       Grant(*Bowl);
//       CallingPs(*Bowl);
//   }
//
// A "then" chain is a timed sequence awaiting its tweens: it reads top to bottom and ends with
// the controller, so no step checks that it is still there.

#include <span>
#include <string_view>

#include "game/interaction/hint_pointer.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/math.h"
#include "platform/engine/routine.h"
#include "platform/engine/tween.h"

namespace ws {

class Collider2D;
class SpriteRenderer;

class KitchenController : public Component {
public:
    // Where plates and bowls slide in to over the pan, and where they are sent out of the view.
    static constexpr Vec3 kPlateSpot{3.68f, -3.15f, 0};
    static constexpr Vec3 kPlateAway{14.16f, 0, 0};
    // Where the stove slides in to, in front of the work area.
    static constexpr Vec3 kStoveSpot{-2.06f, -3, 0};
    static constexpr float kLayOutSeconds = 0.4f;

    ObjectRef Indicator;  // the hint pointer, under the name each scene's data gives it

    void Update() override;

protected:
    Tweens& tweens() const;

    // --- the hint pointer ---
    void PointHintAt(const GameObject& at);
    void ParkHint(Vec3 at = HintPark::kOut);
    // Highlights `temp` with the selection sparkle and puts the hint on it.
    void CallingPs(GameObject& temp);

    // --- the stove ---
    // Slides the stove in and, once it stands, hands the player its switch with the hint on it.
    Routine BringStove(GameObject& stove, GameObject& stoveSwitch);

    // --- drags and containers ---
    // The object's drag component may be dragged (or not).
    static void Grant(GameObject& object, bool allowed = true);
    // A container slides to its start, sparkles and is offered (its pouring component's initialised).
    static void Initialise(GameObject& container);
    // Slides a plate over the pan and offers it at once: it may be dragged while still sliding.
    Tween OfferPlate(GameObject& plate, Vec3 to = kPlateSpot, float seconds = 0.5f);
    // Turns a plate upright and sends it out of the view; the move is returned, for its "then".
    Tween SendAway(GameObject& plate, Vec3 to = kPlateAway);
    // Puts each item into `into` (keeping where it is) and moves it to the local position its
    // vegiePos slot recorded; `upright` also turns it to 0 degrees. The last move is returned.
    Tween LayOut(std::span<const ObjectRef> items, GameObject& into, bool upright = false);
    static void SetSortingOrder(std::span<const ObjectRef> items, int order);
    static void SetColliderEnabled(GameObject& object, bool enabled);

    // --- looks ---
    static void Show(GameObject& object) { SetActive(object, true); }
    static void Hide(GameObject& object) { SetActive(object, false); }
    static Tween FadeIn(SpriteRenderer& layer, float seconds);
    static Tween FadeOut(SpriteRenderer& layer, float seconds);
    static Tween FadeTo(SpriteRenderer& layer, Color to, float seconds);

    // --- taps ---
    // The pointer this frame, in world units with z = 0 (updated before the every-frame steps).
    Vec3 location() const { return location_; }
    // A press began this frame inside `bounds` (not on the interface over it).
    bool PressBeganIn(const Rect& bounds) const;
    bool PressBeganOn(const SpriteRenderer& sprite) const;
    bool PressBeganOn(const Collider2D& collider) const;

    // --- sounds ---
    static void PlayLoop(int clip);    // the sound manager's LoopSound entry
    static void StopLoop();
    static void PlaySingle(int clip);  // the sound manager's SingleSound entry, one-shot
    static void PlayCue(const char* cue);  // one of the sound manager's named cues ("machineButton")
    static void PlayHitEffect();       // the sound manager's hitPSEffect: on to the next part
    static void PlayTaskCue(const GameObject& where);

    // --- the end of the dish ---
    void Unlock(std::string_view key);

    // The every-frame work of the controller, after `location` is updated.
    virtual void RunEveryFrame() {}

private:
    static void SetActive(GameObject& object, bool active);
    Vec3 location_;
};

}  // namespace ws
