#pragma once
// The hint hand: it shows a first-time player where to act. Its object's position is the point
// it shows — what controllers and drags set, what the scene's steps read — and its `hand` child
// draws the hand with the fingertip on that point, bobbing a little along the finger, in the
// hint object's own space. Parked, the hand is hidden: there is nothing to do there.
//
// A hand put on an object follows it while it moves (a plate still sliding in), until it is
// pointed elsewhere or parked.
//
//   HintPointer::PointAt(Indicator.get(), *pot);
//   HintPointer::Park(Indicator.get(), HintPark::kAway);

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/math.h"

namespace ws {

template <class T>
struct TypeInfo;

// Where the steps put the hand when there is nothing to show.
struct HintPark {
    static constexpr Vec3 kOut{8, 8, 0};    // a controller waiting on the player's last act
    static constexpr Vec3 kAway{9, 9, 0};   // an object has reached its target
    static constexpr Vec3 kPour{6, 5, 0};   // a container has touched what it pours into
    static constexpr Vec3 kTap{5, 5, 0};    // a tap target has been tapped
    static constexpr Vec3 kMince{6, 6, 0};  // the dough board leaves for the mincer
    static constexpr Vec3 kMash{10, 10, 0}; // a masher is at work
};

class HintPointer : public Component {
public:
    // --- scene data ---
    ObjectRef hand;             // the drawing, a child of this object
    Vec2 fingertip;             // the fingertip in the hand's local units, from its origin
    float bobDistance = 0.15f;  // how far the hand moves back along the finger, in world units
    float bobSeconds = 0.9f;    // one bob, there and back

    static void Describe(TypeInfo<HintPointer>& t);

    // The hint object may lack the component (objects built in code): then only its position moves.
    static void PointAt(GameObject* hint, const GameObject& at, Vec2 above = {});
    static void PointAt(GameObject* hint, Vec3 at);
    static void Park(GameObject* hint, Vec3 at);

    // Shown: pointing, not parked. The drawn fingertip in world units, where a player would press.
    bool shown() const { return shown_; }
    Vec3 drawnFingertip() const;

    void OnFirstFrame() override;
    void Update() override;

private:
    static void Place(GameObject* hint, Vec3 at, const GameObject* follow, Vec2 above, bool shown);
    void Show(bool shown);
    Vec3 BobOffset() const;  // in this object's space

    ObjectRef following_;
    Vec2 followAbove_;
    bool shown_ = false;
    double shownSince_ = 0;
};

}  // namespace ws
