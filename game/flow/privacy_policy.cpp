/*
 * Swaps a scene's listed buttons for the privacy panel and back. The consent manager is looked up
 * at each use and may be absent, in which case the panel still opens and only the consent part
 * drops out.
 */
#include "game/flow/privacy_policy.h"

#include "game/ads/gdpr_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/type_registry.h"

namespace ws {

namespace {
void Show(const ObjectRef& object, bool on) {
    if (object) object->SetActive(on);
}
}  // namespace

void PrivacyPolicy::Describe(TypeInfo<PrivacyPolicy>& t) {
    t.Field("PrivacyImage", &PrivacyPolicy::PrivacyImage);
    t.Field("arrayOfButtonsToHide", &PrivacyPolicy::arrayOfButtonsToHide);
    t.Field("CloseBtns", &PrivacyPolicy::CloseBtns);
    t.Field("ConsentBtn", &PrivacyPolicy::ConsentBtn);
    t.Method("PrivacyPolicyCalling", &PrivacyPolicy::PrivacyPolicyCalling);
    t.Method("CloseBtn", &PrivacyPolicy::CloseBtn);
    t.Method("ChangeConsent", &PrivacyPolicy::ChangeConsent);
}

void PrivacyPolicy::PrivacyPolicyCalling() {
    Show(PrivacyImage, true);
    Show(CloseBtns, true);
    for (const ObjectRef& o : arrayOfButtonsToHide) Show(o, false);
    const GDPRManager* consent = GDPRManager::instance.get();
    // Set on each opening, so the button is hidden again whenever the choice cannot be changed.
    Show(ConsentBtn, consent && consent->CanChangeChoice());
}

void PrivacyPolicy::ChangeConsent() {
    if (GDPRManager* consent = GDPRManager::instance.get()) consent->ShowPrivacyOptionsForm();
}

void PrivacyPolicy::CloseBtn() {
    Show(PrivacyImage, false);
    Show(CloseBtns, false);
    // Switches on each listed object, even one that was hidden before the panel opened, so the
    // list suits only objects that belong on screen while it is closed.
    for (const ObjectRef& o : arrayOfButtonsToHide) Show(o, true);
}

}  // namespace ws
