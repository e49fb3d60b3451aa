#include "game/scenes/dish_scene.h"

#include "game/audio/sound_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics2d/collider2d.h"
#include "platform/engine/world.h"

namespace ws {

void DishScene::OnFirstFrame() {
    Register();
    GameManager::Instance().*dishFlag_ = true;
    Intro();
}

void DishScene::ContainerPlaced() {
    ++counter;
    PlacedStep(counter);
}

void DishScene::Container() {
    ++counter;
    ContainerStep(counter);
}

void DishScene::VegiesPlacement() {
    ++Counter2;
    PlacementStep(Counter2);
    Invoke("changeSortingOrder", kSortingOrderDelay);
    Invoke("VegiePlaced", kVegiePlacedDelay);
}

void DishScene::CallingSpoonActivity() { SpoonStep(); }

void DishScene::changeSortingOrder() { SortingOrderStep(Counter2); }

void DishScene::VegiePlaced() { VegiePlacedStep(Counter2); }

void DishScene::CallingPs(GameObject& temp) {
    if (SoundManager* sound = SoundManager::instance.get()) sound->HighlightAt(temp.transform().position());
}

void DishScene::PointHintAt(const GameObject& at) {
    if (Indicator) Indicator->transform().SetPosition(at.transform().position());
}

void DishScene::ParkHint() {
    if (Indicator) Indicator->transform().SetPosition(kHintParked);
}

void DishScene::OfferDropZone() {
    if (ColliderToBeActive) SetColliderEnabled(*ColliderToBeActive, true);
}

void DishScene::ShowFinalButton() {
    if (finalBtn) finalBtn->SetActive(true);
}

void DishScene::SetColliderEnabled(GameObject& object, bool enabled) {
    if (auto* collider = object.GetComponent<Collider2D>()) collider->SetEnabled(enabled);
}

void DishScene::PlayLoop(int clip) {
    SoundManager* sound = SoundManager::instance.get();
    if (sound && clip < static_cast<int>(sound->LoopSound.size())) sound->PlayLoop(sound->LoopSound[static_cast<size_t>(clip)]);
}

void DishScene::StopLoop() {
    if (SoundManager* sound = SoundManager::instance.get()) sound->StopLoop();
}

void DishScene::PlayTaskCue() {
    if (SoundManager* sound = SoundManager::instance.get()) sound->PLayParticleAndSOund();
}

}  // namespace ws
