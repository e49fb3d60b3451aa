// Scene data the interaction components cannot work with fails the scene load, with the place
// and the reason, instead of a step that silently never comes.

#include <gtest/gtest.h>

#include "tests/game/interaction/spine_fixture.h"

namespace ws {
namespace {

// Loads small JSON scenes and checks the error text that comes back: a fragment of the expected
// reason for bad data, an empty string for good data. Scene wraps the entry under test with five
// shared objects it can refer to by id, and the table of BadScene rows feeds one such entry at a
// time to the parameterised test. Because the shared objects come first, the entry is always at
// index 5, which the test relies on when it checks the reported place.
struct BadScene {
    const char* name;
    const char* object;    // one more entry beside the shared ones
    const char* expected;  // part of the error
};

// A hint pointer, a pot and a burner every case may refer to.
std::string Scene(const std::string& object) {
    // The shared objects take indices 0 to 4. Adding or removing one moves the tested entry and
    // breaks the /objects/5 check in RejectTheLoad. The list ends in a comma, so the argument must
    // hold at least one entry; several work too when separated by commas.
    return R"({ "objects": [
        { "id": "hint", "name": "Hand" },
        { "id": "pot", "name": "Pot", "components": [ { "type": "BoxCollider2D", "isTrigger": true } ] },
        { "id": "flame", "name": "Flame", "sprite": { "color": [1, 1, 1, 0] } },
        { "id": "stream", "name": "Stream", "particles": { "playOnAwake": false } },
        { "id": "water", "name": "Water", "sprite": {} },
        )" +
           object + " ] }";
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadScene. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadScene& c, std::ostream* os) { *os << c.name; }

class SceneChecks : public ::testing::TestWithParam<BadScene> {};

TEST_P(SceneChecks, RejectTheLoad) {
    test::TestWorld tw;
    // The scene name given here turns up in the error as the file name, Bad.json.
    const std::string error = tw.LoadSceneJson("Bad", Scene(GetParam().object));
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    EXPECT_NE(error.find("Bad.json at /objects/5"), std::string::npos) << error;
    // Hand is the first shared object and valid in itself, so its absence shows that the load is
    // dropped as a whole and not just from the faulty entry on.
    EXPECT_EQ(tw->Find("Hand"), nullptr) << "nothing of the bad scene is loaded";
}

// A pouring container whose data is right but for the flags.
const std::string kPourStart =
    R"({ "name": "Jug", "components": [ { "type": "BoxCollider2D", "isTrigger": true },
    { "type": "PouringUsingBowl", "SecondObject": "#pot", "Indication": "#hint", "ReqParticle": "#stream",
      "ScaleUpObject": "#water", )";
// Must stay above kBadScenes, which keeps the c_str() pointers of this string and the next.
// Globals in one source file are initialised in order of definition, and these constants are never
// changed, so the pointers hold for the whole run.
const std::string kPourBoth = kPourStart + R"("Scaling": true, "Coloring": true } ] })";
// Coloring is left out here, not set to false: a missing flag counts as unset, and the error
// points at Scaling.
const std::string kPourNeither = kPourStart + R"("Scaling": false } ] })";
// The valid combination, exactly one flag set, used by WellFormedInteractionDataLoads.
const std::string kPourColoring = kPourStart + R"("Coloring": true } ] })";

// In paths such as components/1/Indication the 1 is the position in the entry's components list,
// where the collider is 0. Reordering the components of such a row changes the expected text.
// Order is itself the subject of MusicSourceBeforeItsKeeper, where the AudioSource is listed ahead
// of BgSoundController.
const BadScene kBadScenes[] = {
    {"StoveSwitchMisnamed",
     R"({ "name": "Switch", "sprite": {}, "components": [ { "type": "BoxCollider2D" },
          { "type": "StoveBtn", "burnerLayer": "#flame", "Indication": "#hint" } ] })",
     "must be named \"StoveBtn\""},
    {"StoveSwitchWithoutHint",
     R"({ "name": "StoveBtn", "sprite": {}, "components": [ { "type": "BoxCollider2D" },
          { "type": "StoveBtn", "burnerLayer": "#flame" } ] })",
     "components/1/Indication: the stove switch needs the hint pointer"},
    {"StoveSwitchWithoutBurner",
     R"({ "name": "StoveBtn", "sprite": {}, "components": [ { "type": "BoxCollider2D" },
          { "type": "StoveBtn", "Indication": "#hint" } ] })",
     "needs the burner flame"},
    {"BurnerWithoutSprite",
     R"({ "name": "StoveBtn", "components": [ { "type": "BoxCollider2D" },
          { "type": "StoveBtn", "Indication": "#hint", "burnerLayer": "#pot" } ] })",
     "has no SpriteRenderer component"},
    {"PourWithBothFlags", kPourBoth.c_str(), "components/1/Coloring: set only one of Scaling and Coloring"},
    {"PourWithNeitherFlag", kPourNeither.c_str(), "components/1/Scaling: set one of Scaling and Coloring"},
    {"PourWithoutHint",
     R"({ "name": "Jug", "components": [ { "type": "BoxCollider2D" },
          { "type": "PouringUsingBowl", "SecondObject": "#pot", "ReqParticle": "#stream", "ScaleUpObject": "#water",
            "Scaling": true } ] })",
     "components/1/Indication: PouringUsingBowl needs the hint pointer"},
    {"PourWithoutStream",
     R"({ "name": "Jug", "components": [ { "type": "BoxCollider2D" },
          { "type": "PouringUsingBowl", "SecondObject": "#pot", "Indication": "#hint", "ScaleUpObject": "#water",
            "Coloring": true } ] })",
     "needs its pouring particle effect"},
    {"PourWithARoundCollider",
     R"({ "name": "Jug", "components": [ { "type": "CircleCollider2D" },
          { "type": "PouringUsingBowl", "SecondObject": "#pot", "Indication": "#hint", "ReqParticle": "#stream",
            "ScaleUpObject": "#water", "Scaling": true } ] })",
     "needs a BoxCollider2D"},
    {"PlateWithoutHint",
     R"({ "name": "Plate", "components": [ { "type": "BoxCollider2D" },
          { "type": "PlateDrag", "otherGameObject": "#pot" } ] })",
     "PlateDrag needs the hint pointer"},
    {"IngredientWithoutTarget",
     R"({ "name": "Lid", "components": [ { "type": "BoxCollider2D" }, { "type": "IndItem" } ] })",
     "IndItem needs its target"},
    {"ShopItemWithoutTarget",
     R"({ "name": "Leek", "components": [ { "type": "BoxCollider2D" }, { "type": "IndITem2" } ] })",
     "IndITem2 needs its target"},
    {"DragWithoutCollider", R"({ "name": "Knife", "components": [ { "type": "ToolDrag" } ] })",
     "ToolDrag needs a 2D collider"},
    {"RollerWithoutTool",
     R"({ "name": "Pin", "components": [ { "type": "SpoonDrag" }, { "type": "BoxCollider2D" } ],
          "children": [ { "name": "Belua", "components": [ { "type": "BoxCollider2D" }, { "type": "colider" } ] } ] })",
     "needs a ToolDrag on its parent"},
    {"MusicSourceBeforeItsKeeper",
     R"({ "name": "Music", "components": [ { "type": "AudioSource", "clip": "music_loop.ogg" },
          { "type": "BgSoundController" } ] })",
     "put BgSoundController before the music's AudioSource"},
    {"ShortTaskSoundList",
     R"({ "name": "Sounds", "components": [ { "type": "SoundManager", "TaskSound": ["task_chime_1.wav"] } ] })",
     "TaskSound: needs at least 6 entries, has 1"},
};

// The row's name becomes part of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Interaction, SceneChecks, ::testing::ValuesIn(kBadScenes),
                         [](const auto& p) { return std::string(p.param.name); });

// The counterpart to the table: it guards against checks so strict that they refuse usable data.
// The roller's parent carries the ToolDrag that RollerWithoutTool lacks, and the pour sets a
// single flag.
TEST(SceneChecks, WellFormedInteractionDataLoads) {
    test::TestWorld tw;
    // Passes four entries in one string, so they land at indices 5 to 8 after the shared objects.
    const std::string error = tw.LoadSceneJson("Good", Scene(R"(
        { "name": "StoveBtn", "sprite": {}, "components": [ { "type": "BoxCollider2D" },
            { "type": "StoveBtn", "burnerLayer": "#flame", "Indication": "#hint", "StvBtn": "kitchen/basket.svg" } ] },
        )" + kPourColoring + R"(,
        { "name": "Plate", "components": [ { "type": "BoxCollider2D" },
            { "type": "PlateDrag", "otherGameObject": "#pot", "Indication": "#hint" } ] },
        { "name": "Roller", "components": [ { "type": "BoxCollider2D" }, { "type": "ToolDrag", "asRequiredFloot": 30 } ],
          "children": [ { "name": "Belua", "components": [ { "type": "BoxCollider2D" }, { "type": "colider" } ] } ] })"));
    EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace ws
