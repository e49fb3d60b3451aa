#pragma once
// The main menu: play, rate and privacy buttons, a banner a second after it opens, and the exit
// box on the back key. Four states: plain (check set: play, rate and the privacy button usable),
// exit box, privacy panel, and starting (play pressed: the loading scene follows 1 s later). The
// back key acts only in the plain state.

#include "platform/engine/component.h"
#include "platform/engine/handle.h"

namespace ws {

template <class T>
struct TypeInfo;
struct LoadProblem;

class MainMenu : public Component {
public:
    static constexpr float kBannerDelay = 1;
    static constexpr float kStartDelay = 1;

    // --- scene data ---
    ObjectRef box;         // the exit box with its confirm and cancel buttons; starts inactive
    bool check = true;     // the back key is armed: the menu is in its plain state
    ObjectRef play;        // with a button and an animator
    ObjectRef rate;        // with a button and an animator
    ObjectRef Policy;      // the privacy panel; starts inactive
    ObjectRef CloseBtns;   // the panel's close button; starts inactive
    ObjectRef Privacybtn;  // opens the panel

    static void Describe(TypeInfo<MainMenu>& t);

    void OnFirstFrame() override;
    void Update() override;

    // Bound to buttons.
    void loadedscene();
    void rate_us();
    void PrivacyPolicy();
    void CloseBtn();
    void Yess();
    void Noo();
    // Delayed calls by name.
    void ShowBanner();
    void SceneCall();

private:
    bool CheckRefs(LoadProblem& problem);
    void SetRateButton(bool on);
    void SetAnimators(bool on);
};

}  // namespace ws
