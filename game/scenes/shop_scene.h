#pragma once
// The shop: one of the authored shopping lists is drawn when the scene starts, its items become
// pickable and the list's grid shows their pictures. Each item that lands in the trolley ticks
// its cell; the fourth landing shows the button that goes on to the chosen dish.

#include <vector>

#include "game/scenes/collective_items.h"
#include "game/scenes/dish_scene.h"

namespace ws {

class ShopScene : public DishScene {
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

    ShopScene() : DishScene(&GameManager::shopScene) {}
    static void Describe(TypeInfo<ShopScene>& t);
    static void ResetForNewRun() { instance = nullptr; }

    void ShopingComplete(GameObject& Obj) override;
    const std::vector<ObjectRef>& ItemsToPick() const override { return SelectedObjs; }
    // Bound to the final button.
    void NextBtncAlling();

    int drawnSet() const { return drawn_; }
    int landings() const { return counter; }

protected:
    void Register() override { instance = this; }
    void Intro() override;

private:
    bool CheckSceneData(LoadProblem& problem);
    void TickCellOf(GameObject& item);

    int counter = 0;   // landings reported
    int Targeted = 0;  // items in the drawn set
    int drawn_ = -1;
};

}  // namespace ws
