#pragma once
// Asks the consent service, when its scene starts, whether the player must be asked for consent
// to advertising, and shows the service's form for as long as the answer is yes (a dismissed form
// is loaded again and shown again while consent is still required). The outcome stays with the
// consent service; the game neither stores nor forwards it, and the ads do not wait for it.
// Every error of the service is written to the error log and ends the sequence.

#include <memory>
#include <optional>

#include "platform/engine/component.h"
#include "platform/services/consent/consent_service.h"

namespace ws {

template <class T>
struct TypeInfo;

class GDPRManager : public Component {
public:
    static void Describe(TypeInfo<GDPRManager>& t);

    void OnFirstFrame() override;
    void InitializeConsentForm();

private:
    void OnConsentInfoUpdated(const std::optional<ConsentError>& error);
    void LoadConsentForm();
    void OnLoadConsentForm(std::shared_ptr<ConsentForm> consentForm, const std::optional<ConsentError>& error);
    void OnShowForm(const std::optional<ConsentError>& error);

    std::shared_ptr<ConsentForm> _consentForm;  // the last loaded form
};

}  // namespace ws
