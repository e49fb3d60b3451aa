/*
 * Draws one shopping set on the first frame, puts its pictures into the list's cells and makes its
 * items draggable, then answers the landings in the trolley. OnFirstFrame fills SelectedObjs and
 * GridITem2 side by side, and both shrink as TickCellOf matches a landed item to a cell. The
 * running count in `counter` picks the basket spot, brings up the final button and decides whether
 * the trolley's collider goes back on. CheckSceneData has to pass first, because the first frame
 * relies on five sets, enough cells and a sprite on each item.
 */
#include "game/scenes/shop_scene.h"

#include <algorithm>
#include <string>

#include "game/audio/sound_manager.h"
#include "game/flow/next_scene_calling.h"
#include "game/interaction/ind_item2.h"
#include "game/interaction/step_actions.h"
#include "game/state/game_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics2d/collider2d.h"
#include "platform/engine/world.h"
#include "platform/render/animator.h"
#include "platform/engine/tween.h"
#include "platform/engine/type_registry.h"
#include "platform/render/sprite_renderer.h"

namespace ws {

namespace {
constexpr int kSetCount = 5;  // the draw is over the first five sets, however many are authored
constexpr float kIntoSpotSeconds = 0.25f;

// Points into the component's own image string, so the result is good only while that
// SpriteRenderer lives. Null means the object has no SpriteRenderer, which CheckSceneData uses as
// its test.
const std::string* SpriteOf(const GameObject& object) {
    const auto* sprite = object.GetComponent<SpriteRenderer>();
    return sprite ? &sprite->image : nullptr;
}

void Offer(GameObject& item) {
    if (auto* animator = item.GetComponent<Animator>()) animator->SetEnabled(true);
    GrantDrag(item);
    SetColliderEnabled(&item, true);
}

void PlayCue(const char* cue) {
    if (SoundManager* sound = SoundManager::instance.get()) sound->PlayCue(cue);
}
}  // namespace

Ref<ShopScene> ShopScene::instance;

void ShopScene::Describe(TypeInfo<ShopScene>& t) {
    t.Field("SelectedObjs", &ShopScene::SelectedObjs);
    t.Field("GridITem", &ShopScene::GridITem);
    t.Field("GridITem2", &ShopScene::GridITem2);
    t.Field("AllItems", &ShopScene::AllItems);
    t.Field("Trolly", &ShopScene::Trolly);
    t.Field("FinalBTn", &ShopScene::FinalBTn);
    t.Field("TrollySpots", &ShopScene::TrollySpots);
    t.Method("NextBtncAlling", &ShopScene::NextBtncAlling);
    t.AfterLoad(&ShopScene::CheckSceneData);
}

bool ShopScene::CheckSceneData(LoadProblem& problem) {
    // OnFirstFrame indexes AllItems with a draw over kSetCount, so a shorter list would be read
    // past its end.
    if (AllItems.size() < static_cast<size_t>(kSetCount)) {
        problem.path = "AllItems";
        problem.message = "the shop needs at least five item sets: the draw picks one of the first five";
        return false;
    }
    // Taken over all the sets, because the draw is not known at load time and one grid serves
    // whichever set comes up. With sets of 4, 6, 5, 5 and 5 items the grid needs 6 cells.
    size_t largest = 0;
    for (size_t s = 0; s < AllItems.size(); ++s) {
        largest = std::max(largest, AllItems[s].ITemCollection.size());
        for (size_t k = 0; k < AllItems[s].ITemCollection.size(); ++k) {
            const GameObject* item = AllItems[s].ITemCollection[k].get();
            if (!item || !item->GetComponent<IndITem2>() || !SpriteOf(*item)) {
                problem.path = "AllItems/" + std::to_string(s) + "/ITemCollection/" + std::to_string(k);
                problem.message = "every shop item needs a sprite and the shop-item drag IndITem2";
                return false;
            }
        }
    }
    if (GridITem.size() < largest) {
        problem.path = "GridITem";
        problem.message = "the list's grid needs a cell for every item of the largest set (" + std::to_string(largest) + ")";
        return false;
    }
    for (size_t k = 0; k < GridITem.size(); ++k) {
        if (!GridITem[k] || !SpriteOf(*GridITem[k]) || GridITem[k]->transform().childCount() == 0) {
            problem.path = "GridITem/" + std::to_string(k);
            problem.message = "every list cell needs a sprite and its tick mark as child 0";
            return false;
        }
    }
    if (!Trolly || !Trolly->GetComponent<Collider2D>()) {
        problem.path = "Trolly";
        problem.message = "the shop needs the trolley with a 2D collider: every item lands in it";
        return false;
    }
    if (!FinalBTn || !FinalBTn->transform().parent() ||
        !FinalBTn->transform().parent()->gameObject().GetComponent<NextSceneCalling>()) {
        problem.path = "FinalBTn";
        problem.message = "the shop's final button needs a parent with NextSceneCalling: it goes on to the dish";
        return false;
    }
    return true;
}

void ShopScene::OnFirstFrame() {
    instance = this;
    GameManager::Instance().shopScene = true;
    drawn_ = world().random().Range(0, kSetCount);
    const std::vector<ObjectRef>& set = AllItems[static_cast<size_t>(drawn_)].ITemCollection;
    for (size_t k = 0; k < set.size(); ++k) {
        SelectedObjs.push_back(set[k]);
        GameObject& cell = *GridITem[k];
        GridITem2.push_back(GridITem[k]);
        // The picture goes in before the cell is shown, and it is what TickCellOf later compares
        // with a landed item to find its cell.
        if (auto* sprite = cell.GetComponent<SpriteRenderer>()) sprite->SetImage(*SpriteOf(*set[k]));
        cell.SetActive(true);
    }
    for (const ObjectRef& item : SelectedObjs)
        if (item) Offer(*item);
    // Fixed here at the size of the drawn set, since SelectedObjs shrinks with the landings and
    // cannot give the total later.
    Targeted = static_cast<int>(SelectedObjs.size());
}

// The order matters. The item becomes the trolley's child and `counter` rises before SetInBasket,
// which moves in the trolley's space and works out the spot from the count. TickCellOf runs before
// the last loop, so a ticked item has already left SelectedObjs and is not made draggable again.
void ShopScene::ShopingComplete(GameObject& Obj) {
    if (Trolly) Obj.transform().SetParent(&Trolly->transform());
    ++counter;
    // Equality shows the button on the fourth landing alone. Shopping can go on after it: in a set
    // of six the trolley's collider is still switched back on after landings four and five.
    if (counter == kItemsBeforeFinal && FinalBTn) FinalBTn->SetActive(true);
    if (counter != Targeted && Trolly) SetColliderEnabled(Trolly.get(), true);
    SetInBasket(Obj);
    TickCellOf(Obj);
    for (const ObjectRef& item : SelectedObjs)
        if (item) GrantDrag(*item);
}

// Each landing takes the next spot, so the basket fills instead of stacking items on one point.
void ShopScene::SetInBasket(GameObject& item) {
    PlayCue("landing");
    if (!Trolly || TrollySpots.empty()) return;
    // `counter` already includes this landing, hence the minus one, and the remainder wraps round
    // when the spots run out. With three spots the fourth landing gives (4 - 1) % 3 = 0, the first
    // spot again.
    const Vec3 spot = TrollySpots[static_cast<size_t>(counter - 1) % TrollySpots.size()];
    world().tweens().LocalMove(item, spot, kIntoSpotSeconds);
}

// By picture: two items of a set with the same picture tick the first matching cell.
void ShopScene::TickCellOf(GameObject& item) {
    const std::string* picture = SpriteOf(item);
    for (size_t i = 0; i < SelectedObjs.size() && i < GridITem2.size(); ++i) {
        GameObject* cell = GridITem2[i].get();
        const std::string* cellPicture = cell ? SpriteOf(*cell) : nullptr;
        if (!picture || !cellPicture || *picture != *cellPicture) continue;
        if (Transform* tick = cell->transform().GetChild(0)) tick->gameObject().SetActive(true);
        PlayCue("tick");
        // The cell goes by index but the item by identity, as equal pictures can pair them
        // differently. If A and B share a picture and B lands first, cell 0 is ticked and removed,
        // B leaves SelectedObjs, and A is left with the second cell.
        GridITem2.erase(GridITem2.begin() + static_cast<std::ptrdiff_t>(i));
        std::erase(SelectedObjs, ObjectRef(&item));
        return;
    }
}

void ShopScene::NextBtncAlling() {
    if (!FinalBTn || !FinalBTn->transform().parent()) return;
    if (auto* next = FinalBTn->transform().parent()->gameObject().GetComponent<NextSceneCalling>())
        next->SelectAscene(GameManager::Instance().sceneNumber2);
}

}  // namespace ws
