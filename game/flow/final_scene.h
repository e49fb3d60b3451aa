#pragma once
// The final presentation scene: shows the finished dish's picture and, on its next button, goes
// straight on to the next dish of the cycle 3, 5, 6, 7, 8, 3 through the loading scene. A dish
// outside the cycle shows no picture, and the next button then brings the player back here.

#include <optional>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"

namespace ws {

template <class T>
struct TypeInfo;
struct LoadProblem;

class FinalScene : public Component {
public:
    // --- scene data ---
    std::vector<ObjectRef> AllDishes;  // pictures of dishes 3, 5, 6, 7, 8 in that order; inactive
    ObjectRef FinalBtn;                // the next button

    static void Describe(TypeInfo<FinalScene>& t);

    // The dish's entry in AllDishes, and the dish after it; none outside the cycle.
    static std::optional<size_t> CycleIndex(int dish);
    static std::optional<int> NextDish(int dish);

    void OnFirstFrame() override;

    // Bound to the next button; works once.
    void NextBtnCAlling();

private:
    bool CheckRefs(LoadProblem& problem);
    void ShowPicture(size_t index);
};

}  // namespace ws
