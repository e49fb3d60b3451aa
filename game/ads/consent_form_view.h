#pragma once
// The consent form on screen: the consent service hands each form it shows to this component,
// which raises its panel; the panel's buttons answer it (Accept, or Decline) and lower it again.
// The service keeps the status the answer leads to, by name, in the stored settings. While the
// form is up it holds the screen: no ad is shown and no banner is drawn over it or takes its taps.
//
// It sits with the consent component in the splash scene and outlives scene loads, so a form left
// unanswered stays up over the menu.

#include <memory>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/services/consent/simulated_consent_service.h"

namespace ws {

template <class T>
struct TypeInfo;

class ConsentFormView : public Component, public ConsentFormPresenter {
public:
    ObjectRef panel;  // scene data: the form's panel, inactive in scene data

    static void Describe(TypeInfo<ConsentFormView>& t);
    void OnCreate() override;
    void OnDestroy() override;
    void Present(const std::shared_ptr<ShownConsentForm>& form) override;

    // Bound to the panel's buttons.
    void Accept();
    void Decline();
    bool showing() const { return static_cast<bool>(form_); }

private:
    void Answer(ConsentChoice choice);
    void HoldTheScreen(bool on);
    std::shared_ptr<ShownConsentForm> form_;
};

}  // namespace ws
