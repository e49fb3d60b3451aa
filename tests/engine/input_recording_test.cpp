// A recorded run replays to the same state: the inputs arrive on the frames that consumed them.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine/input/input_recording.h"
#include "platform/engine/physics2d/box_collider2d.h"
#include "tests/support/test_input.h"

namespace ws {
namespace {

// Follows the pointer while pressed and remembers every place it was dragged to.
class Follower : public Component {
public:
    void OnPressDrag(const PointerEvent& e) override {
        transform().SetPosition({e.worldPosition.x, e.worldPosition.y, 0});
        trail.push_back(e.worldPosition.xy());
    }
    std::vector<Vec2> trail;
};

Follower& MakeFollower(test::TestWorld& tw) {
    GameObject& box = tw.Create("box");
    box.AddComponent<BoxCollider2D>().size = {1, 1};
    return box.AddComponent<Follower>();
}

TEST(InputRecording, ReplayReachesTheSameStateFrameByFrame) {
    test::TempDir dir;
    const std::string file = (dir.path() / "run.jsonl").string();
    std::vector<Vec2> recordedTrail;
    Vec3 recordedEnd;
    uint64_t recordedFrames = 0;
    {
        test::TestWorld tw(7);
        test::TestInput input(tw);
        Follower& f = MakeFollower(tw);
        InputRecorder recorder;
        std::string why;
        ASSERT_TRUE(recorder.Open(file, {7, "Test", 1280, 720, test::TestWorld::kFrame}, &why)) << why;
        recorder.Attach(tw.world());
        input.PressAt({0, 0});
        input.DragTo({3, 2}, 6);
        input.Hold(3);
        input.Release();
        input.Tap({-2, 1});
        recordedTrail = f.trail;
        recordedEnd = f.transform().position();
        recordedFrames = tw->time().frameCount;
        recorder.Finish(tw.world());
    }
    ASSERT_FALSE(recordedTrail.empty());

    InputReplay replay;
    std::string why;
    ASSERT_TRUE(replay.Load(file, &why)) << why;
    EXPECT_EQ(replay.header().seed, 7u);
    EXPECT_EQ(replay.frames(), recordedFrames);
    test::TestWorld tw(replay.header().seed);
    test::TestInput input(tw);  // same input routing, no scripted events
    Follower& f = MakeFollower(tw);
    while (!replay.Done(tw.world())) tw->Frame(replay.BeginFrame(tw.world()));
    EXPECT_EQ(f.trail, recordedTrail);
    EXPECT_EQ(f.transform().position(), recordedEnd);
}

TEST(InputRecording, BadFilesAreRefusedWithTheLine) {
    test::TempDir dir;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "no recording header"},
        {"not json\n", "line 1: not a JSON object"},
        {R"({"recording":1,"seed":1,"scene":"A","screen":[10,10],"frameStep":0.02})"
         "\n"
         R"({"frame":3,"kind":"jump","source":"mouse","id":0,"x":1,"y":1})",
         "line 2: unknown input kind"},
        {R"({"recording":1,"seed":"x","scene":"A","screen":[10,10],"frameStep":0.02})", "line 1: unexpected value"},
    };
    for (const auto& [text, expected] : cases) {
        const auto file = dir.path() / "bad.jsonl";
        std::ofstream(file) << text;
        InputReplay replay;
        std::string why;
        EXPECT_FALSE(replay.Load(file.string(), &why));
        EXPECT_NE(why.find(expected), std::string::npos) << why;
    }
}

}  // namespace
}  // namespace ws
