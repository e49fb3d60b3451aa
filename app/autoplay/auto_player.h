#pragma once
// The automated player: it plays the game through the input model only, as a person would. Each
// frame it looks at what the screen offers (a next or final button, objects it may drag and
// their targets, the hint pointer on a switch) and presses, drags in small steps, releases and
// taps by pushing raw pointer events. It never calls a controller or touches game state.
//
// With `followHints` it plays as a first-time player: it presses where the hint hand's fingertip
// is drawn (or on the selection sparkle), follows the hand while holding, and releases where the
// hand then points; in the shop it picks the items the shopping list shows. When it would have
// acted but no hint has been visible for a second, it stops with "no visible hint".
//
//   AutoPlayer player(world, {.dishes = 1});
//   while (player.BeforeFrame() == AutoPlayer::State::Playing) world.Frame(step);

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/input/input_source.h"
#include "platform/engine/math.h"
#include "platform/engine/services.h"

namespace ws {

class World;
class GameObject;
class ShownAd;
namespace ui {
class Button;
}

class AutoPlayer {
public:
    struct Options {
        std::optional<int> dishes;         // stop after this many finished dishes; none: play on
        double stuckSeconds = 120;         // game seconds without progress before giving up
        bool followHints = false;          // act only on what the hint hand or the shopping list shows
        std::optional<uint64_t> choiceSeed;  // none: always the first way on (the next open dish, Accept)
        std::function<void(const std::string&)> print;  // one line, no newline; default: stdout
    };
    enum class State { Playing, Finished, Stuck };
    // What the player did besides cooking, for a soak's report.
    struct Tally {
        int closeTaps = 0;       // on a full-screen ad's close button
        int consentAnswers = 0;
        int lockPresses = 0;     // rewarded videos asked for on the selection screen
        int homeTrips = 0;       // back to the menu after a dish
        std::map<std::string, int> scenesEntered;  // by scene name
    };

    AutoPlayer(World& world, Options options);

    // Looks at the screen and pushes this frame's input; call before each frame.
    State BeforeFrame();

    State state() const { return state_; }
    const std::vector<std::string>& finishedDishes() const { return finished_; }
    const std::string& stuckReason() const { return stuckReason_; }
    const Tally& tally() const { return tally_; }

private:
    struct Gesture {
        std::deque<std::vector<RawInput>> frames;  // what to push on each coming frame
        std::string what;                          // for the stuck message
    };
    // A press held on an object while the finger goes where the hint hand shows.
    struct Follow {
        bool active = false;
        SlotId object;  // the pressed object
        Vec3 finger;
        Vec3 aim;
        int frames = 0;    // since the press
        int atAim = 0;     // frames with the finger on the aim
        bool tool = false;
        std::string what;
    };

    // What the all-knowing player would do next: a drag of an offered object to its target, or a
    // tap on the switch under the hint pointer.
    struct Move {
        enum class Kind { None, Drag, Tap } kind = Kind::None;
        GameObject* object = nullptr;  // Drag: the object; Tap: nothing
        GameObject* target = nullptr;
        Vec3 from, to;                 // world points
        bool tool = false;             // worked over its target
        bool lifts = false;            // a roller: lifted now and then, as only new touches spread
        float swing = 0;               // how far either way, for a tool
        std::string what;
    };

    void Look();
    void PlayGestureFrame();
    bool PressNextButton();
    // On the selection screen: the open dish or lock to take, if it is time to take one.
    ui::Button* PickOnSelection(const std::map<int, ui::Button*>& openDishes, const std::vector<ui::Button*>& locks);
    void CloseFullScreenAd();
    Move NextMove();
    bool DragOffered();
    bool TapHint();
    void Settle();

    // --- following the hints ---
    bool FollowHint();
    bool PickFromShoppingList(const Move& expected);
    // Where a first-time player sees the hint: the hand's drawn fingertip, or the sparkle.
    std::optional<Vec3> VisibleHint() const;
    bool Covered(Vec3 worldPoint) const;
    void StartFollowing(GameObject& object, Vec3 finger, bool tool, const std::string& what);
    void StepFollowing();

    void Tap(Vec2 screen, const std::string& what);
    // With `swing`, the object is worked that far either way over the end point before the release;
    // `lifts` lifts it now and then, for a roller that spreads its layer only on new touches.
    void Drag(Vec3 fromWorld, Vec3 toWorld, const std::string& what, float swing = 0, bool lifts = false);
    Vec2 ToScreen(Vec3 worldPoint) const;
    bool OnScreen(Vec3 worldPoint) const;
    bool Settled(const GameObject& object) const;
    std::string Fingerprint() const;
    void Print(const std::string& line) const;

    World& world_;
    Options options_;
    State state_ = State::Playing;
    bool stopAfterGesture_ = false;           // the last dish's final button is being pressed
    Gesture gesture_;
    Follow follow_;
    double hintLostSince_ = -1;  // game time since which a move is due but no hint shows
    Vec3 lastHint_;
    int hintStill_ = 0;          // looks the hint has stayed where it is
    int cooldown_ = 0;                        // looks to wait after a gesture
    int sinceLook_ = 0;                       // frames since the last look
    std::map<uint32_t, std::pair<Vec3, int>> still_;  // object slot -> last position, looks unmoved
    std::map<uint32_t, double> pressedAt_;    // buttons pressed in this scene: slot -> game time
    double nextPickAt_ = 0;                   // game time of the next pick on the selection screen
    bool finishedHere_ = false;               // this dish's final button has been pressed
    std::optional<Random> choices_;
    std::weak_ptr<ShownAd> adSeen_;           // the full-screen ad on screen, and real times:
    double adSeenAt_ = 0;                     // since it is up,
    double lastCloseTap_ = -1, firstCloseTap_ = -1;  // of the close taps
    std::set<int> dishesDone_;                // scene numbers whose final button was pressed
    std::vector<std::string> finished_;
    std::string lastScene_;
    std::string lastFingerprint_;
    std::string waitingFor_ = "the first frame";
    double lastProgress_ = 0;
    double lastHintTap_ = -100;
    std::string stuckReason_;
    Tally tally_;
};

}  // namespace ws
