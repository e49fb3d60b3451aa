#pragma once
// The automated player: it plays the game through the input model only, as a person would. Each
// frame it looks at what the screen offers (a next or final button, objects it may drag and
// their targets, the hint pointer on a switch) and presses, drags in small steps, releases and
// taps by pushing raw pointer events. It never calls a controller or touches game state.
//
//   AutoPlayer player(world, {.dishes = 1});
//   while (player.BeforeFrame() == AutoPlayer::State::Playing) world.Frame(step);

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/input/input_source.h"
#include "platform/engine/math.h"

namespace ws {

class World;
class GameObject;

class AutoPlayer {
public:
    struct Options {
        std::optional<int> dishes;         // stop after this many finished dishes; none: play on
        double stuckSeconds = 120;         // game seconds without progress before giving up
        std::function<void(const std::string&)> print;  // one line, no newline; default: stdout
    };
    enum class State { Playing, Finished, Stuck };

    AutoPlayer(World& world, Options options);

    // Looks at the screen and pushes this frame's input; call before each frame.
    State BeforeFrame();

    State state() const { return state_; }
    const std::vector<std::string>& finishedDishes() const { return finished_; }
    const std::string& stuckReason() const { return stuckReason_; }

private:
    struct Gesture {
        std::deque<std::vector<RawInput>> frames;  // what to push on each coming frame
        std::string what;                          // for the stuck message
    };

    void Look();
    bool PressNextButton();
    bool DragOffered();
    bool TapHint();
    void Settle();

    void Tap(Vec2 screen, const std::string& what);
    void Drag(Vec3 fromWorld, Vec3 toWorld, const std::string& what, bool work);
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
    int cooldown_ = 0;                        // looks to wait after a gesture
    int sinceLook_ = 0;                       // frames since the last look
    std::map<uint32_t, std::pair<Vec3, int>> still_;  // object slot -> last position, looks unmoved
    std::set<uint32_t> pressed_;              // buttons pressed in this scene, by object slot
    bool choseDish_ = false;                  // a dish or lock was picked on this screen: wait for it
    std::set<int> dishesDone_;                // scene numbers whose final button was pressed
    std::vector<std::string> finished_;
    std::string lastScene_;
    std::string lastFingerprint_;
    std::string waitingFor_ = "the first frame";
    double lastProgress_ = 0;
    double lastHintTap_ = -100;
    std::string stuckReason_;
};

}  // namespace ws
