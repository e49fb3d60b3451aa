/*
 * Exercises the scene loader end to end: JSON scene, prefab and build-list files are read through
 * SceneFiles, and the tests check either the objects that appear in a test world or the exact
 * place and wording of the error. The component types declared here describe fields of many kinds,
 * giving the loader something to convert, link and reject. Known trees come from the fixture
 * folder, while broken or extreme input is mostly written to a temporary folder by the test that
 * needs it. Static counters on TestMover record lifecycle hooks, so a failed load can be shown to
 * have run none. Types must be registered and counters zeroed before a test body runs, which the
 * shared fixture does.
 */
#include "platform/engine/scene_files.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"
#include "tests/support/test_world.h"

namespace ws {

// Scene text may give an enum by name or by number, so these numbers must stay in step with the
// name table below. Changing one without the other would make "Busy" and 1 mean different moods.
enum class Mood { Calm, Busy };
template <>
struct EnumNames<Mood> {
    // The order matters to the bad-input table, which expects the message to list "Calm" before
    // "Busy". A number missing here, such as 7, is an error rather than a cast to Mood.
    static std::vector<std::pair<std::string, int>> values() { return {{"Calm", 0}, {"Busy", 1}}; }
};

namespace {

// The macro must name a folder with "good" and "bad" subfolders, each laid out as an assets folder
// of its own, with scenes and prefabs inside.
const std::filesystem::path kFixtures = WS_SCENE_FIXTURES;

// A plain record rather than a component: it is not registered by name and is reached through the
// Steps list of TestMover. It holds a reference as well, so references must be resolved inside
// list elements too, as in /components/0/Steps/1/target.
struct TestStep {
    // The bad-input table expects this name in the error for an unknown key of the record:
    // TestStep has no field "secnds".
    static constexpr const char* kTypeName = "TestStep";
    std::string label;
    float seconds = 0;
    ObjectRef target;
    static void Describe(TypeInfo<TestStep>& t) {
        t.Field("label", &TestStep::label);
        t.Field("seconds", &TestStep::seconds);
        t.Field("target", &TestStep::target);
    }
};

// Carries one field for each kind of value the loader converts: numbers of several widths,
// vectors, colour, enum, references, and lists of references, records and integers. The JSON keys
// are the strings given in Describe, so renaming one breaks the fixtures, the inline scenes and
// the error pointers that spell it.
class TestMover : public Component {
public:
    float Speed = 0;
    int Count = 0;
    bool Loop = false;
    std::string Label;
    Vec2 Offset;
    Vec3 Target;
    Color Tint;
    Mood mood = Mood::Calm;
    // Narrower than int on purpose of range checks: 255 must load unchanged, while 256 must be
    // refused as out of range instead of wrapping to 0.
    uint8_t Small = 0;
    double Precise = 0;
    ObjectRef Next;
    // A typed reference: the scene still writes an object's "#id", but what is stored is the
    // TestMover on that object. If the object exists and has no TestMover, the load fails.
    Ref<TestMover> Partner;
    std::vector<ObjectRef> Stops;
    std::vector<TestStep> Steps;
    std::vector<int> Counts;

    // Holds a copy of Speed taken inside OnCreate. It tells three outcomes apart: 2.5 when the
    // fields were filled first, 0 when the hook saw the default, and -1 when the hook did not run.
    float speedAtCreate = -1;
    // Static, so the counts cover all instances and outlive a single test. SetUp zeroes them, and
    // a test that loads a first scene of its own must zero them again before measuring a second
    // load.
    static inline int creates = 0;
    static inline int destroys = 0;
    void OnCreate() override {
        speedAtCreate = Speed;
        ++creates;
    }
    void OnDestroy() override { ++destroys; }

    // The strings serve three uses at once: the key in a component entry, the last part of a "set"
    // path such as TestMover.Speed, and the end of an error pointer such as
    // /objects/0/components/0/Speed.
    static void Describe(TypeInfo<TestMover>& t) {
        t.Field("Speed", &TestMover::Speed);
        t.Field("Count", &TestMover::Count);
        t.Field("Loop", &TestMover::Loop);
        t.Field("Label", &TestMover::Label);
        t.Field("Offset", &TestMover::Offset);
        t.Field("Target", &TestMover::Target);
        t.Field("Tint", &TestMover::Tint);
        t.Field("mood", &TestMover::mood);
        t.Field("Small", &TestMover::Small);
        t.Field("Precise", &TestMover::Precise);
        t.Field("Next", &TestMover::Next);
        t.Field("Partner", &TestMover::Partner);
        t.Field("Stops", &TestMover::Stops);
        t.Field("Steps", &TestMover::Steps);
        t.Field("Counts", &TestMover::Counts);
    }
};

// Reached through the object key "look", as a sprite is through "sprite".
class TestLook : public Component {
public:
    std::string image;
    float width = 1;
    int order = 0;
    static void Describe(TypeInfo<TestLook>& t) {
        t.Field("image", &TestLook::image);
        t.Field("width", &TestLook::width);
        t.Field("order", &TestLook::order);
    }
};

// Says what its scene must give it, where its fields are described.
class TestPourer : public Component {
public:
    ObjectRef Into;
    std::vector<ObjectRef> Layers;
    static void Describe(TypeInfo<TestPourer>& t) {
        // The phrase ends up in the error text, as in "TestPourer needs the pot it pours into: an
        // object with TestMover". A reference that resolves is not enough, since the object must
        // also carry the named component.
        t.Field("Into", &TestPourer::Into).Needs<TestMover>("the pot it pours into");
        // List length alone does not satisfy this: the jug prefab gives [null, null], which has
        // two entries, and is still reported when a scene leaves it that way.
        t.Field("Layers", &TestPourer::Layers).AtLeast(2, "the pot's layers").Required();
    }
};

// Takes the name "Camera" if nothing else has it, so that a scene's "camera" key has a component
// to fill. The bad-input table needs that type to have orthographicSize and to lack zoom,
// whichever class is registered.
class TestCamera : public Component {
public:
    float orthographicSize = 5;
    Color background;
    static void Describe(TypeInfo<TestCamera>& t) {
        t.Field("orthographicSize", &TestCamera::orthographicSize);
        t.Field("background", &TestCamera::background);
    }
};

// The registry is process-wide: register once. The camera type only if no real one is there.
bool ourCamera = false;
// Safe to call before each test: the lambda runs on the first call, when the local static is
// initialised, and later calls skip it. It returns a bool merely so there is a value to
// initialise, and the cast to void keeps the compiler from warning that the value is unused.
void RegisterTestTypes() {
    static const bool once = [] {
        TypeRegistry& r = TypeRegistry::Global();
        r.Register<TestMover>("TestMover");
        r.Register<TestLook>("TestLook");
        r.Register<TestPourer>("TestPourer");
        // Lets an object entry write the component inline as "look": {...} instead of listing it
        // under "components". The second argument must match the name TestLook was registered
        // with.
        r.RegisterObjectKey("look", "TestLook");
        // Looking first avoids registering the name twice. The flag then tells the scene test
        // whether it may cast the camera component to TestCamera.
        if (!r.Find("Camera")) {
            r.Register<TestCamera>("Camera");
            ourCamera = true;
        }
        return true;
    }();
    (void)once;
}

// Parent folders are made first because an ofstream does not create them. The stream is a
// temporary, so it is flushed and closed at the end of the statement and the loader can read the
// file straight after. An existing file is replaced, which lets a test rewrite a scene and
// validate the tree again.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// The index counts direct children from 0, in the order of the "children" list, and must be one
// the parent has.
GameObject* Child(GameObject& parent, int index) { return &parent.transform().GetChild(index)->gameObject(); }

// Looks at root objects and not at their children, and returns the first match. Null means no such
// root, which tests use both to guard later dereferences and to prove that an old scene is gone.
GameObject* Root(World& world, std::string_view name) {
    for (GameObject* r : world.RootObjects())
        if (r->name() == name) return r;
    return nullptr;
}

class SceneFilesTest : public ::testing::Test {
protected:
    // Runs ahead of every test built on this fixture, the parameterised ones included. Without the
    // reset, a count left by an earlier test would break the checks that expect zero hooks.
    void SetUp() override {
        RegisterTestTypes();
        TestMover::creates = TestMover::destroys = 0;
    }
};

// --- a good scene, field by field ---

TEST_F(SceneFilesTest, BuildsSceneWithPrefabsOverridesAndReferences) {
    test::TestWorld w;
    w->scenes().SetLoader(std::make_unique<SceneFiles>(kFixtures / "good"));
    // LoadNow returns the error text, so an empty string is success. ASSERT stops the test here on
    // failure, as the lines below dereference objects that would not exist.
    ASSERT_EQ(w->scenes().LoadNow("Kitchen"), "");
    EXPECT_EQ(w->scenes().activeSceneName(), "Kitchen");
    // The index is the scene's position in the build list, counted from 0, where Kitchen comes
    // before Pantry.
    EXPECT_EQ(w->scenes().activeSceneIndex(), 0);

    GameObject* chef = Root(w.world(), "Chef");
    GameObject* knife = Root(w.world(), "Knife");
    GameObject* spare = Root(w.world(), "Spare Knife");
    GameObject* helper = Root(w.world(), "Helper");
    GameObject* stove = Root(w.world(), "Stove");
    GameObject* block = Root(w.world(), "Knife Block");
    ASSERT_TRUE(chef && knife && spare && helper && stove && block);

    // Transform, shorthand component first, then the listed ones.
    EXPECT_EQ(chef->transform().localPosition(), Vec3(1, 2, 0));
    EXPECT_EQ(chef->transform().localEulerAngles(), Vec3(0, 0, 90));
    EXPECT_EQ(chef->transform().localScale(), Vec3(2, 2, 2));
    // The transform is not counted here, so the two components are the look and the mover. Index 0
    // is then checked to be the look, which fixes the order in which they are attached.
    ASSERT_EQ(chef->components().size(), 2u);
    auto* look = dynamic_cast<TestLook*>(chef->components()[0].get());
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->image, "chef.svg");
    EXPECT_FLOAT_EQ(look->width, 1.5f);
    EXPECT_EQ(look->order, 3);

    auto* m = chef->GetComponent<TestMover>();
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->speedAtCreate, 2.5f);  // fields are in place before the lifecycle runs
    EXPECT_EQ(m->Count, 3);
    EXPECT_TRUE(m->Loop);
    EXPECT_EQ(m->Label, "wok");
    EXPECT_EQ(m->Offset, Vec2(1, -1));
    EXPECT_EQ(m->Target, Vec3(4, 5, 0));
    EXPECT_EQ(m->Tint, (Color{1, 128 / 255.0f, 0, 128 / 255.0f}));
    EXPECT_EQ(m->mood, Mood::Busy);
    // The largest value a uint8_t holds, so the upper limit itself must be accepted. The bad-input
    // table covers the next number, 256.
    EXPECT_EQ(m->Small, 255);
    EXPECT_DOUBLE_EQ(m->Precise, 0.125);
    EXPECT_EQ(m->Next.get(), stove);                                 // forward object reference
    EXPECT_EQ(m->Partner.get(), helper->GetComponent<TestMover>());  // forward component reference
    ASSERT_EQ(m->Stops.size(), 3u);
    EXPECT_EQ(m->Stops[0].get(), stove);
    // A null in the list keeps its place as an empty reference. Were it dropped, the list would
    // have two entries and chef would move from index 2 to 1.
    EXPECT_FALSE(m->Stops[1]);
    EXPECT_EQ(m->Stops[2].get(), chef);
    ASSERT_EQ(m->Steps.size(), 2u);
    EXPECT_EQ(m->Steps[0].label, "heat");
    EXPECT_FLOAT_EQ(m->Steps[0].seconds, 1.5f);
    EXPECT_EQ(m->Steps[0].target.get(), stove);
    EXPECT_EQ(m->Steps[1].label, "stir");
    EXPECT_FALSE(m->Steps[1].target);
    EXPECT_EQ(m->Counts, (std::vector<int>{1, 2, 3}));

    GameObject* hat = Child(*chef, 0);
    EXPECT_EQ(hat->name(), "Hat");
    EXPECT_EQ(hat->transform().localPosition(), Vec3(0, 1, 0.5f));
    // The hat is inactive by its own flag, so it must read as inactive in the hierarchy too,
    // whatever its parent's state.
    EXPECT_FALSE(hat->activeSelf());
    EXPECT_FALSE(hat->activeInHierarchy());

    // A prefab use: key override, set overrides by component type, shorthand and child path.
    auto* km = knife->GetComponent<TestMover>();
    ASSERT_NE(km, nullptr);
    EXPECT_EQ(knife->transform().localPosition(), Vec3(3, 0, 0));
    EXPECT_FLOAT_EQ(km->Speed, 9);
    EXPECT_EQ(knife->GetComponent<TestLook>()->image, "knife_gold.svg");
    EXPECT_FLOAT_EQ(knife->GetComponent<TestLook>()->width, 2);  // untouched prefab value
    EXPECT_EQ(Child(*knife, 0)->name(), "Grip");
    // The prefab's own ids resolve inside each use.
    EXPECT_EQ(km->Next.get(), Child(*knife, 0));
    // The root's Partner leads back to its own mover: an id inside a prefab may name the object
    // that holds the reference.
    EXPECT_EQ(km->Partner.get(), km);

    auto* sm = spare->GetComponent<TestMover>();
    // This knife keeps Speed 1 while the other has 9, and its references lead to its own child and
    // mover. Overrides and ids of one prefab use must not leak into another.
    EXPECT_FLOAT_EQ(sm->Speed, 1);
    EXPECT_EQ(Child(*spare, 0)->name(), "Handle");
    EXPECT_EQ(sm->Next.get(), Child(*spare, 0));
    EXPECT_EQ(sm->Partner.get(), sm);
    EXPECT_EQ(spare->GetComponent<TestLook>()->image, "knife.svg");

    // The scene reaches into a prefab instance with "use/inner".
    auto* hm = helper->GetComponent<TestMover>();
    EXPECT_EQ(hm->mood, Mood::Calm);
    // Compares with the very component found on the Knife object, not an equal one. With three
    // knife-like movers in the scene, a reference bound to the wrong use would show up here.
    EXPECT_EQ(hm->Partner.get(), km);
    EXPECT_EQ(hm->Next.get(), Child(*knife, 0));
    // The component itself is switched off, which is enough to make IsActiveAndEnabled false even
    // if its object is active.
    EXPECT_FALSE(hm->enabled());
    EXPECT_FALSE(hm->IsActiveAndEnabled());

    EXPECT_EQ(stove->GetComponent<TestMover>()->Tint, (Color{0.5f, 0.25f, 1, 1}));

    // A prefab whose root is itself a prefab use.
    auto* bm = block->GetComponent<TestMover>();
    // Two layers of prefab are merged into one object here. Next and Partner must lead to the
    // block's own child and mover, so inner ids still resolve after the merge.
    EXPECT_EQ(bm->Count, 7);
    EXPECT_FLOAT_EQ(bm->Speed, 1);
    EXPECT_EQ(bm->Next.get(), Child(*block, 0));
    EXPECT_EQ(bm->Partner.get(), bm);

    GameObject* camera = Root(w.world(), "Main Camera");
    ASSERT_NE(camera, nullptr);
    // The camera object must come before the objects of the scene's list, so code that walks the
    // roots in order meets it first.
    EXPECT_EQ(camera, w->RootObjects().front());
    EXPECT_EQ(camera->transform().localPosition(), Vec3(0, 1, -10));
    // If another class holds the name "Camera", GetComponent<TestCamera> would find nothing, so
    // the field checks run just when the type registered here is in use.
    if (ourCamera) {
        auto* cam = camera->GetComponent<TestCamera>();
        ASSERT_NE(cam, nullptr);
        EXPECT_FLOAT_EQ(cam->orthographicSize, 6.5f);
        EXPECT_EQ(cam->background, (Color{0xf6 / 255.0f, 0xe7 / 255.0f, 0xc9 / 255.0f, 1}));
    }
}

TEST_F(SceneFilesTest, BuildListNamesScenesByFileStemAndLoadsByNumber) {
    test::TestWorld w;
    auto files = std::make_unique<SceneFiles>(kFixtures / "good");
    // The build list can be asked for before the loader is attached to a world. These checks come
    // ahead of the move below, after which the pointer is empty.
    EXPECT_EQ(files->buildListError(), "");
    EXPECT_EQ(files->BuildList(), (std::vector<std::string>{"Kitchen", "Pantry"}));
    w->scenes().SetLoader(std::move(files));
    ASSERT_EQ(w->scenes().LoadNow("Kitchen"), "");
    // LoadScene makes a request that the next frame carries out, unlike LoadNow, so one frame must
    // run before the active scene is checked. Number 1 picks the second entry, Pantry.
    w->scenes().LoadScene(1);
    w.Frames(1);
    EXPECT_EQ(w->scenes().activeSceneName(), "Pantry");
    EXPECT_EQ(w->scenes().activeSceneIndex(), 1);
    EXPECT_EQ(Root(w.world(), "Chef"), nullptr);
    EXPECT_NE(Root(w.world(), "Shelf"), nullptr);
}

// --- bad input: one error naming the file, the pointer and what was expected ---

struct BadCase {
    // Also becomes the test's name, with each character that is not a letter or digit turned into
    // an underscore. Two texts that differ just in punctuation would therefore clash, and names
    // must be unique within the suite.
    const char* what;
    const char* scene;   // written to scenes/Case.json
    // Must match the start of the error, after the temporary folder is put in front. For faults
    // found through a prefab it names the prefab's file, not the scene.
    const char* where;   // "<file relative to the assets folder> at <pointer or line>"
    const char* expect;  // part of the message after it
};

const BadCase kBadCases[] = {
    {"malformed JSON", "{\n  \"objects\": [\n    { \"name\": \"a\",, }\n  ]\n}",
     "scenes/Case.json at line 3, column 19", "malformed JSON: syntax error"},
    {"scene is not an object", "[1, 2]", "scenes/Case.json: ", "expected a scene object"},
    {"unknown scene key", R"({"objets": []})", "scenes/Case.json at /objets", "(did you mean \"objects\"?)"},
    {"scene name differs from the file", R"({"name": "Other"})", "scenes/Case.json at /name",
     "expected the scene's file name \"Case\", got \"Other\""},
    {"unknown entry key", R"({"objects": [{"name": "a", "postion": [1, 2]}]})",
     "scenes/Case.json at /objects/0/postion",
     "unknown key \"postion\" in an object entry (did you mean \"position\"?)"},
    {"bad position", R"({"objects": [{"position": [1]}]})", "scenes/Case.json at /objects/0/position",
     "expected [x, y] or [x, y, z], got a list of 1"},
    {"bad active", R"({"objects": [{"active": "yes"}]})", "scenes/Case.json at /objects/0/active",
     "expected true or false"},
    {"children not a list", R"({"objects": [{"children": {}}]})", "scenes/Case.json at /objects/0/children",
     "expected a list of object entries, got an object"},
    {"unknown component type", R"({"objects": [{}, {"components": [{"type": "TestMovr"}]}]})",
     "scenes/Case.json at /objects/1/components/0/type",
     "unknown component type \"TestMovr\" (did you mean \"TestMover\"?)"},
    {"component without type", R"({"objects": [{"components": [{"Speed": 1}]}]})",
     "scenes/Case.json at /objects/0/components/0", "expected \"type\""},
    {"unknown field", R"({"objects": [{"components": [{"type": "TestMover", "Sped": 1}]}]})",
     "scenes/Case.json at /objects/0/components/0/Sped",
     "TestMover has no field \"Sped\" (did you mean \"Speed\"?)"},
    {"unknown shorthand field", R"({"objects": [{"look": {"imag": "a.svg"}}]})",
     "scenes/Case.json at /objects/0/look/imag", "TestLook has no field \"imag\" (did you mean \"image\"?)"},
    {"string for a number", R"({"objects": [{"components": [{"type": "TestMover", "Speed": "fast"}]}]})",
     "scenes/Case.json at /objects/0/components/0/Speed", "expected number, got \"fast\""},
    {"fraction for an integer", R"({"objects": [{"components": [{"type": "TestMover", "Count": 2.5}]}]})",
     "scenes/Case.json at /objects/0/components/0/Count", "expected an integer, got 2.5"},
    {"integer too wide for its field",
     R"({"objects": [{"components": [{"type": "TestMover", "Small": 256}]}]})",
     "scenes/Case.json at /objects/0/components/0/Small", "out of range"},
    {"number for a bool", R"({"objects": [{"components": [{"type": "TestMover", "Loop": 1}]}]})",
     "scenes/Case.json at /objects/0/components/0/Loop", "expected true or false, got 1"},
    {"three numbers for a Vec2",
     R"({"objects": [{"components": [{"type": "TestMover", "Offset": [1, 2, 3]}]}]})",
     "scenes/Case.json at /objects/0/components/0/Offset", "expected [x, y], got a list of 3"},
    {"short hex colour", R"({"objects": [{"components": [{"type": "TestMover", "Tint": "#12345"}]}]})",
     "scenes/Case.json at /objects/0/components/0/Tint", "expected a colour"},
    {"colour channel above 1", R"({"objects": [{"components": [{"type": "TestMover", "Tint": [1, 2, 0]}]}]})",
     "scenes/Case.json at /objects/0/components/0/Tint", "in 0..1"},
    {"unknown enum name", R"({"objects": [{"components": [{"type": "TestMover", "mood": "Bussy"}]}]})",
     "scenes/Case.json at /objects/0/components/0/mood",
     "expected one of \"Calm\" \"Busy\" (or its number), got \"Bussy\" (did you mean \"Busy\"?)"},
    {"unlisted enum number", R"({"objects": [{"components": [{"type": "TestMover", "mood": 7}]}]})",
     "scenes/Case.json at /objects/0/components/0/mood", "got 7"},
    {"list element of the wrong type",
     R"({"objects": [{"components": [{"type": "TestMover", "Counts": [1, "2"]}]}]})",
     "scenes/Case.json at /objects/0/components/0/Counts/1", "expected an integer, got \"2\""},
    {"unknown record field",
     R"({"objects": [{"components": [{"type": "TestMover", "Steps": [{"label": "a", "secnds": 1}]}]}]})",
     "scenes/Case.json at /objects/0/components/0/Steps/0/secnds",
     "TestStep has no field \"secnds\" (did you mean \"seconds\"?)"},
    {"reference without #", R"({"objects": [{"components": [{"type": "TestMover", "Next": "stove"}]}]})",
     "scenes/Case.json at /objects/0/components/0/Next",
     "expected object reference \"#id\" or null, got \"stove\""},
    {"dangling reference",
     R"({"objects": [{"id": "stove"}, {"components": [{"type": "TestMover", "Next": "#stov"}]}]})",
     "scenes/Case.json at /objects/1/components/0/Next",
     "no object with id \"stov\" (did you mean \"stove\"?)"},
    {"dangling reference in a record list",
     R"({"objects": [{"components": [{"type": "TestMover", "Steps": [{}, {"target": "#nowhere"}]}]}]})",
     "scenes/Case.json at /objects/0/components/0/Steps/1/target", "no object with id \"nowhere\""},
    {"component reference to an object without it",
     R"({"objects": [{"id": "plain", "name": "Plain"}, {"components": [{"type": "TestMover", "Partner": "#plain"}]}]})",
     "scenes/Case.json at /objects/1/components/0/Partner",
     "object \"#plain\" (\"Plain\") has no TestMover component"},
    {"duplicate id", R"({"objects": [{"id": "a"}, {"children": [{"id": "a"}]}]})",
     "scenes/Case.json at /objects/1/children/0/id", "duplicate id \"a\" (first at "},
    {"duplicate prefab use id",
     R"({"objects": [{"prefab": "tools/knife", "id": "k"}, {"prefab": "tools/knife", "id": "k"}]})",
     "scenes/Case.json at /objects/1/id", "duplicate id \"k\""},
    {"id with a slash", R"({"objects": [{"id": "a/b"}]})", "scenes/Case.json at /objects/0/id",
     "expected an id"},
    {"missing prefab file", R"({"objects": [{"prefab": "tools/spoon"}]})",
     "scenes/Case.json at /objects/0/prefab", "no prefab file"},
    {"prefab name with ..", R"({"objects": [{"prefab": "../scenes/Case"}]})",
     "scenes/Case.json at /objects/0/prefab", "expected a prefab name"},
    {"prefab cycle through roots", R"({"objects": [{"prefab": "cyc/a"}]})", "prefabs/cyc/b.json at /prefab",
     "prefab cycle: cyc/a -> cyc/b -> cyc/a"},
    {"prefab cycle through children", R"({"objects": [{"prefab": "cyc/c"}]})",
     "prefabs/cyc/c.json at /children/0/prefab", "prefab cycle: cyc/c -> cyc/c"},
    {"malformed prefab", R"({"objects": [{"prefab": "bad/malformed"}]})",
     "prefabs/bad/malformed.json at line 1, column", "(used at "},
    {"bad value inside a prefab", R"({"objects": [{"prefab": "bad/field"}]})",
     "prefabs/bad/field.json at /components/0/Speed", "expected number"},
    {"prefab reference to a scene object",
     R"({"objects": [{"id": "chef"}, {"prefab": "bad/outside", "id": "o"}]})",
     "prefabs/bad/outside.json at /components/0/Next", "no object with id \"chef\" in this prefab"},
    {"prefab-local id named from the scene without its use",
     R"({"objects": [{"prefab": "tools/knife", "id": "knife"}, {"components": [{"type": "TestMover", "Next": "#handle"}]}]})",
     "scenes/Case.json at /objects/1/components/0/Next",
     "no object with id \"handle\" (did you mean \"knife/handle\"?)"},
    {"bad value in a set override",
     R"({"objects": [{"prefab": "tools/knife", "set": {"TestMover.Speed": "x"}}]})",
     "scenes/Case.json at /objects/0/set/TestMover.Speed", "expected number, got \"x\""},
    {"bad value in a key override", R"({"objects": [{"prefab": "tools/knife", "position": "here"}]})",
     "scenes/Case.json at /objects/0/position", "expected [x, y] or [x, y, z]"},
    {"set path to a missing component",
     R"({"objects": [{"prefab": "tools/knife", "set": {"TestMovr.Speed": 1}}]})",
     "scenes/Case.json at /objects/0/set/TestMovr.Speed",
     "has no key or component \"TestMovr\" (did you mean \"TestMover\"?)"},
    {"set path past a list", R"({"objects": [{"prefab": "tools/knife", "set": {"children.3.name": "x"}}]})",
     "scenes/Case.json at /objects/0/set/children.3.name",
     "\"children\" is a list of 1; \"3\" is not an index in it"},
    {"set field that does not exist",
     R"({"objects": [{"prefab": "tools/knife", "set": {"TestMover.Sped": 1}}]})",
     "scenes/Case.json at /objects/0/set/TestMover.Sped", "TestMover has no field \"Sped\""},
    {"set without prefab", R"({"objects": [{"set": {"name": "x"}}]})", "scenes/Case.json at /objects/0/set",
     "this entry uses no \"prefab\""},
    {"unknown camera field", R"({"camera": {"zoom": 2}})", "scenes/Case.json at /camera/zoom",
     "Camera has no field \"zoom\""},
    {"number beyond a double", R"({"objects": [{"name": "a"}, {"position": [0, 1e400]}]})",
     "scenes/Case.json at /objects/1/position/1", "number 1e400 is out of range"},
    {"negative number beyond a double", R"({"camera": {"orthographicSize": -3e308}})",
     "scenes/Case.json at /camera/orthographicSize", "number -3e308 is out of range"},
    {"number beyond a float field", R"({"objects": [{"components": [{"type": "TestMover", "Speed": 1e300}]}]})",
     "scenes/Case.json at /objects/0/components/0/Speed", "number 1e+300 is out of range for this field"},
    {"position beyond a float", R"({"objects": [{"position": [1e39, 0]}]})",
     "scenes/Case.json at /objects/0/position", "expected [x, y] or [x, y, z]"},
    {"scale beyond a float", R"({"objects": [{"scale": -1e39}]})", "scenes/Case.json at /objects/0/scale",
     "expected a number, [x, y] or [x, y, z]"},
    {"number beyond a double in a prefab", R"({"objects": [{"prefab": "bad/overflow"}]})",
     "prefabs/bad/overflow.json at /components/0/Speed", "number 1e999 is out of range (used at "},
};

// Deriving from SceneFilesTest brings its SetUp along, so types are registered and counters are
// zero for each row. It is a separate class because GoogleTest keeps TEST_P suites apart from
// TEST_F ones.
class SceneFilesErrors : public SceneFilesTest, public ::testing::WithParamInterface<BadCase> {
protected:
    // Writes the full set for each row, broken prefabs included. Rows that use none of them must
    // still report their own fault, so a load must not trip over prefabs it does not refer to. Ids
    // and names here, such as "handle", are quoted by the table and must change together with it.
    static void WritePrefabs(const std::filesystem::path& dir) {
        WriteFile(dir / "prefabs/tools/knife.json",
                  R"({"name": "Knife", "components": [{"type": "TestMover", "Next": "#handle"}],
                      "children": [{"id": "handle", "name": "Handle"}]})");
        // This pair closes a loop through the roots: a uses b and b uses a. The error belongs to
        // b's "prefab" key, because that is where a name already on the chain turns up again.
        WriteFile(dir / "prefabs/cyc/a.json", R"({"prefab": "cyc/b"})");
        WriteFile(dir / "prefabs/cyc/b.json", R"({"prefab": "cyc/a"})");
        // The shortest loop, a prefab that uses itself as a child, giving the chain cyc/c ->
        // cyc/c.
        WriteFile(dir / "prefabs/cyc/c.json", R"({"name": "c", "children": [{"prefab": "cyc/c"}]})");
        WriteFile(dir / "prefabs/bad/malformed.json", R"({"name": })");
        WriteFile(dir / "prefabs/bad/field.json", R"({"components": [{"type": "TestMover", "Speed": "x"}]})");
        // No object in this prefab has the id "chef". The matching row puts one in the scene, and
        // the reference must still fail, since a prefab resolves its references among its own ids.
        WriteFile(dir / "prefabs/bad/outside.json",
                  R"({"components": [{"type": "TestMover", "Next": "#chef"}]})");
        WriteFile(dir / "prefabs/bad/overflow.json", R"({"components": [{"type": "TestMover", "Speed": 1e999}]})");
    }
};

// Runs one row: write the files, load the scene, then check the message and that the world is
// untouched. Each run has a fresh folder and world, so rows cannot affect each other.
TEST_P(SceneFilesErrors, GivesOneLocatedErrorAndBuildsNothing) {
    const BadCase& c = GetParam();
    test::TempDir dir;
    WritePrefabs(dir.path());
    WriteFile(dir.path() / "scenes/Case.json", c.scene);
    test::TestWorld w;
    w->scenes().SetLoader(std::make_unique<SceneFiles>(dir.path()));

    const std::string error = w->scenes().LoadNow("Case");

    const std::string where = (dir.path() / c.where).generic_string();
    // rfind with position 0 can match at the very start and nowhere else, so this is a test for a
    // prefix. The expected text on the next line may sit anywhere in the message.
    EXPECT_EQ(error.rfind(where, 0), 0u) << c.what << "\n  error: " << error << "\n  where: " << where;
    EXPECT_NE(error.find(c.expect), std::string::npos) << c.what << "\n  error: " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // Several rows fail in the second object or at reference resolution, after other entries have
    // been read. Whatever was staged by then must be gone from the world.
    EXPECT_EQ(w->ObjectCount(), 0u) << c.what << ": staged objects were not discarded";
    EXPECT_EQ(TestMover::creates, 0) << c.what;
    // No scene was active before, so a failed load must leave the name empty instead of setting it
    // to "Case".
    EXPECT_EQ(w->scenes().activeSceneName(), "");
}

// Makes one test per row. GoogleTest accepts just letters, digits and underscores in these names,
// hence the replacement: "prefab name with .." becomes prefab_name_with___.
INSTANTIATE_TEST_SUITE_P(Table, SceneFilesErrors, ::testing::ValuesIn(kBadCases),
                         [](const ::testing::TestParamInfo<BadCase>& param) {
                             std::string name;
                             // The cast to unsigned char is needed because isalnum has undefined
                             // behaviour for negative values, which a plain char may hold.
                             for (const char* p = param.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(SceneFilesTest, MissingSceneFileIsAnError) {
    test::TempDir dir;
    SceneFiles files(dir.path());
    test::TestWorld w;
    // Calls Build directly, without the scene manager, so the staged result can be examined. The
    // error is compared in full: with no file to point into, it has no pointer or line.
    const StagedScene s = files.Build(w.world(), "Nope");
    EXPECT_EQ(s.error, (dir.path() / "scenes/Nope.json").generic_string() + ": no such file");
    EXPECT_TRUE(s.roots.empty());
    // A name with a path in it is refused as a name, before the question of whether such a file
    // exists, so a scene cannot be picked from outside its folder.
    EXPECT_NE(files.Build(w.world(), "../Nope").error.find("is not a scene name"), std::string::npos);
}

TEST_F(SceneFilesTest, BadBuildListsAreReported) {
    // The build list must be a plain array of distinct scene names without folders. In the
    // unfinished text ["A", the five characters are read and the error falls on column 6, just
    // past the end.
    const struct {
        const char* text;
        const char* expect;
    } cases[] = {
        {R"({"scenes": ["A"]})", "build.json: expected a list of scene names"},
        {R"(["A", 3])", "build.json at /1: expected a scene name"},
        {R"(["A", "sub/B"])", "build.json at /1: expected a scene name"},
        {R"(["A", "B", "A"])", "build.json at /2: scene \"A\" is listed twice"},
        {R"(["A",)", "build.json at line 1, column 6: malformed JSON"},
        {R"(["A", 1e400])", "build.json at /1: number 1e400 is out of range"},
    };
    for (auto& c : cases) {
        test::TempDir dir;
        WriteFile(dir.path() / "scenes/build.json", c.text);
        SceneFiles files(dir.path());
        EXPECT_NE(files.buildListError().find(c.expect), std::string::npos)
            << c.text << " -> " << files.buildListError();
        // One bad entry voids the whole list: ["A", 3] must not leave "A" behind, or scene numbers
        // would refer to a partly read list.
        EXPECT_TRUE(files.BuildList().empty());
    }
    // A folder with no build list at all reports an error too, rather than passing as an empty
    // list.
    test::TempDir empty;
    EXPECT_NE(SceneFiles(empty.path()).buildListError().find("no such file"), std::string::npos);
}

// --- files that nest or fan out without end: an error at once, in the loader and in validation ---

std::string Nested(const std::string& open, const std::string& inner, const std::string& close, int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += open;
    text += inner;
    for (int i = 0; i < levels; ++i) text += close;
    return text;
}

// Each case is sent through both LoadNow and ValidateAll, which must stop at the same place with
// the same message. The sizes are far beyond the limits, so code that recursed or expanded without
// a check would run out of stack or time instead of failing an assertion.
TEST_F(SceneFilesTest, RunawayNestingAndFanOutFailWithTheirPlace) {
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> write;
        std::string where;   // relative to the assets folder
        std::string expect;
    } cases[] = {
        {"children 8000 deep",
         [](const std::filesystem::path& d) {
             // Each level adds both an object and a "children" array, so the JSON itself is about
             // 16000 levels deep. The expected place ends in a slash because it gives the
             // beginning of a longer pointer.
             WriteFile(d / "scenes/Case.json",
                       R"({"objects": [)" + Nested(R"({"name": "n", "children": [)", "{}", "]}", 8000) + "]}");
         },
         "scenes/Case.json at /objects/0/children/0/children/0/", "nested deeper than 64 levels"},
        {"a 200000-deep array as a prefab override",
         [](const std::filesystem::path& d) {
             // The prefab is valid and shallow, so the depth can come just from the override
             // value, which must be held to the same limit as the rest of the file.
             WriteFile(d / "prefabs/p/knife.json", R"({"name": "Knife"})");
             WriteFile(d / "scenes/Case.json", R"({"objects": [{"prefab": "p/knife", "set": {"name": )" +
                                                   Nested("[", "1", "]", 200000) + "}}]}");
         },
         "scenes/Case.json at /objects/0/set/name/0/0/0/", "nested deeper than 64 levels"},
        {"a set path 100000 steps long",
         [](const std::filesystem::path& d) {
             WriteFile(d / "prefabs/p/knife.json", R"({"name": "Knife", "look": {}})");
             // The path has 100001 steps but is a single key, so the JSON around it is shallow and
             // the nesting limit does not see it. Steps in a path need a limit of their own.
             std::string path = "look";
             for (int i = 0; i < 100000; ++i) path += ".x";
             WriteFile(d / "scenes/Case.json",
                       R"({"objects": [{"prefab": "p/knife", "set": {")" + path + R"(": 1}}]})");
         },
         "scenes/Case.json at /objects/0/set/look.x.x", "a path of more than 64 steps"},
        {"objects 100 deep through prefabs, each file shallow",
         [](const std::filesystem::path& d) {
             // Five files of 20 levels each add up to 100, though none comes near 64 alone. Files
             // 0 to 2 supply the first 60 levels, so the limit is passed inside deep/3. The depth
             // must therefore be counted across prefab uses and not started afresh in each file.
             for (int i = 0; i < 5; ++i) {
                 const std::string next = i < 4 ? R"({"prefab": "deep/)" + std::to_string(i + 1) + R"("})" : "{}";
                 WriteFile(d / ("prefabs/deep/" + std::to_string(i) + ".json"),
                           Nested(R"({"children": [)", next, "]}", 20));
             }
             WriteFile(d / "scenes/Case.json", R"({"objects": [{"prefab": "deep/0"}]})");
         },
         "prefabs/deep/3.json at /children/0/", "objects nested more than 64 levels deep"},
        {"a prefab fanning out 24 levels",
         [](const std::filesystem::path& d) {
             // Each file uses the next one twice, so objects double per level: 24 levels would
             // make 2^24 - 1, or 16777215. The depth stays well under 64 and there is no cycle, so
             // the limit on the total count is what must stop it. The expected place names just
             // the folder, leaving open which file passes the limit.
             for (int i = 0; i < 24; ++i) {
                 const std::string use = R"({"prefab": "fan/)" + std::to_string(i + 1) + R"("})";
                 WriteFile(d / ("prefabs/fan/" + std::to_string(i) + ".json"),
                           i < 23 ? R"({"children": [)" + use + ", " + use + "]}" : "{}");
             }
             WriteFile(d / "scenes/Case.json", R"({"objects": [{"prefab": "fan/0"}]})");
         },
         "prefabs/fan/", "more than 20000 objects in one scene"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        c.write(dir.path());
        // A valid list with the case's scene in it, so that the first validation error is the
        // case's own and not one about the build list.
        WriteFile(dir.path() / "scenes/build.json", R"(["Case"])");
        const std::string where = (dir.path() / c.where).generic_string();

        test::TestWorld w;
        w->scenes().SetLoader(std::make_unique<SceneFiles>(dir.path()));
        const std::string error = w->scenes().LoadNow("Case");
        // The message may contain a very long pointer, so the failure output is cut to 300
        // characters.
        EXPECT_EQ(error.rfind(where, 0), 0u) << error.substr(0, 300);
        EXPECT_NE(error.find(c.expect), std::string::npos) << error.substr(0, 300);
        EXPECT_EQ(w->ObjectCount(), 0u);

        const std::vector<std::string> errors = ValidateAll(dir.path());
        // ASSERT, because front() on an empty vector is undefined.
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.front().rfind(where, 0), 0u) << errors.front().substr(0, 300);
        EXPECT_NE(errors.front().find(c.expect), std::string::npos) << errors.front().substr(0, 300);
    }
}

// --- a failing load leaves the running scene alone ---

TEST_F(SceneFilesTest, FailedLoadKeepsTheRunningScene) {
    test::TestWorld w;
    w->scenes().SetLoader(std::make_unique<SceneFiles>(kFixtures / "bad"));
    ASSERT_EQ(w->scenes().LoadNow("Fine"), "");
    w.Frames(1);
    GameObject* counter = Root(w.world(), "Counter");
    ASSERT_NE(counter, nullptr);
    // Taken after the first scene is up and has run a frame. The counters are zeroed next because
    // loading Fine has already run its hooks, and just those caused by the failed switch should
    // count.
    const size_t objects = w->ObjectCount();
    TestMover::creates = TestMover::destroys = 0;

    // The request gives no error text back at this point; the failure happens during the frame, so
    // the test looks for it in the log further down.
    w->scenes().LoadScene("Broken");
    w.Frames(1);

    EXPECT_EQ(w->scenes().activeSceneName(), "Fine");
    EXPECT_EQ(w->scenes().activeSceneIndex(), 0);
    EXPECT_EQ(w->ObjectCount(), objects);
    // Compares pointers, not just names: the object must be the same one as before, not a rebuilt
    // copy. Other objects may hold references to it.
    EXPECT_EQ(Root(w.world(), "Counter"), counter);
    EXPECT_TRUE(counter->activeInHierarchy());
    EXPECT_TRUE(counter->GetComponent<TestMover>()->IsActiveAndEnabled());
    EXPECT_EQ(w->Find("Pot"), nullptr);
    // The half-built scene never ran a hook, and nothing of the running one was torn down.
    EXPECT_EQ(TestMover::creates, 0);
    EXPECT_EQ(TestMover::destroys, 0);
    EXPECT_TRUE(w.log().Contains("scene \"Broken\" not loaded"));
    EXPECT_TRUE(w.log().Contains("Broken.json at /objects/1/components/0/Next: no object with id \"lid\""));
}

// --- validation of a whole assets tree ---

TEST_F(SceneFilesTest, ValidateAllPassesAGoodTree) {
    EXPECT_EQ(ValidateAll(kFixtures / "good"), std::vector<std::string>{});
}

TEST_F(SceneFilesTest, ValidateAllListsEveryBadFile) {
    const std::string root = (kFixtures / "bad").generic_string() + "/";
    const std::vector<std::string> errors = ValidateAll(kFixtures / "bad");
    // The order is part of the check: scenes of the build list first, then scenes found on disk
    // but not listed, then prefabs. The loop gives two errors because each prefab is validated as
    // a starting point: from loop/a the cycle closes in b.json, and from loop/b it closes in
    // a.json.
    const std::vector<std::string> starts = {
        root + "scenes/Broken.json at /objects/1/components/0/Next: no object with id \"lid\"",
        root + "scenes/Missing.json: no such file",
        root + "scenes/Stray.json at line 2, column 37: malformed JSON",  // not listed, still checked
        root + "prefabs/loop/b.json at /children/0/prefab: prefab cycle: loop/a -> loop/b -> loop/a",
        root + "prefabs/loop/a.json at /prefab: prefab cycle: loop/b -> loop/a -> loop/b",
    };
    // Equal sizes rule out extra errors, such as one for the good scene in the same tree, and keep
    // the index below in range.
    ASSERT_EQ(errors.size(), starts.size()) << ::testing::PrintToString(errors);
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ(errors[i].rfind(starts[i], 0), 0u) << errors[i] << "\n  expected: " << starts[i];
}

// A set path that reaches into a child which is a prefab use of its own changes one value of that
// child's prefab and keeps the rest of it, its own overrides included.
TEST_F(SceneFilesTest, SetPathsIntoANestedPrefabUseChangeOneValueOfIt) {
    test::TempDir dir;
    const std::filesystem::path assets = dir.path();
    // Each value is given so that its source can be told later. Speed goes from 1 to 5 in the
    // rack, Count from 2 to 7 in the scene, and width 2 and order 4 must survive both layers.
    WriteFile(assets / "prefabs/kit/blade.json",
              R"({ "name": "Blade", "look": { "image": "blade.svg", "width": 2, "order": 4 },
                   "components": [ { "type": "TestMover", "Speed": 1, "Count": 2 } ] })");
    // The hook takes index 0, so the blade is child 1 and a path that ignored the index would
    // change the wrong object.
    WriteFile(assets / "prefabs/kit/rack.json", R"({ "name": "Rack", "children": [
        { "name": "Hook" },
        { "prefab": "kit/blade", "set": { "TestMover.Speed": 5 } } ] })");
    WriteFile(assets / "scenes/build.json", R"(["Shop"])");
    // A path is read step by step: children.1.TestMover.Count goes to the child list, its second
    // entry, the component of that type, then the field. All three paths pass through the same
    // nested use, so applying one must not undo another.
    WriteFile(assets / "scenes/Shop.json", R"({ "objects": [
        { "prefab": "kit/rack", "set": { "children.1.look.image": "gold.svg", "children.1.TestMover.Count": 7,
                                         "children.1.name": "Gold Blade" } } ] })");
    test::TestWorld w;
    w->scenes().SetLoader(std::make_unique<SceneFiles>(assets));
    ASSERT_EQ(w->scenes().LoadNow("Shop"), "");
    GameObject* rack = Root(w.world(), "Rack");
    ASSERT_NE(rack, nullptr);
    GameObject* blade = Child(*rack, 1);
    EXPECT_EQ(blade->name(), "Gold Blade");
    const auto* look = blade->GetComponent<TestLook>();
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->image, "gold.svg");
    EXPECT_FLOAT_EQ(look->width, 2) << "the rest of the look stays the prefab's";
    EXPECT_EQ(look->order, 4);
    const auto* mover = blade->GetComponent<TestMover>();
    EXPECT_EQ(mover->Count, 7);
    EXPECT_FLOAT_EQ(mover->Speed, 5) << "the nested use's own override still holds";

    // A bad value is placed at the scene's override, as any other.
    WriteFile(assets / "scenes/Shop.json", R"({ "objects": [
        { "prefab": "kit/rack", "set": { "children.1.TestMover.Count": "many" } } ] })");
    const std::vector<std::string> errors = ValidateAll(assets);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    // The whole set path is one key in the JSON, so it appears as a single part of the pointer
    // with its dots kept. The error names the scene, though the field belongs to a prefab two
    // files away.
    EXPECT_EQ(errors[0].rfind((assets / "scenes/Shop.json").generic_string() + " at /objects/0/set/children.1.TestMover.Count", 0), 0u)
        << errors[0];
}

TEST_F(SceneFilesTest, FieldNeedsAreCheckedWhereAScenesUseFillsThemIn) {
    test::TempDir dir;
    const std::filesystem::path assets = dir.path();
    // A kit prefab whose target only a using scene can give.
    WriteFile(assets / "prefabs/kit/jug.json",
              R"({ "name": "Jug", "components": [ { "type": "TestPourer", "Layers": [null, null] } ] })");
    WriteFile(assets / "scenes/build.json", R"(["Filled", "Unfilled"])");
    WriteFile(assets / "scenes/Filled.json", R"({ "objects": [
        { "id": "pot", "name": "Pot", "components": [ { "type": "TestMover" } ] },
        { "prefab": "kit/jug", "set": { "TestPourer.Into": "#pot", "TestPourer.Layers": ["#pot", "#pot"] } } ] })");
    // Two needs are unmet here: the pot has no TestMover, and Layers is left at the prefab's
    // nulls. One error is expected all the same, the one for Into, which is described first.
    WriteFile(assets / "scenes/Unfilled.json", R"({ "objects": [
        { "id": "pot", "name": "Pot" },
        { "prefab": "kit/jug", "set": { "TestPourer.Into": "#pot" } } ] })");

    const std::vector<std::string> errors = ValidateAll(assets);
    // The prefab on its own is fine; the scene that gives it an object without a TestMover is not,
    // and the error is placed at its override.
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_EQ(errors[0], (assets / "scenes/Unfilled.json").generic_string() +
                             " at /objects/1/set/TestPourer.Into: TestPourer needs the pot it pours into: "
                             "an object with TestMover");

    // A value the scene leaves to the prefab is placed in the prefab's file, with the use named.
    WriteFile(assets / "scenes/Unfilled.json", R"({ "objects": [
        { "id": "pot", "name": "Pot", "components": [ { "type": "TestMover" } ] },
        { "prefab": "kit/jug", "set": { "TestPourer.Into": "#pot" } } ] })");
    // With the pot given a TestMover, the need for Into is met and the one for Layers, hidden
    // until now, is reported.
    const std::vector<std::string> again = ValidateAll(assets);
    ASSERT_EQ(again.size(), 1u) << ::testing::PrintToString(again);
    // Compared in full, which fixes both places in the message: the prefab line that holds the
    // value, and the scene entry that used the prefab. The second is needed because the prefab
    // alone passes and just this use of it is at fault.
    EXPECT_EQ(again[0], (assets / "prefabs/kit/jug.json").generic_string() +
                            " at /components/0/Layers: TestPourer needs the pot's layers (in the prefab used at " +
                            (assets / "scenes/Unfilled.json").generic_string() + " at /objects/1/prefab)");
}

}  // namespace
}  // namespace ws
