// One small kitchen, played through by a scripted pointer: pour a jug into the pot, light the
// stove, set the pan on it, tip a plate into it and stir the sauce until done. A controller of
// the kind the dishes have answers each report with the next offer, and must hear exactly the
// expected calls, in order, at the expected moments.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/interaction/ind_item.h"
#include "game/interaction/plate_drag.h"
#include "game/interaction/pouring_using_bowl.h"
#include "game/interaction/spoon_drag.h"
#include "game/interaction/stove_btn.h"
#include "tests/game/interaction/spine_fixture.h"

#ifndef WS_SPINE_FIXTURES
#error "the kitchen run needs WS_SPINE_FIXTURES"
#endif

namespace ws {
namespace {

// A step machine in the manner of the dish controllers, answering to the noodle stir-fry flag.
class SpineKitchenController : public Component, public DishController {
public:
    static Ref<SpineKitchenController> instance;
    static void Reset() { instance = nullptr; }

    Ref<PouringUsingBowl> Jug;
    ObjectRef StoveSwitch;
    Ref<IndItem> Pan;
    ObjectRef DropZone;
    Ref<PlateDrag> Plate;
    ObjectRef Sauce;
    Ref<SpoonDrag> Ladle;
    ObjectRef Hint;

    struct Heard {
        std::string call;
        double time;
        int cueCounter;
    };
    std::vector<Heard> heard;

    static void Describe(TypeInfo<SpineKitchenController>& t) {
        t.Field("Jug", &SpineKitchenController::Jug);
        t.Field("StoveSwitch", &SpineKitchenController::StoveSwitch);
        t.Field("Pan", &SpineKitchenController::Pan);
        t.Field("DropZone", &SpineKitchenController::DropZone);
        t.Field("Plate", &SpineKitchenController::Plate);
        t.Field("Sauce", &SpineKitchenController::Sauce);
        t.Field("Ladle", &SpineKitchenController::Ladle);
        t.Field("Hint", &SpineKitchenController::Hint);
    }

    void OnFirstFrame() override {
        instance = this;
        GameManager::Instance().Chowin1Bool = true;
        Jug->initialised();
    }
    void ContainerPlaced() override {
        Hear("ContainerPlaced");
        ++counter_;
        if (counter_ == 1) {  // poured: the stove is due
            Open(StoveSwitch);
            Hint->transform().SetPosition(StoveSwitch->transform().position());
        } else if (counter_ == 3) {  // the pan is on the stove: the plate may come
            Open(DropZone);
            Plate->AllowToDrag = true;
        }
    }
    void Container() override {
        Hear("Container");
        if (++counter_ == 2) Pan->AllowToDrag = true;
    }
    void VegiesPlacement() override {
        Hear("VegiesPlacement");
        Open(Sauce);
        Ladle->AllowToDrag = true;
    }
    void CallingSpoonActivity() override { Hear("CallingSpoonActivity"); }

private:
    static void Open(const ObjectRef& o) { o->GetComponent<Collider2D>()->SetEnabled(true); }
    void Hear(const char* entry) { heard.push_back({entry, world().time().time, SoundManager::counter}); }
    int counter_ = 0;
};
Ref<SpineKitchenController> SpineKitchenController::instance;

std::string ReadFixture(const char* file) {
    std::ifstream in(std::string(WS_SPINE_FIXTURES) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class KitchenRun : public ::testing::Test {
protected:
    void SetUp() override {
        TypeRegistry& types = TypeRegistry::Global();
        if (!types.Find("SpineKitchenController"))
            types.Register<SpineKitchenController>("SpineKitchenController");
        RegisterStaticReset(&SpineKitchenController::Reset);
        saved_ = ControllerRegistry::Set(test::flags::Chowin1, {"Chowin1", []() -> Component* {
                                             return SpineKitchenController::instance.get();
                                         }});
    }
    void TearDown() override { ControllerRegistry::Set(test::flags::Chowin1, saved_); }

    // Down on `from`, carried to `to` frame by frame, held until `placed` says the contact came;
    // returns the game time of the frame it came in.
    template <class F>
    double Carry(Vec2 from, Vec2 to, F&& placed) {
        w.in.PressAt(from);
        double at = -1;
        constexpr int kSteps = 12;
        for (int i = 1; i <= kSteps && at < 0; ++i) {
            w.in.DragTo(from + (to - from) * (static_cast<float>(i) / kSteps), 1);
            if (placed()) at = w.now();
        }
        if (at < 0) at = w.StepUntil(placed, 1);
        w.in.Release();
        return at;
    }
    double TimeOf(size_t call) const { return kitchen().heard.at(call).time; }
    SpineKitchenController& kitchen() const { return *SpineKitchenController::instance; }
    GameObject& Named(const char* name) { return *w.tw->Find(name); }

    test::SpineWorld w;
    ControllerRegistry::Binding saved_;
};

TEST_F(KitchenRun, PourLightPanPlateAndStirReachTheControllerInOrderAndOnTime) {
    ASSERT_EQ(w.tw.LoadSceneJson("SpineKitchen", ReadFixture("kitchen.json")), "");
    w.tw.Step(0.7);  // the jug slides in and is offered
    SpineKitchenController& k = kitchen();
    PouringUsingBowl& jug = *k.Jug;
    ASSERT_TRUE(jug.AllowToDrag);
    EXPECT_EQ(Named("Hand").transform().position(), (Vec3{-5, 2, 0}));

    // 1. Pour: reported 5 s after the contact (fly 0.5, tilt 0.5, grow 2, straighten 1, put away 1).
    const double poured = Carry({-5, 2}, {0, -1.6f}, [&] { return !jug.AllowToDrag; });
    ASSERT_GT(poured, 0);
    w.StepUntil([&] { return k.heard.size() == 1; }, 6);
    ASSERT_EQ(k.heard.size(), 1u);
    EXPECT_NEAR(TimeOf(0) - poured, 5.0, test::kFrameSlack);
    EXPECT_EQ(Named("PotWater").transform().localScale(), Vec3::One());
    EXPECT_EQ(Named("Jug").transform().position(), (Vec3{-7, 4, 0}));

    // 2. The stove: reported 3 s after the tap.
    w.tw.Step(0.2);
    w.in.PressAt({7.5f, -4.2f});
    const double tapped = w.now();
    w.in.Release();
    w.StepUntil([&] { return k.heard.size() == 2; }, 4);
    ASSERT_EQ(k.heard.size(), 2u);
    EXPECT_NEAR(TimeOf(1) - tapped, 3.0, test::kFrameSlack);

    // 3. The pan onto the stove: reported when its hop ends, 0.5 s after the contact.
    const double panned = Carry({-5, -3}, {4.6f, -3}, [&] { return !k.Pan->AllowToDrag; });
    ASSERT_GT(panned, 0);
    w.StepUntil([&] { return k.heard.size() == 3; }, 2);
    ASSERT_EQ(k.heard.size(), 3u);
    EXPECT_NEAR(TimeOf(2) - panned, 0.5, test::kFrameSlack);
    w.tw.Step(0.6);
    EXPECT_EQ(Named("Pan").transform().position(), (Vec3{5, -3, 0}));

    // 4. The plate tipped over the pan: reported when it has come to rest, 0.5 s after the contact.
    const double tipped = Carry({-7, 0}, {4.8f, -2.6f}, [&] { return !k.Plate->AllowToDrag; });
    ASSERT_GT(tipped, 0);
    w.StepUntil([&] { return k.heard.size() == 4; }, 2);
    ASSERT_EQ(k.heard.size(), 4u);
    EXPECT_NEAR(TimeOf(3) - tipped, 0.5, test::kFrameSlack);
    EXPECT_NEAR(Named("Plate").transform().eulerAngles().z, -80, 1e-3);

    // 5. Stir the sauce in the pan until it is fully shown: about 200 contact steps at 50 a second.
    SpoonDrag& ladle = *k.Ladle;
    SpriteRenderer& sauce = *Named("CurryLayer").GetComponent<SpriteRenderer>();
    w.in.PressAt({-3, 3.5f});
    EXPECT_TRUE(w.device().played().back().loop) << "the ladle's loop sounds while held";
    w.in.DragTo({5, -1.5f}, 12);
    const double stirStart = w.now();
    const double stirred = w.StepUntil([&] { return k.heard.size() == 5; }, 6);
    ASSERT_GT(stirred, 0);
    EXPECT_NEAR(stirred - stirStart, 4.0, 0.1);
    EXPECT_GE(sauce.color.a, 1.0f);
    EXPECT_FALSE(ladle.AllowToDrag);
    EXPECT_FALSE(Named("CurryLayer").GetComponent<Collider2D>()->enabled());
    w.in.DragTo({0, 0}, 4);
    w.in.Release();
    EXPECT_FALSE(SoundManager::instance->loopSource->isPlaying()) << "the release still silences the ladle";

    // Exactly these calls: each report once, in order; the cue comes after the pour's and the
    // pan's reports and before the plate's and the stir's.
    std::vector<std::string> calls;
    std::vector<int> cues;
    for (auto& h : k.heard) {
        calls.push_back(h.call);
        cues.push_back(h.cueCounter);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"ContainerPlaced", "Container", "ContainerPlaced",
                                               "VegiesPlacement", "ContainerPlaced"}));
    EXPECT_EQ(cues, (std::vector<int>{0, 1, 1, 3, 4}));
    w.tw.Step(2);
    EXPECT_EQ(k.heard.size(), 5u);
    EXPECT_EQ(SoundManager::counter, 4);
    EXPECT_FALSE(w.tw.log().Contains("no running", LogLevel::Error));
}

}  // namespace
}  // namespace ws
