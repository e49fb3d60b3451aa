#pragma once
// Asks the consent service, when its scene starts, whether the player must be asked for consent
// to advertising, and shows the service's form for as long as the answer is yes (a dismissed form
// is loaded again and shown again while consent is still required). The outcome stays with the
// consent service; the game neither stores nor forwards it, and the ads do not wait for it.
// Every error of the service is written to the error log and ends the sequence.
//
// Once the player has answered, the privacy panel can offer the form again so that the choice
// can be changed (CanChangeChoice, ShowPrivacyOptionsForm); the new answer is stored as the first.

#include <memory>
#include <optional>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/services/consent/consent_service.h"

namespace ws {

template <class T>
struct TypeInfo;

class GDPRManager : public Component {
public:
    // The consent component of the run: it sits in the splash and outlives the scene.
    static Ref<GDPRManager> instance;

    static void Describe(TypeInfo<GDPRManager>& t);
    static void ResetForNewRun() { instance = nullptr; }

    void OnCreate() override;
    void OnFirstFrame() override;
    void InitializeConsentForm();

    // The player has answered and the service has a form to ask again with.
    bool CanChangeChoice() const;
    // The form again, whatever the status, for the player to change the choice.
    void ShowPrivacyOptionsForm();

private:
    void OnConsentInfoUpdated(const std::optional<ConsentError>& error);
    void LoadConsentForm();
    // Keeps the form; false (logged) when none came.
    bool OnLoadConsentForm(std::shared_ptr<ConsentForm> consentForm, const std::optional<ConsentError>& error);
    void OnShowForm(const std::optional<ConsentError>& error);
    // Loads a form and hands it to `then`; an error goes to the log.
    void LoadForm(void (GDPRManager::*then)());
    void ShowStoredForm();
    void ShowIfRequired();

    std::shared_ptr<ConsentForm> _consentForm;  // the last loaded form
};

}  // namespace ws
