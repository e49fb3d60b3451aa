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
    // Only drags move the box or add to the trail. The press itself and the release leave both
    // alone, so the trail holds one point per drag callback.
    void OnPressDrag(const PointerEvent& e) override {
        transform().SetPosition({e.worldPosition.x, e.worldPosition.y, 0});
        trail.push_back(e.worldPosition.xy());
    }
    std::vector<Vec2> trail;
};

// Builds the same one-object scene for the recording and for the replay, so a difference in the
// result can come only from the input or the timing. The collider is what lets a press find the
// box, which starts with a 1 by 1 shape.
Follower& MakeFollower(test::TestWorld& tw) {
    GameObject& box = tw.Create("box");
    box.AddComponent<BoxCollider2D>().size = {1, 1};
    return box.AddComponent<Follower>();
}

// The first half drives a world with scripted input while a recorder listens. The second half
// builds a fresh world from the file alone and compares trail, end position and frame count.
TEST(InputRecording, ReplayReachesTheSameStateFrameByFrame) {
    test::TempDir dir;
    const std::string file = (dir.path() / "run.jsonl").string();
    std::vector<Vec2> recordedTrail;
    Vec3 recordedEnd;
    uint64_t recordedFrames = 0;
    {
        // This inner scope destroys the first world, its input and the recorder before the file is
        // loaded. What the comparison needs is copied out to the variables above first.
        test::TestWorld tw(7);
        test::TestInput input(tw);
        Follower& f = MakeFollower(tw);
        InputRecorder recorder;
        std::string why;
        // The header carries the same seed as the world above. The replay side reads it back from
        // the file to seed its own world.
        ASSERT_TRUE(recorder.Open(file, {7, "Test", 1280, 720, test::TestWorld::kFrame}, &why)) << why;
        // Attached before the first press, so that the recording holds the whole gesture.
        recorder.Attach(tw.world());
        input.PressAt({0, 0});
        // Six drag frames and three held ones give nine trail points, since a held pointer drags
        // too. The box is left at (3, 2).
        input.DragTo({3, 2}, 6);
        input.Hold(3);
        input.Release();
        // The box now covers x from 2.5 to 3.5, so this tap misses it. It still adds input and
        // frames that the replay has to reproduce.
        input.Tap({-2, 1});
        recordedTrail = f.trail;
        recordedEnd = f.transform().position();
        // Read after the last scripted frame and before the recorder closes, as the number the
        // loaded recording must report.
        recordedFrames = tw->time().frameCount;
        recorder.Finish(tw.world());
    }
    // Two empty trails would compare equal, so without this check a press that never reached the
    // box would let the test pass.
    ASSERT_FALSE(recordedTrail.empty());

    InputReplay replay;
    std::string why;
    ASSERT_TRUE(replay.Load(file, &why)) << why;
    EXPECT_EQ(replay.header().seed, 7u);
    EXPECT_EQ(replay.frames(), recordedFrames);
    // Seeded from the loaded header and not from the literal 7, so the replay depends on what was
    // written.
    test::TestWorld tw(replay.header().seed);
    test::TestInput input(tw);  // same input routing, no scripted events
    Follower& f = MakeFollower(tw);
    while (!replay.Done(tw.world())) tw->Frame(replay.BeginFrame(tw.world()));
    // Comparing whole vectors checks the number and order of the drags as well as their places. An
    // input arriving a frame late would change the trail even if the end position matched.
    EXPECT_EQ(f.trail, recordedTrail);
    EXPECT_EQ(f.transform().position(), recordedEnd);
}

TEST(InputRecording, EveryFieldIsCheckedAndABadOneIsNamedWithItsLine) {
    test::TempDir dir;
    const std::string header = R"({"recording":1,"seed":1,"scene":"A","screen":[10,10],"frameStep":0.02})";
    // The tail of an input object without its opening brace or frame, so that a case can put its
    // own frame value in front.
    const std::string input = R"("kind":"down","source":"mouse","id":0,"x":1,"y":1)";
    // Several numbers sit just past a different limit. 1e400 is too large for a double and fails
    // as out of range, 1e16 parses but exceeds a day, and 1e39 fits a double but not a float,
    // which ends near 3.4e38.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "no recording header"},
        {"not json\n", "line 1, column 2: malformed JSON"},
        {"[1, 2]\n", "line 1: expected a JSON object"},
        {R"({"frame":3,)" + input + "}", "line 1: expected the recording header first"},
        {header + "\n" + R"({"frame":3,"kind":"jump","source":"mouse","id":0,"x":1,"y":1})",
         "line 2 at /kind: unknown input kind \"jump\""},
        {header + "\n" + R"({"frame":3,"kind":"down","source":"pen","id":0,"x":1,"y":1})",
         "line 2 at /source: unknown input source"},
        {R"({"recording":1,"seed":"x","scene":"A","screen":[10,10],"frameStep":0.02})", "line 1 at /seed: expected a seed"},
        {R"({"recording":1,"seed":-1,"scene":"A","screen":[10,10],"frameStep":0.02})", "line 1 at /seed: expected a seed"},
        {R"({"recording":2,"seed":1,"scene":"A","screen":[10,10],"frameStep":0.02})", "line 1 at /recording: expected an integer from 1 to 1"},
        {R"({"recording":1,"seed":1,"scene":"","screen":[10,10],"frameStep":0.02})", "line 1 at /scene: expected a name"},
        {R"({"recording":1,"seed":1,"scene":"A","screen":[1280,7.4e99],"frameStep":0.02})",
         "line 1 at /screen/1: expected an integer from 1 to 16384, got 7.4e+99"},
        {R"({"recording":1,"seed":1,"scene":"A","screen":[1280.5,720],"frameStep":0.02})", "line 1 at /screen/0"},
        {R"({"recording":1,"seed":1,"scene":"A","screen":[10],"frameStep":0.02})", "line 1 at /screen: expected [width, height]"},
        {R"({"recording":1,"seed":1,"scene":"A","screen":[10,10],"frameStep":1e16})",
         "line 1 at /frameStep: expected seconds above 0 up to a day (86400), got 1e+16"},
        {R"({"recording":1,"seed":1,"scene":"A","screen":[10,10],"frameStep":0})", "line 1 at /frameStep"},
        {R"({"recording":1,"seed":1,"scene":"A","screen":[10,10],"frameStep":1e400})",
         "line 1 at /frameStep: number 1e400 is out of range"},
        {R"({"recording":1,"seed":1,"scene":"A","screen":[10,10],"frameStep":0.02,"fps":60})", "line 1 at /fps: unknown key"},
        {header + "\n" + header, "line 2 at /recording: a second recording header"},
        {header + "\n" + R"({"frame":4,"dt":1e16})", "line 2 at /dt: expected seconds from 0 up to a day"},
        {header + "\n" + R"({"frame":-4,"dt":0.1})", "line 2 at /frame: expected an integer from 0"},
        {header + "\n" + R"({"frame":2.5,)" + input + "}", "line 2 at /frame"},
        {header + "\n" + R"({"frame":2,"kind":"down","source":"touch","id":1e10,"x":1,"y":1})", "line 2 at /id"},
        {header + "\n" + R"({"frame":2,"kind":"down","source":"mouse","id":0,"x":1e39,"y":1})",
         "line 2 at /x: expected a number, got 1e+39"},
        {header + "\n" + R"({"frame":2,"kind":"down","source":"mouse","id":0,"y":1})", "line 2: no \"x\""},
        {header + "\n" + R"({"frames":1.5})", "line 2 at /frames"},
        {header + "\nnot json\n" + R"({"frames":9})", "line 2, column 2: malformed JSON"},
    };
    for (const auto& [text, expected] : cases) {
        const auto file = dir.path() / "bad.jsonl";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before Load opens the file. Truncating clears the previous case's text from the shared
        // path.
        std::ofstream(file, std::ios::trunc) << text;
        InputReplay replay;
        std::string why;
        EXPECT_FALSE(replay.Load(file.string(), &why)) << text;
        EXPECT_NE(why.find(expected), std::string::npos) << text << "\n  " << why;
        // Searching backwards from position 0 can match only at the start, so this requires the
        // message to begin with the file's path.
        EXPECT_EQ(why.rfind(file.string(), 0), 0u) << why;
    }
    InputReplay replay;
    std::string why;
    // A path that cannot be read as a file gets its own message, unlike an empty file, which is
    // reported as having no header.
    EXPECT_FALSE(replay.Load(dir.path().string(), &why)) << "a folder";
    EXPECT_NE(why.find("cannot read the recording"), std::string::npos) << why;
}

// A killed or crashed run never writes its closing frame count, and may stop in the middle of a
// line: its replay ends at its last recorded input.
TEST(InputRecording, ACutOffRecordingEndsAtItsLastRecordedInput) {
    // Only an unfinished last line is forgiven. The table above has a malformed line with a valid
    // one after it, and that file is refused.
    test::TempDir dir;
    const auto file = dir.path() / "cut.jsonl";
    std::ofstream(file) << R"({"recording":1,"seed":3,"scene":"A","screen":[100,100],"frameStep":0.02})" << "\n"
                        << R"({"frame":2,"kind":"down","source":"mouse","id":0,"x":50,"y":50})" << "\n"
                        << R"({"frame":9,"dt":0.05})" << "\n"
                        << R"({"frame":12,"kind":"up","source":"mouse","id":0,"x":50,"y":50})" << "\n"
                        << R"({"frame":14,"kind":"do)";
    InputReplay replay;
    std::string why;
    ASSERT_TRUE(replay.Load(file.string(), &why)) << why;
    EXPECT_TRUE(replay.cutOff());
    // The last complete line is for frame 12. The broken line for frame 14 does not extend the
    // replay.
    EXPECT_EQ(replay.frames(), 12u);

    test::TestWorld tw(replay.header().seed);
    test::TestInput input(tw);
    int frames = 0;
    // The limit of 1000 turns a replay that never finishes into a failed count instead of an
    // endless loop.
    while (!replay.Done(tw.world()) && frames < 1000) {
        tw->Frame(replay.BeginFrame(tw.world()));
        ++frames;
    }
    EXPECT_EQ(frames, 12);
    // Frame 9 has its own step of 0.05 and the other eleven use the header's 0.02, so the total is
    // 0.22 + 0.05 = 0.27 seconds.
    EXPECT_NEAR(tw->time().unscaledTime, 11 * 0.02 + 0.05, 1e-9);
}

}  // namespace
}  // namespace ws
