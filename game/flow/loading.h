#pragma once
// The splash scene's component: asks for the app-open ad once the splash has been seen for a
// while, then goes on to the main menu by name, whether or not an ad appeared.

#include "platform/engine/component.h"

namespace ws {

template <class T>
struct TypeInfo;

class Loading : public Component {
public:
    static constexpr float kOpenAdDelay = 4;
    static constexpr float kMenuDelay = 6;
    static constexpr float kMenuDelayWithoutAd = 5;

    static void Describe(TypeInfo<Loading>& t);

    void OnFirstFrame() override;

    // Delayed calls by name.
    void ShowOpenAd();
    void ChangeScene();
    // The splash without the app-open ad; for authored events, no code calls it.
    void StartWithoutOpenAd();
};

}  // namespace ws
