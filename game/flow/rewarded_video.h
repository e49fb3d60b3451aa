#pragma once
// The locks of the dish selection scene. Each lock button covers a dish button (its parent, whose
// button starts disabled) and is named after the stored key that opens it ("WatchAd (1)" ...).
// On the first frame every lock whose key holds 1 opens; pressing a lock offers a rewarded video,
// and a completed video stores the key and opens that lock at once. A video that fails to show
// flashes the no-internet panel for a second.

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/render/ui/button.h"

namespace ws {

template <class T>
struct TypeInfo;
struct LoadProblem;

class RewardedVideo : public Component {
public:
    static constexpr float kNoInternetSeconds = 1;

    // --- scene data ---
    std::vector<Ref<ui::Button>> rewardedBtn;  // the locks; each object's name is its unlock key
    std::vector<Ref<ui::Button>> SecondBTn;    // per lock, same index; button and animator start disabled
    ObjectRef nointernet;                      // starts inactive

    static void Describe(TypeInfo<RewardedVideo>& t);

    void OnFirstFrame() override;

    void checkSceneUnlocking();
    void OnPressed(int value);  // value: the lock's index in rewardedBtn
    // The rewarded video's success and failure actions.
    void Sucess();
    void unsucesfull();
    void turnoffimage();        // delayed call

private:
    bool CheckRefs(LoadProblem& problem);
    void Open(size_t lock);
};

}  // namespace ws
