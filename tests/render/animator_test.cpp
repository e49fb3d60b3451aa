// Animators: looped and once clips, restarting, freezing when disabled, sprite frames, key tracks
// on children and UI graphics, events, and what a bad clip file says.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/render/animation_clip.h"
#include "platform/render/animator.h"
#include "platform/render/recording_renderer.h"
#include "platform/render/render_types.h"
#include "platform/render/ui/image.h"
#include "tests/render/render_fixture.h"

namespace ws {
namespace {

// Plays clips written as JSON into a temporary asset folder and checks what they do to transforms,
// sprites, UI graphics and method calls. A test writes a clip with Clip, attaches it by name with
// Animate and then moves simulated time on, so the file has to be there before its name is played.
// EventTarget receives the calls that clip events make by method name, and it is registered as a
// type so that they can find it. The last test hands broken clips to the parser and looks for the
// place and reason in each message.
class EventTarget : public Component {
public:
    std::vector<int> picks;
    void Pick(int i) { picks.push_back(i); }
    // The string is what a clip's "method" has to match. The event's "int" arrives as Pick's
    // argument.
    static void Describe(TypeInfo<EventTarget>& t) { t.Method("Pick", &EventTarget::Pick); }
};

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderTypes();
        // The registry is global while SetUp runs before each test, so the type is registered only
        // if it is not there yet.
        if (!TypeRegistry::Global().Find("EventTarget")) TypeRegistry::Global().Register<EventTarget>("EventTarget");
    }
    // The file name without its extension is the name that Animate and Play use. The stream closes
    // within its statement, so the clip can be loaded as soon as this returns.
    void Clip(const std::string& name, const std::string& json) {
        const auto file = fx.assets.path() / "animations" / (name + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << json;
    }
    // The object is off while the component is added and its list filled, so the animator is first
    // enabled with a clip to play. Enabling is what starts it; set on an active object, the list
    // would come too late for that start.
    Animator& Animate(GameObject& o, const std::string& clip) {
        o.SetActive(false);
        auto& a = o.AddComponent<Animator>();
        a.clips = {clip};
        o.SetActive(true);
        return a;
    }
    test::RenderFixture fx;
};

TEST_F(AnimatorTest, ALoopedClipWrapsAndAClipPlayedOnceHoldsItsLastPose) {
    for (bool loop : {true, false}) {
        const std::string name = loop ? "grow-loop" : "grow-once";
        Clip(name, std::string(R"({ "loop": )") + (loop ? "true" : "false") + R"(,
            "tracks": [ { "property": "scale", "keys": [ { "time": 0, "value": 1 }, { "time": 1, "value": [2, 2] } ] } ] })");
        GameObject& o = fx.tw.Create(name);
        Animator& a = Animate(o, name);
        // At 1.25 s the looped clip has wrapped to 0.25 s, a quarter of the way from 1 to 2, so
        // the scale is 1.25. The other has stopped at its last key, 2.
        fx.tw.Step(1.25);
        EXPECT_NEAR(o.transform().localScale().x, loop ? 1.25f : 2.0f, 0.02f) << name;
        // The pair [2, 2] sets x and y and leaves z at 1.
        EXPECT_FLOAT_EQ(o.transform().localScale().z, 1) << name;
        EXPECT_EQ(a.isPlaying(), loop) << name;
    }
}

TEST_F(AnimatorTest, PlayRestartsAtTheFirstFrameAndDisablingFreezesThePose) {
    Clip("flame", R"({ "frameRate": 10, "frames": ["a.svg", "b.svg", "c.svg"] })");
    auto& sprite = fx.Sprite("Flame", "a.svg", 1);
    Animator& a = Animate(sprite.gameObject(), "flame");
    // At 10 frames a second each picture lasts 0.1 s, so 0.15 s falls in the second one.
    fx.tw.Step(0.15);
    EXPECT_EQ(sprite.image, "b.svg");
    // Playing the clip that is already running starts it over, and the first picture is set at
    // once, without a step.
    a.Play("flame");
    EXPECT_EQ(sprite.image, "a.svg");
    EXPECT_EQ(a.clipTime(), 0);
    fx.tw.Step(0.35);
    EXPECT_EQ(sprite.image, "a.svg");  // looped: 0.35 s is frame 3 of 3, the first again

    // The clip is now at 0.45 s: frame 4, which wraps to 1, b.svg. Had time run on while disabled
    // it would reach 0.95 s, frame 9, which wraps to a.svg, so the check below can tell a frozen
    // pose from a running one.
    fx.tw.Step(0.1);
    a.SetEnabled(false);
    fx.tw.Step(0.5);
    EXPECT_EQ(sprite.image, "b.svg");
    a.SetEnabled(true);  // enabling plays again from the start
    EXPECT_EQ(sprite.image, "a.svg");
}

TEST_F(AnimatorTest, KeysAnimateNamedChildrenAndUiGraphics) {
    // A track with a path acts on the child of that name, and one without acts on the animator's
    // own object. The same "color" property reaches a sprite on Lid and a UI image on Pot. Colours
    // may be hex text, with alpha as the last pair, or a list of numbers from 0 to 1.
    Clip("glow", R"({ "length": 1, "tracks": [
        { "property": "color", "path": "Lid", "keys": [ { "time": 0, "value": "#ff000000" }, { "time": 1, "value": [0, 0, 1, 1] } ] },
        { "property": "color", "keys": [ { "time": 0, "value": "#000000" }, { "time": 1, "value": "#ffffff" } ] },
        { "property": "position", "path": "Lid", "keys": [ { "time": 0, "value": [0, 0] }, { "time": 1, "value": [0, 2, 1] } ] },
        { "property": "rotation", "keys": [ { "time": 0, "value": 0 }, { "time": 1, "value": 90 } ] } ] })");
    GameObject& pot = fx.tw.Create("Pot");
    auto& image = pot.AddComponent<ui::Image>();
    auto& lid = fx.Sprite("Lid", "lid.svg", 1, &pot);
    Animate(pot, "glow");
    // Halfway through, each value is the mean of its two keys: red goes from 1 to 0 and alpha from
    // 0 to 1, so both are 0.5; y is half of 2 and the angle half of 90.
    fx.tw.Step(0.5);
    EXPECT_NEAR(lid.color.r, 0.5f, 0.02f);
    EXPECT_NEAR(lid.color.b, 0.5f, 0.02f);
    EXPECT_NEAR(lid.color.a, 0.5f, 0.02f);
    EXPECT_NEAR(image.color.g, 0.5f, 0.02f);
    EXPECT_NEAR(lid.transform().localPosition().y, 1.0f, 0.04f);
    EXPECT_NEAR(lid.transform().localPosition().z, 0.5f, 0.02f);
    EXPECT_NEAR(pot.transform().localEulerAngles().z, 45, 1);
}

// A renderer that draws turning pictures at half resolution (as the software one does with big
// ones) gets them rasterised at half their drawn size: here one turned by its parent's clip, from
// the clip's first frame, when it still stands upright; a still one keeps its full size.
TEST_F(AnimatorTest, APictureDrawnCoarserWhileItTurnsIsMadeSmaller) {
    struct HalvesTurning : RecordingRenderer {
        float DetailFor(const Vec2 (&)[4], bool turning) const override { return turning ? 0.5f : 1.0f; }
    };
    auto renderer = std::make_shared<HalvesTurning>();
    fx.tw->Provide<Renderer>(renderer);
    fx.WriteSprite("turning.svg", test::SquareSvg("#f2c94c"));
    fx.WriteSprite("still.svg", test::SquareSvg("#c0392b"));
    Clip("turn", R"({ "loop": true, "length": 4,
        "tracks": [ { "property": "rotation", "keys": [ { "time": 0, "value": 0 }, { "time": 4, "value": -360 } ] } ] })");
    GameObject& wheel = fx.tw.Create("Wheel");
    fx.Sprite("Rays", "turning.svg", 3, &wheel);
    // Not a child of Wheel, so the clip does not turn it. It is moved aside to x = 4, clear of the
    // turning picture.
    fx.Sprite("Still", "still.svg", 3).gameObject().transform().SetPosition({4, 0, 0});
    Animate(wheel, "turn");
    // Records are reset before each frame so that its batches are judged alone. The halved size
    // has to hold from the very first frame and not change later.
    for (int frame = 0; frame < 6; ++frame) {
        renderer->Reset();
        fx.tw.Frames(1);
        ASSERT_EQ(renderer->batches().size(), 2u) << frame;
        int turning = 0, still = 0;
        for (const auto& batch : renderer->batches()) {
            ASSERT_NE(batch.texture, nullptr);
            // The width tells the two apart, as 150 lies between 108 and 216. If both fell on the
            // same side, the other variable would stay 0 and fail its check.
            const int side = batch.texture->size().width;
            (side < 150 ? turning : still) = side;  // 3 units at 72 pixels a unit: 216 drawn
        }
        EXPECT_EQ(still, 216) << frame;
        EXPECT_EQ(turning, 108) << frame;
    }
}

TEST_F(AnimatorTest, EventsFireEachTimeThePlayPassesThem) {
    Clip("tick", R"({ "length": 1, "events": [ { "time": 0, "method": "Pick", "int": 0 },
                                               { "time": 0.5, "method": "Pick", "int": 5 } ] })");
    Clip("tock", R"({ "loop": false, "length": 1, "events": [ { "time": 1, "method": "Pick", "int": 9 } ] })");
    GameObject& o = fx.tw.Create("Clock");
    auto& target = o.AddComponent<EventTarget>();
    Animator& a = Animate(o, "tick");
    // The clip does not set "loop" and repeats. In 2.6 s it passes 0, 0.5, 1.0, 1.5, 2.0 and 2.5,
    // which gives three pairs, the event at time 0 firing at the start of each round.
    fx.tw.Step(2.6);
    EXPECT_EQ(target.picks, (std::vector<int>{0, 5, 0, 5, 0, 5}));
    target.picks.clear();
    // The animator's own list holds only "tick", yet Play also takes a clip outside that list.
    a.Play("tock");
    fx.tw.Step(3);
    EXPECT_EQ(target.picks, (std::vector<int>{9}));  // a once clip's event at its very end fires once

    Clip("bad", R"({ "length": 1, "events": [ { "time": 0.5, "method": "Pik" } ] })");
    a.Play("bad");
    // No step comes between Play and this check, so a wrong method name is reported when the clip
    // starts, not when its event at 0.5 s is reached.
    EXPECT_TRUE(fx.tw.log().Contains("no component of \"Clock\" has a method \"Pik\"", LogLevel::Error));
}

TEST_F(AnimatorTest, BadClipsSayWhatIsWrongAndWhere) {
    // Each message is matched in part, mostly by its JSON path. The number cases probe different
    // limits: 1e400 and -3e308 are beyond a double, 1e39 fits a double but not a float, and
    // 3000000000 is above the largest 32-bit int, 2147483647.
    const struct {
        const char* json;
        const char* says;
    } cases[] = {
        {R"({ "tracks": [ { "property": "size", "keys": [] } ] })", "x.json at /tracks/0/property: expected \"position\""},
        {R"({ "tracks": [ { "property": "scale", "keys": [ { "time": 0, "value": "big" } ] } ] })",
         "/tracks/0/keys/0/value: expected a scale"},
        {R"({ "tracks": [ { "property": "color", "keys": [ { "time": 1, "value": "#fff" } ] } ] })",
         "/tracks/0/keys/0/value: expected a colour"},
        {R"({ "tracks": [ { "property": "position", "keys": [ { "time": 1, "value": [0, 0] },
                                                             { "time": 0.5, "value": [1, 0] } ] } ] })",
         "/tracks/0/keys/1/time: keys must be in time order"},
        {R"({ "frames": ["a.svg"], "speed": 2 })", "/speed: unknown key"},
        {R"({ "loop": true })", "a clip needs"},
        {R"({ "events": [ { "time": 0, "method": "A", "int": 1, "string": "b" } ] })", "not both"},
        {R"({ "frames": [)", "malformed JSON"},
        {R"({ "length": 1e400, "frames": ["a.svg"] })", "x.json at /length: number 1e400 is out of range"},
        {R"({ "tracks": [ { "property": "position", "keys": [ { "time": 0, "value": [-3e308, 0] } ] } ] })",
         "x.json at /tracks/0/keys/0/value/0: number -3e308 is out of range"},
        {R"({ "tracks": [ { "property": "scale", "keys": [ { "time": 1e39, "value": 1 } ] } ] })",
         "x.json at /tracks/0/keys/0/time: number 1e+39 is out of range"},
        {R"({ "tracks": [ { "property": "rotation", "keys": [ { "time": 0, "value": 1e39 } ] } ] })",
         "/tracks/0/keys/0/value: expected degrees about z"},
        {R"({ "events": [ { "time": 0, "method": "A", "int": 3000000000 } ] })", "/events/0/int: expected an integer"},
        {R"({ "frameRate": 1e20, "frames": ["a.svg"] })", "/frameRate: expected frames a second, above 0 and at most 1000"},
        {R"({ "frames": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[ ] })",
         "nested deeper than 64 levels"},
    };
    for (const auto& c : cases) {
        AnimationClip clip;
        std::string error;
        EXPECT_FALSE(ParseAnimationClip("x.json", c.json, clip, error)) << c.json;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.json << "\n" << error;
    }
    // A clip made in code may have any rate: the frame is still one of its frames.
    AnimationClip fast;
    fast.frames = {"a.svg", "b.svg", "c.svg"};
    // The parser refuses this rate, as its limit is 1000, but a field set in code does not pass
    // through the parser.
    fast.frameRate = 1e20f;
    for (const bool loop : {true, false}) {
        fast.loop = loop;
        // 1e30 s at this rate is frame 1e50, more than a float can hold, and -1 s gives a negative
        // frame. Both still have to end up between 0 and 2, looped or not.
        for (const float t : {0.0f, 0.5f, 1e30f, -1.0f}) {
            const int frame = fast.FrameAt(t);
            EXPECT_TRUE(frame >= 0 && frame < 3) << t << " -> " << frame;
        }
    }

    GameObject& o = fx.tw.Create("Pot");
    Animate(o, "missing");
    EXPECT_TRUE(fx.tw.log().Contains("no animation clip \"missing\"", LogLevel::Error));
}

}  // namespace
}  // namespace ws
