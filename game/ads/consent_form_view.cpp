/*
 * Puts the consent service's form on screen and carries the player's answer back to it. Present
 * keeps the form, holds the ad screen and raises the panel; both buttons lead to Answer, which
 * lowers the panel, releases the hold and answers the form. The component is the service's
 * presenter from its creation until its destruction.
 */
#include "game/ads/consent_form_view.h"

#include "platform/engine/game_object.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"
#include "platform/services/ads/ad_screen.h"

namespace ws {

void ConsentFormView::Describe(TypeInfo<ConsentFormView>& t) {
    t.Field("panel", &ConsentFormView::panel);
    t.Method("Accept", &ConsentFormView::Accept);
    t.Method("Decline", &ConsentFormView::Decline);
}

void ConsentFormView::OnCreate() {
    // The topmost ancestor is the one marked to survive scene loads, as a child would go with its
    // parent.
    GameObject* root = &gameObject();
    while (Transform* parent = root->transform().parent()) root = &parent->gameObject();
    root->DontDestroyOnLoad();
    if (auto* service = world().Service<SimulatedConsentService>()) service->SetPresenter(this);
}

void ConsentFormView::OnDestroy() {
    if (auto* service = world().Service<SimulatedConsentService>()) service->SetPresenter(nullptr);
    HoldTheScreen(false);
}

void ConsentFormView::Present(const std::shared_ptr<ShownConsentForm>& form) {
    form_ = form;
    HoldTheScreen(true);
    if (GameObject* p = panel.get()) p->SetActive(true);
}

void ConsentFormView::HoldTheScreen(bool on) {
    if (auto* screen = world().Service<AdScreen>()) screen->Hold(on);
}

void ConsentFormView::Accept() { Answer(ConsentChoice::Accept); }
void ConsentFormView::Decline() { Answer(ConsentChoice::Decline); }

void ConsentFormView::Answer(ConsentChoice choice) {
    if (GameObject* p = panel.get()) p->SetActive(false);
    HoldTheScreen(false);
    // A press with no form pending, such as a second tap, stops here, so each form is answered
    // once.
    if (!form_) return;
    // Cleared first: the answer may hand us the next form at once.
    std::shared_ptr<ShownConsentForm> form = std::move(form_);
    form_.reset();
    form->Answer(choice);
}

}  // namespace ws
