/*
 * Runs the consent sequence as a chain of callbacks: update the consent info, load a form, show
 * it, and load again after a dismissal. LoadForm is the shared step, and the member function given
 * to it decides whether the form appears only while consent is required or in any case. Each
 * callback holds a handle and does nothing once the component is gone.
 */
#include "game/ads/gdpr_manager.h"

#include <utility>

#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"

namespace ws {

Ref<GDPRManager> GDPRManager::instance;

void GDPRManager::Describe(TypeInfo<GDPRManager>& t) {
    t.Method("InitializeConsentForm", &GDPRManager::InitializeConsentForm);
    t.Method("ShowPrivacyOptionsForm", &GDPRManager::ShowPrivacyOptionsForm);
}

void GDPRManager::OnCreate() {
    if (!instance) instance = this;
}

void GDPRManager::OnFirstFrame() { InitializeConsentForm(); }

void GDPRManager::InitializeConsentForm() {
    ConsentService* service = world().Service<ConsentService>();
    if (!service) return;
    ConsentRequestParameters parameters;
    parameters.tagForUnderAgeOfConsent = false;
    parameters.debugSettings.geography = DebugGeography::EEA;
    // Answers come on the main thread; a handle, as the component may be gone by then.
    service->Update(parameters, [self = Ref<GDPRManager>(this)](std::optional<ConsentError> error) {
        if (GDPRManager* m = self.get()) m->OnConsentInfoUpdated(error);
    });
}

void GDPRManager::OnConsentInfoUpdated(const std::optional<ConsentError>& error) {
    if (error) {
        world().log().Error(error->ToString(), &gameObject());
        return;
    }
    ConsentService* service = world().Service<ConsentService>();
    // With no form on offer the sequence ends here without a log line.
    if (service && service->IsConsentFormAvailable()) LoadConsentForm();
}

void GDPRManager::LoadConsentForm() { LoadForm(&GDPRManager::ShowIfRequired); }

// `then` runs only after OnLoadConsentForm has kept a form, which is why ShowStoredForm can use
// _consentForm without a null test.
void GDPRManager::LoadForm(void (GDPRManager::*then)()) {
    ConsentService* service = world().Service<ConsentService>();
    if (!service) return;
    service->LoadForm([self = Ref<GDPRManager>(this), then](std::shared_ptr<ConsentForm> form,
                                                            std::optional<ConsentError> error) {
        GDPRManager* m = self.get();
        if (!m) return;
        if (m->OnLoadConsentForm(std::move(form), error)) (m->*then)();
    });
}

bool GDPRManager::OnLoadConsentForm(std::shared_ptr<ConsentForm> consentForm, const std::optional<ConsentError>& error) {
    // An error counts even if a form came with it. On failure the form kept from an earlier load
    // is left in place.
    if (error || !consentForm) {
        world().log().Error(error ? error->ToString() : "no consent form", &gameObject());
        return false;
    }
    _consentForm = std::move(consentForm);
    return true;
}

void GDPRManager::ShowIfRequired() {
    ConsentService* service = world().Service<ConsentService>();
    // The status is read after the load, not before it, so an answer given meanwhile counts: once
    // it is Obtained, the freshly loaded form is kept but not shown.
    if (!service || service->Status() != ConsentStatus::Required) {
        world().log().Debug("Consent Form Already Submitted");
        return;
    }
    ShowStoredForm();
    world().log().Debug("Consent Form Required");  // written before the player has answered
}

void GDPRManager::ShowStoredForm() {
    _consentForm->Show([self = Ref<GDPRManager>(this)](std::optional<ConsentError> dismissError) {
        if (GDPRManager* m = self.get()) m->OnShowForm(dismissError);
    });
}

void GDPRManager::OnShowForm(const std::optional<ConsentError>& error) {
    if (error) {
        world().log().Error(error->ToString(), &gameObject());
        return;
    }
    // A dismissal without an error need not mean an answer. Loading again leads to ShowIfRequired,
    // which shows the form once more while the status is Required and otherwise ends the loop.
    LoadConsentForm();
}

bool GDPRManager::CanChangeChoice() const {
    const ConsentService* service = world().Service<ConsentService>();
    return service && service->IsConsentFormAvailable() && service->Status() == ConsentStatus::Obtained;
}

void GDPRManager::ShowPrivacyOptionsForm() {
    if (!CanChangeChoice()) return;
    // ShowIfRequired would refuse here: CanChangeChoice has just demanded Obtained, and that
    // function shows a form only on Required.
    LoadForm(&GDPRManager::ShowStoredForm);
}

}  // namespace ws
