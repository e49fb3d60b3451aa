#pragma once
// Asks for a new interstitial 3.3 s of game time after the stored setting "loadInterstitialAD"
// is set to 5, then clears the setting: one request each time it is set. The count stops while
// the setting is clear (and while the game's time scale is 0) and keeps what it had.

#include "platform/engine/component.h"

namespace ws {

template <class T>
struct TypeInfo;

class LoadInterstitial : public Component {
public:
    static constexpr const char* kTrigger = "loadInterstitialAD";
    static constexpr int kAsk = 5;
    static constexpr float kDelay = 3.3f;

    float count = 0;         // game seconds counted while the trigger is set
    bool intLoaded = false;  // a request has been made; never cleared

    static void Describe(TypeInfo<LoadInterstitial>& t);
    void Update() override;

private:
    bool check = false;  // the request for the current trigger is made
};

}  // namespace ws
