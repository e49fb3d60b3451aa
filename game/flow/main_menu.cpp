/*
 * Runs the menu's buttons, its back key and the delayed start by switching scene objects and
 * components on and off. The flag check ties the states together: whatever opens a panel or starts
 * the game clears it, the two handlers that close a panel set it again, and Update reads it before
 * it opens the exit box. Starting takes two steps: loadedscene stores the target scene, and
 * SceneCall enters the loading scene a second later.
 */
#include "game/flow/main_menu.h"

#include "game/ads/vexa_ad_handler.h"
#include "game/analytics/analytics.h"
#include "game/flow/store_listing.h"
#include "game/state/game_manager.h"
#include "game/state/scene_catalogue.h"
#include "platform/engine/input/input_state.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"
#include "platform/render/animator.h"
#include "platform/render/ui/button.h"

namespace ws {

namespace {
void Show(const ObjectRef& object, bool on) {
    if (object) object->SetActive(on);
}

// Switches one component and leaves its object active, so the object can stay on screen without
// responding. A missing object or component is passed over.
template <class C>
void Enable(const ObjectRef& object, bool on) {
    if (!object) return;
    if (C* c = object->GetComponent<C>()) c->SetEnabled(on);
}
}  // namespace

void MainMenu::Describe(TypeInfo<MainMenu>& t) {
    t.Field("box", &MainMenu::box);
    t.Field("check", &MainMenu::check);
    t.Field("play", &MainMenu::play);
    t.Field("rate", &MainMenu::rate);
    t.Field("Policy", &MainMenu::Policy);
    t.Field("CloseBtns", &MainMenu::CloseBtns);
    t.Field("Privacybtn", &MainMenu::Privacybtn);
    t.Method("loadedscene", &MainMenu::loadedscene);
    t.Method("rate_us", &MainMenu::rate_us);
    t.Method("PrivacyPolicy", &MainMenu::PrivacyPolicy);
    t.Method("CloseBtn", &MainMenu::CloseBtn);
    t.Method("Yess", &MainMenu::Yess);
    t.Method("Noo", &MainMenu::Noo);
    // ShowBanner and SceneCall are started by Invoke under these exact strings, so a rename has to
    // be made in both places.
    t.Method("ShowBanner", &MainMenu::ShowBanner);
    t.Method("SceneCall", &MainMenu::SceneCall);
    t.AfterLoad(&MainMenu::CheckRefs);
}

// Stops at the first bad reference. The path is set before each test so that a failure already
// names its field, and is cleared once all have passed.
bool MainMenu::CheckRefs(LoadProblem& problem) {
    const struct {
        const char* field;
        const ObjectRef& ref;
        bool needsButton;
    } needs[] = {{"box", box, false},         {"play", play, true},           {"rate", rate, true},
                 {"Policy", Policy, false},   {"CloseBtns", CloseBtns, false}, {"Privacybtn", Privacybtn, false}};
    for (const auto& n : needs) {
        problem.path = n.field;
        if (!n.ref) {
            problem.message = "expected an object";
            return false;
        }
        if (n.needsButton && !n.ref->GetComponent<ui::Button>()) {
            problem.message = "expected an object with a Button";
            return false;
        }
    }
    problem.path.clear();
    return true;
}

void MainMenu::OnFirstFrame() { Invoke("ShowBanner", kBannerDelay); }

void MainMenu::Update() {
    if (!InputState::Of(world()).backKeyReleased() || !check) return;
    // Covers a panel that is showing while check is still true, for instance one left active in
    // the scene data.
    if (Policy && Policy->activeSelf()) return;
    world().log().Debug("upadate", &gameObject());
    // Cleared so that another release of the key does not run these steps again while the box is
    // up; Noo sets it back.
    check = false;
    Show(box, true);
    Show(play, false);
    SetRateButton(false);
    SetAnimators(false);
    Show(Privacybtn, false);
}

void MainMenu::loadedscene() {
    world().log().Debug("loadscene", &gameObject());
    Show(Privacybtn, false);
    check = false;
    SetRateButton(false);
    // Stored before the load because the loading scene prefetches and then loads whatever
    // sceneNumber holds.
    GameManager::Instance().sceneNumber = scenes::kDishSelection;
    Invoke("SceneCall", kStartDelay);
}

void MainMenu::SceneCall() {
    // Must be false before the loading scene's bar reaches its first mark: that pass then only
    // sets the flag, and the next one asks for an ad.
    GameManager::Instance().Adbool = false;
    world().scenes().LoadScene(scenes::kLoading);
    Analytics::LogLevelStart(world(), "MainMenu");
}

void MainMenu::ShowBanner() { VexaAdHandler::showBanner(world()); }

void MainMenu::rate_us() {
    world().log().Debug("rate", &gameObject());
    store_listing::Open(world());
}

void MainMenu::PrivacyPolicy() {
    Show(Policy, true);
    Show(CloseBtns, true);
    check = false;
    Show(play, false);
    SetRateButton(false);
    Show(Privacybtn, false);
}

// Reverses PrivacyPolicy switch by switch, so an object newly hidden there has to be brought back
// here.
void MainMenu::CloseBtn() {
    Show(Policy, false);
    Show(CloseBtns, false);
    Show(play, true);
    SetRateButton(true);
    Show(Privacybtn, true);
    check = true;
}

void MainMenu::Yess() {
    world().log().Debug("yes", &gameObject());
    world().Quit();
}

// Reverses what Update did for the exit box, including the animators, which the privacy panel
// leaves alone.
void MainMenu::Noo() {
    Show(box, false);
    world().log().Debug("no", &gameObject());
    check = true;
    Show(play, true);
    SetRateButton(true);
    SetAnimators(true);
    Show(Privacybtn, true);
}

void MainMenu::SetRateButton(bool on) { Enable<ui::Button>(rate, on); }

void MainMenu::SetAnimators(bool on) {
    Enable<Animator>(play, on);
    Enable<Animator>(rate, on);
}

}  // namespace ws
