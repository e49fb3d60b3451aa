#include "game/flow/privacy_policy.h"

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
    t.Method("PrivacyPolicyCalling", &PrivacyPolicy::PrivacyPolicyCalling);
    t.Method("CloseBtn", &PrivacyPolicy::CloseBtn);
}

void PrivacyPolicy::PrivacyPolicyCalling() {
    Show(PrivacyImage, true);
    Show(CloseBtns, true);
    for (const ObjectRef& o : arrayOfButtonsToHide) Show(o, false);
}

void PrivacyPolicy::CloseBtn() {
    Show(PrivacyImage, false);
    Show(CloseBtns, false);
    for (const ObjectRef& o : arrayOfButtonsToHide) Show(o, true);
}

}  // namespace ws
