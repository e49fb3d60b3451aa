#pragma once
// The component behind every forward scene-change button: the dish buttons, the shop's and the
// dishes' final buttons, the home buttons. SelectAscene is the one scene change that clears the
// dish flags, so a dish scene (or the shop) is always left through it; it reports the finished
// scene and goes on through the loading scene half a second later, after the button's sound.

#include "platform/engine/component.h"

namespace ws {

template <class T>
struct TypeInfo;

class NextSceneCalling : public Component {
public:
    static constexpr float kLoadDelay = 0.5f;

    // --- scene data ---
    bool Analytic_Bool = false;  // report the opening of this scene on the first frame

    static void Describe(TypeInfo<NextSceneCalling>& t);

    void OnFirstFrame() override;

    // Bound to buttons.
    void SelectAscene(int temp);        // temp: the scene number to go to
    void CAllingnextScene2();           // load the loading scene; also the delayed call
    void ForSelectionScene(int temp);   // temp: the chosen dish's scene number
    void rate_us();
};

}  // namespace ws
