#pragma once
// The pause button of the dish scenes and the shop, and the panel it opens: the dish stops (game
// time is frozen) while the panel is up, and the panel offers resume, home (to the dish selection,
// the one way out of a dish) and the sound and music switches. Game time comes back on resume, on
// home and when the scene goes away with the panel open.

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"

namespace ws {

template <class T>
struct TypeInfo;
class NextSceneCalling;
namespace ui {
class Image;
}

class PausePanel : public Component {
public:
    // --- scene data ---
    ObjectRef panel;                 // shown while paused
    Ref<NextSceneCalling> home;      // the scene change the home button goes through
    int homeScene = 1;               // the dish selection
    Ref<ui::Image> soundIcon;        // show the switches' state
    Ref<ui::Image> musicIcon;
    std::string soundOnSprite, soundOffSprite;
    std::string musicOnSprite, musicOffSprite;

    static void Describe(TypeInfo<PausePanel>& t);

    bool isOpen() const { return open_; }

    // Bound to buttons.
    void Open();
    void Resume();
    void Home();
    void ToggleSound();
    void ToggleMusic();

    void OnFirstFrame() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ShowSwitches();
    void GiveTimeBack();

    bool open_ = false;
    float pausedScale_ = 1;  // the time scale the panel froze, given back on close
};

}  // namespace ws
