#pragma once
// The shop: one of the authored shopping lists is drawn when the scene starts, its items become
// pickable and the list's grid shows their pictures. Each item that lands in the trolley is set
// in the trolley's next spot and ticks its cell; the fourth landing shows the button that goes on
// to the chosen dish.

#include <string>
#include <vector>

#include "game/interaction/controllers.h"
#include "game/scenes/collective_items.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_registry.h"

namespace ws {

class ShopScene : public Component, public ShopController {
public:
    static constexpr int kItemsBeforeFinal = 4;

    static Ref<ShopScene> instance;

    // --- scene data ---
    std::vector<ObjectRef> SelectedObjs;  // authored empty: the drawn set's items not yet bought
    std::vector<ObjectRef> GridITem;      // the list's cells, inactive; child 0 is the tick
    std::vector<ObjectRef> GridITem2;     // authored empty: the cells in use not yet ticked
    std::vector<CollectiveItems> AllItems;  // at least five sets
    ObjectRef Trolly;                     // every item's target; landed items become its children
    ObjectRef FinalBTn;                   // inactive; its parent carries NextSceneCalling
    std::vector<Vec3> TrollySpots;        // where landed items sit in the basket, in the trolley's space

    static void Describe(TypeInfo<ShopScene>& t);

    void OnFirstFrame() override;
    void ShopingComplete(GameObject& Obj) override;
    const std::vector<ObjectRef>& ItemsToPick() const override { return SelectedObjs; }
    // Bound to the final button.
    void NextBtncAlling();

    int drawnSet() const { return drawn_; }
    int landings() const { return counter; }

private:
    bool CheckSceneData(LoadProblem& problem);
    void TickCellOf(GameObject& item);
    void SetInBasket(GameObject& item);

    int counter = 0;   // landings reported
    int Targeted = 0;  // items in the drawn set
    int drawn_ = -1;
};

}  // namespace ws
