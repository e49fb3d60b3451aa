#pragma once
// A small message at the bottom of the screen that goes away by itself, for news the player
// should have but need not act on ("This device could not open the link."). It floats above every
// screen and panel, takes no presses, and survives a scene change; a new message replaces the
// one on show and starts its time again.
//
//   ui::Toast::Show(world(), "This device could not open the link.");

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"

namespace ws::ui {

class Text;

class Toast : public Component {
public:
    static constexpr double kSeconds = 2.5;  // real seconds, whatever the time scale
    static constexpr int kSortOrder = 400;   // above the panels, below the consent form

    static void Show(World& world, std::string message);
    // The toast on show, if any (for tests).
    static Toast* Current(World& world);
    const std::string& message() const;

    void Update() override;

private:
    Ref<Text> text_;
    double until_ = 0;
};

}  // namespace ws::ui
