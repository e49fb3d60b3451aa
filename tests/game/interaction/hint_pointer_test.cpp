// The hint hand: where it shows, how it bobs, that it follows a sliding target and hides parked.

#include "game/interaction/hint_pointer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"
#include "platform/render/sprite_renderer.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

// Measured in the plane; z is left out.
float Distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y); }

class HintPointerTest : public ::testing::Test {
protected:
    // Loads the hint prefab and a plate far out at (-12, -3), from where the second test slides it
    // in. One frame runs before the objects are looked up, so their components have started.
    void SetUp() override {
        ASSERT_EQ(tw.LoadSceneJson("Hint", R"({ "objects": [
            { "prefab": "kitchen/hint", "id": "hint" },
            { "name": "Plate", "position": [-12, -3] } ] })"),
                  "");
        tw.Frames(1);
        // Looked up by the object's name; the "hint" in the scene text is its id.
        hint = tw->Find("Indicator");
        plate = tw->Find("Plate");
        pointer = hint->GetComponent<HintPointer>();
        hand = pointer->hand->GetComponent<SpriteRenderer>();
    }
    test::TestWorld tw;
    GameObject* hint = nullptr;
    GameObject* plate = nullptr;
    HintPointer* pointer = nullptr;
    SpriteRenderer* hand = nullptr;
};

TEST_F(HintPointerTest, WaitsHiddenThenShowsTheFingertipOnThePointBobbingALittle) {
    EXPECT_FALSE(pointer->shown());
    EXPECT_FALSE(hand->enabled());
    HintPointer::PointAt(hint, Vec3{2, -1, 0});
    EXPECT_TRUE(hand->enabled());
    // Starting values that the first frame replaces: the loop keeps the smallest and the largest
    // distance between fingertip and point.
    float nearest = 1e9f, farthest = 0;
    for (int i = 0; i < 90; ++i) {  // more than a bob
        tw.Frames(1);
        const Vec3 tip = pointer->drawnFingertip();
        // The drawing's fingertip is where the hand says it is.
        const Vec3 drawn = pointer->hand->transform().TransformPoint({pointer->fingertip.x, pointer->fingertip.y, 0});
        // Compares the reported fingertip with one computed from the hand's transform, so the two
        // cannot drift apart while the hand bobs.
        EXPECT_LT(Distance(tip, drawn), 1e-3f);
        nearest = std::min(nearest, Distance(tip, {2, -1, 0}));
        farthest = std::max(farthest, Distance(tip, {2, -1, 0}));
    }
    EXPECT_LT(nearest, 0.01f) << "the fingertip comes back onto the point";
    EXPECT_GT(farthest, 0.05f) << "it bobs";
    EXPECT_LE(farthest, pointer->bobDistance + 1e-3f) << "a small offset around the point, never off-screen";
}

TEST_F(HintPointerTest, FollowsAnObjectStillSlidingInAndHidesWhenParked) {
    // Pointed at the object, not at a position, while the plate is still at its start; a copied
    // position would leave the hint at (-12, -3).
    HintPointer::PointAt(hint, *plate);
    tw->tweens().Move(*plate, {3.68f, -3.15f, 0}, 0.5f);
    // Longer than the 0.5 second slide, so the plate has arrived.
    tw.Step(0.6);
    EXPECT_LT(Distance(hint->transform().position(), plate->transform().position()), 1e-3f);
    HintPointer::Park(hint, HintPark::kAway);
    tw.Frames(1);
    EXPECT_EQ(hint->transform().position(), HintPark::kAway);
    EXPECT_FALSE(pointer->shown());
    EXPECT_FALSE(hand->enabled());
    // Parked, it no longer follows.
    tw->tweens().Move(*plate, {0, 0, 0}, 0.2f);
    // Outlasts the 0.2 second move, so a hint that still followed would now be at (0, 0).
    tw.Step(0.3);
    EXPECT_EQ(hint->transform().position(), HintPark::kAway);
}

}  // namespace
}  // namespace ws
