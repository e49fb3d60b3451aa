#pragma once
// The consent service: it decides whether the player must be asked for consent to advertising,
// and supplies the form that asks. Calls and answers are on the main thread.
//
// Consent statuses are stored and compared by name ("Unknown", "NotRequired", "Required",
// "Obtained"): platforms number them differently, so a number never leaves this header.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ws {

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
std::string_view ConsentStatusName(ConsentStatus status);
std::optional<ConsentStatus> ConsentStatusFromName(std::string_view name);

// Where the service should pretend the device is, for testing; the values are the service's own.
enum class DebugGeography { Disabled = 0, EEA = 1, NotEEA = 2 };

struct ConsentDebugSettings {
    DebugGeography geography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceIds;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    ConsentDebugSettings debugSettings;
};

struct ConsentError {
    enum class Code { Internal, Network, FormUnavailable, FormAlreadyUsed, FormAlreadyShowing };
    Code code = Code::Internal;
    std::string message;
    std::string ToString() const;  // "FormUnavailable: no consent form for this device"
};

// A loaded form. Shown at most once; load a fresh one to ask again.
class ConsentForm {
public:
    virtual ~ConsentForm() = default;
    // The callback runs once the player has dismissed the form (or it could not be shown).
    virtual void Show(std::function<void(std::optional<ConsentError>)> onDismissed) = 0;
};

class ConsentService {
public:
    virtual ~ConsentService() = default;
    virtual void Update(const ConsentRequestParameters& parameters,
                        std::function<void(std::optional<ConsentError>)> completion) = 0;
    // As of the last update.
    virtual bool IsConsentFormAvailable() const = 0;
    virtual void LoadForm(
        std::function<void(std::shared_ptr<ConsentForm> form, std::optional<ConsentError> error)>
            completion) = 0;
    virtual ConsentStatus Status() const = 0;
};

}  // namespace ws
