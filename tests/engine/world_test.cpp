// Lifecycle order, activation, handles and deferred destruction: the rules every component relies on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/type_registry.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

// Records every hook it receives into a shared journal, tagged with its object's name.
struct Journal {
    std::vector<std::string> lines;
    bool Has(const std::string& line) const {
        for (auto& l : lines) if (l == line) return true;
        return false;
    }
    int Count(const std::string& line) const {
        int n = 0;
        for (auto& l : lines) n += l == line;
        return n;
    }
};

class Recorder : public Component {
public:
    explicit Recorder(Journal& j) : journal(j) {}
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnFirstFrame() override { Note("first"); }
    void Update() override { Note("update"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    void OnAppPause(bool p) override { Note(p ? "pause" : "resume"); }
    void Note(const char* what) { journal.lines.push_back(gameObject().name() + ":" + what); }
    Journal& journal;
};

TEST(Lifecycle, CreatedEnabledFirstFrameThenEveryFrame) {
    Journal j;  // outlives the world: components write to it while the world tears down
    test::TestWorld tw;
    tw.Create("a").AddComponent<Recorder>(j);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:create", "a:enable"}));
    tw.Frames(2);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:create", "a:enable", "a:first", "a:update", "a:update"}));
}

TEST(Lifecycle, InactiveObjectIsCreatedWhenFirstActivated) {
    Journal j;  // outlives the world: components write to it while the world tears down
    test::TestWorld tw;
    GameObject& parent = tw.Create("parent");
    GameObject& child = tw.Create("child", &parent);
    parent.SetActive(false);
    child.AddComponent<Recorder>(j);
    tw.Frames(3);
    EXPECT_TRUE(j.lines.empty());
    EXPECT_FALSE(child.activeInHierarchy());

    parent.SetActive(true);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"child:create", "child:enable"}));
    tw.Frames(1);
    EXPECT_TRUE(j.Has("child:first"));
    EXPECT_EQ(j.Count("child:update"), 1);
}

TEST(Lifecycle, DeactivationDisablesButCreatesOnlyOnce) {
    Journal j;  // outlives the world: components write to it while the world tears down
    test::TestWorld tw;
    GameObject& o = tw.Create("o");
    o.AddComponent<Recorder>(j);
    tw.Frames(1);
    o.SetActive(false);
    tw.Frames(2);
    o.SetActive(true);
    tw.Frames(1);
    EXPECT_EQ(j.Count("o:create"), 1);
    EXPECT_EQ(j.Count("o:first"), 1);
    EXPECT_EQ(j.Count("o:enable"), 2);
    EXPECT_EQ(j.Count("o:disable"), 1);
    EXPECT_EQ(j.Count("o:update"), 2);  // none while inactive
}

TEST(Lifecycle, DisabledComponentGetsNoUpdatesAndStartsWhenEnabled) {
    Journal j;  // outlives the world: components write to it while the world tears down
    test::TestWorld tw;
    auto& r = tw.Create("o").AddComponent<Recorder>(j);
    r.SetEnabled(false);
    tw.Frames(2);
    EXPECT_FALSE(j.Has("o:first"));
    r.SetEnabled(true);
    tw.Frames(1);
    EXPECT_TRUE(j.Has("o:first"));
    EXPECT_EQ(j.Count("o:update"), 1);
}

TEST(Lifecycle, AppPauseReachesLiveComponentsOnly) {
    Journal j;  // outlives the world: components write to it while the world tears down
    test::TestWorld tw;
    tw.Create("on").AddComponent<Recorder>(j);
    GameObject& off = tw.Create("off");
    off.AddComponent<Recorder>(j);
    off.SetActive(false);
    tw->SetAppPaused(true);
    tw->SetAppPaused(true);  // no second notice
    tw->SetAppPaused(false);
    EXPECT_EQ(j.Count("on:pause"), 1);
    EXPECT_EQ(j.Count("on:resume"), 1);
    EXPECT_FALSE(j.Has("off:pause"));
}

TEST(Destruction, IsDeferredToTheEndOfTheFrameAndHandlesGoNull) {
    Journal j;  // outlives the world: components write to it while the world tears down
    test::TestWorld tw;
    GameObject& parent = tw.Create("parent");
    GameObject& child = tw.Create("child", &parent);
    child.AddComponent<Recorder>(j);
    ObjectRef parentRef = &parent;
    ObjectRef childRef = &child;
    Ref<Recorder> recRef = child.GetComponent<Recorder>();
    tw.Frames(1);

    tw->Destroy(parent);
    EXPECT_TRUE(parentRef);  // still there until the frame ends
    tw.Frames(1);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recRef);
    EXPECT_TRUE(j.Has("child:disable"));
    EXPECT_TRUE(j.Has("child:destroy"));
    EXPECT_EQ(tw->ObjectCount(), 0u);

    // A reused slot does not revive old handles.
    GameObject& fresh = tw.Create("fresh");
    EXPECT_FALSE(parentRef);
    EXPECT_EQ(ObjectRef(&fresh).get(), &fresh);
}

TEST(Destruction, OnDestroyMayDestroyOthers) {
    struct Chain : Component {
        ObjectRef next;
        void OnDestroy() override {
            if (next) world().Destroy(*next);
        }
    };
    test::TestWorld tw;
    GameObject& a = tw.Create("a");
    GameObject& b = tw.Create("b");
    GameObject& c = tw.Create("c");
    a.AddComponent<Chain>().next = &b;
    b.AddComponent<Chain>().next = &c;
    tw->Destroy(a);
    tw.Frames(1);
    EXPECT_EQ(tw->ObjectCount(), 0u);
}

TEST(Destruction, ComponentAloneLeavesItsObject) {
    Journal j;  // outlives the world: components write to it while the world tears down
    test::TestWorld tw;
    GameObject& o = tw.Create("o");
    auto& r = o.AddComponent<Recorder>(j);
    tw->Destroy(r);
    tw.Frames(1);
    EXPECT_TRUE(j.Has("o:destroy"));
    EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(tw->ObjectCount(), 1u);
}

// Only types that override Update or FixedUpdate are called each frame; every one that does
// must still be, in creation order, however its override is declared or the component was made.
TEST(Lifecycle, EveryOverriddenFrameHookRunsInCreationOrder) {
    static std::vector<std::string> calls;
    calls.clear();
    struct Steps : Component {
        void Update() override { calls.push_back(gameObject().name() + ":update"); }
        void FixedUpdate() override { calls.push_back(gameObject().name() + ":fixed"); }
    };
    struct Inherits : Steps {};  // overridden on the way down
    class Private : public Component {
        void Update() override { calls.push_back(gameObject().name() + ":update"); }
    };
    struct Still : Component {};
    test::TestWorld tw;
    const double fixed = tw->time().fixedDeltaTime;
    tw.Create("a").AddComponent<Steps>();
    tw.Create("b").AddComponent<Still>();
    Component& doomed = tw.Create("c").AddComponent<Inherits>();
    tw.Create("d").AddComponent<Private>();
    tw.Create("e").Attach(std::make_unique<Steps>());  // made where its type is not known
    tw.Frames(1, fixed);                               // the first frame starts them
    calls.clear();
    tw.Frames(1, fixed);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:fixed", "c:fixed", "e:fixed", "a:update", "c:update",
                                               "d:update", "e:update"}));
    tw->Destroy(doomed);
    tw.Frames(1, fixed);  // the lists close up at the frame's end
    tw.Create("f").AddComponent<Steps>();
    tw.Frames(1, fixed);
    calls.clear();
    tw.Frames(1, fixed);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:fixed", "e:fixed", "f:fixed", "a:update", "d:update",
                                               "e:update", "f:update"}));
}

// The typed walk must see exactly what a full walk with a type check sees, in the same order, as
// components come and go between walks and during one.
TEST(ComponentsOfAType, MatchAFullWalkAsComponentsComeAndGo) {
    struct Base : Component {};
    struct Derived : Base {};
    struct Other : Component {};
    test::TestWorld tw;
    auto typed = [&] {
        std::vector<const Base*> out;
        tw->ForEachComponentOf<Base>([&](Base& b) { out.push_back(&b); });
        return out;
    };
    auto full = [&] {
        std::vector<const Base*> out;
        tw->ForEachComponent([&](Component& c) {
            if (auto* b = dynamic_cast<Base*>(&c)) out.push_back(b);
        });
        return out;
    };
    GameObject& a = tw.Create("a");
    Base& first = a.AddComponent<Base>();
    a.AddComponent<Other>();
    Derived& second = tw.Create("b").AddComponent<Derived>();
    EXPECT_EQ(typed(), (std::vector<const Base*>{&first, &second}));

    GameObject& c = tw.Create("c");
    Base& third = c.AddComponent<Derived>();
    EXPECT_EQ(typed(), full());
    tw->Destroy(first);  // skipped at once, gone at the frame's end
    EXPECT_EQ(typed(), (std::vector<const Base*>{&second, &third}));
    tw.Frames(1);
    EXPECT_EQ(typed(), full());

    // Destroying and adding during a walk, and walking the same type inside it.
    int visits = 0, inner = 0;
    tw->ForEachComponentOf<Base>([&](Base& b) {
        ++visits;
        if (&b == &second) {
            tw->Destroy(c);
            tw.Create("d").AddComponent<Base>();  // not visited by this walk, as in a full one
            tw->ForEachComponentOf<Base>([&](Base&) { ++inner; });
        }
    });
    EXPECT_EQ(visits, 2);
    EXPECT_EQ(inner, 3);  // second, third (destroyed at the frame's end) and the new one
    tw.Frames(1);
    EXPECT_EQ(typed(), full());
    EXPECT_EQ(typed().size(), 2u);
}

TEST(Transform, ReparentingKeepsTheWorldPosition) {
    test::TestWorld tw;
    GameObject& pan = tw.Create("pan");
    pan.transform().SetLocalPosition({2, 1, 0});
    pan.transform().SetLocalEulerAngles({0, 0, 90});
    pan.transform().SetLocalScale({2, 2, 1});
    GameObject& noodle = tw.Create("noodle");
    noodle.transform().SetPosition({3, 4, 0});

    noodle.transform().SetParent(&pan.transform());
    const Vec3 p = noodle.transform().position();
    EXPECT_NEAR(p.x, 3, 1e-5);
    EXPECT_NEAR(p.y, 4, 1e-5);
    EXPECT_NEAR(noodle.transform().eulerAngles().z, 0, 1e-5);
    EXPECT_NEAR(noodle.transform().lossyScale().x, 1, 1e-5);

    pan.transform().SetLocalPosition({0, 0, 0});  // children follow
    EXPECT_NEAR(noodle.transform().position().x, 1, 1e-5);

    noodle.transform().SetParent(nullptr);
    EXPECT_NEAR(noodle.transform().position().x, 1, 1e-5);
    EXPECT_EQ(pan.transform().childCount(), 0);
}

TEST(Transform, RefusesToParentUnderItsOwnChild) {
    test::TestWorld tw;
    GameObject& a = tw.Create("a");
    GameObject& b = tw.Create("b", &a);
    a.transform().SetParent(&b.transform());
    EXPECT_EQ(a.transform().parent(), nullptr);
    EXPECT_TRUE(tw.log().Contains("own child", LogLevel::Error));
}

TEST(Transform, FindsChildrenByPath) {
    test::TestWorld tw;
    GameObject& a = tw.Create("Stove");
    GameObject& b = tw.Create("Burner", &a);
    tw.Create("Flame", &b);
    ASSERT_NE(a.transform().Find("Burner/Flame"), nullptr);
    EXPECT_EQ(a.transform().Find("Burner/Flame")->gameObject().name(), "Flame");
    EXPECT_EQ(a.transform().Find("Flame"), nullptr);
    EXPECT_EQ(tw->Find("Flame")->name(), "Flame");
}

TEST(Transform, ParentingUnderAnInactiveObjectDeactivates) {
    Journal j;  // outlives the world: components write to it while the world tears down
    test::TestWorld tw;
    GameObject& box = tw.Create("box");
    box.SetActive(false);
    GameObject& item = tw.Create("item");
    item.AddComponent<Recorder>(j);
    item.transform().SetParent(&box.transform());
    EXPECT_FALSE(item.activeInHierarchy());
    EXPECT_TRUE(j.Has("item:disable"));
}

}  // namespace
}  // namespace ws

namespace ws {
namespace {

TEST(SceneLoads, ReplaceTheSceneButKeepSurvivors) {
    test::TestWorld tw;
    ASSERT_EQ(tw.LoadSceneJson("First", R"({ "objects": [ { "name": "Music" }, { "name": "Table" } ] })"), "");
    GameObject* music = tw->Find("Music");
    ASSERT_NE(music, nullptr);
    music->DontDestroyOnLoad();
    ObjectRef table = tw->Find("Table");

    ASSERT_EQ(tw.LoadSceneJson("Second", R"({ "objects": [ { "name": "Stove" } ] })"), "");
    tw->scenes().LoadScene("First");
    EXPECT_EQ(tw->scenes().activeSceneName(), "Second");  // loads wait for the end of the frame
    tw.Frames(1);
    EXPECT_EQ(tw->scenes().activeSceneName(), "First");
    EXPECT_EQ(tw->scenes().activeSceneIndex(), 0);
    EXPECT_FALSE(table);
    EXPECT_EQ(tw->Find("Stove"), nullptr);
    EXPECT_EQ(tw->Find("Music"), music);
    EXPECT_NE(tw->Find("Table"), nullptr);
}

TEST(SceneLoads, AnUnloadDropsEveryRootOfItsSceneAndKeepsWhatItsHooksMade) {
    // Makes a new object when it is destroyed; objects freed just before may lend it their memory.
    struct LeavesSomethingBehind : Component {
        void OnDestroy() override { world().CreateObject("Left behind"); }
    };
    test::TestWorld tw;
    ASSERT_EQ(tw.LoadSceneJson("First", R"({ "objects": [] })"), "");
    GameObject& music = tw.Create("Music");
    music.DontDestroyOnLoad();
    for (int i = 0; i < 50; ++i) tw.Create("Crate " + std::to_string(i));
    tw.Create("Ghost").AddComponent<LeavesSomethingBehind>();
    for (int i = 50; i < 100; ++i) tw.Create("Crate " + std::to_string(i));

    ASSERT_EQ(tw.LoadSceneJson("Second", R"({ "objects": [ { "name": "Stove" } ] })"), "");
    std::vector<std::string> roots;
    for (GameObject* r : tw->RootObjects()) roots.push_back(r->name());
    EXPECT_EQ(roots, (std::vector<std::string>{"Left behind", "Stove", "Music"}));
}

TEST(SceneLoads, UnknownSceneIsAnErrorAndChangesNothing) {
    test::TestWorld tw;
    ASSERT_EQ(tw.LoadSceneJson("First", R"({ "objects": [ { "name": "Table" } ] })"), "");
    tw->scenes().LoadScene("Nowhere");
    tw->scenes().LoadScene(7);
    tw.Frames(1);
    EXPECT_TRUE(tw.log().Contains("\"Nowhere\" is not in the build list", LogLevel::Error));
    EXPECT_TRUE(tw.log().Contains("scene 7 is not in the build list", LogLevel::Error));
    EXPECT_EQ(tw->scenes().activeSceneName(), "First");
    EXPECT_NE(tw->Find("Table"), nullptr);
}

}  // namespace
}  // namespace ws
