#pragma once
// The consent service this build ships. Where the device is (inside or outside the European
// Economic Area) comes from the ads config; outside it, consent is not required. A request's
// debug geography counts only when the config makes this a test device, as with real services.
// The status is kept in the stored settings by name ("ConsentStatus"), the player's last choice
// beside it ("ConsentChoice": "Accepted" or "Declined").
//
// Answers come on the main thread at the start of a frame after their latency. A shown form goes
// to a presenter (the game's form, or a test) that answers it; without one it waits.

#include <functional>
#include <memory>
#include <optional>

#include "platform/engine/main_thread_queue.h"
#include "platform/engine/settings.h"
#include "platform/services/ads/ad_simulation.h"
#include "platform/services/consent/consent_service.h"

namespace ws {

struct ConsentSimulationConfig {
    enum class Geography { EEA, NotEEA };
    Geography geography = Geography::NotEEA;
    bool testDevice = false;               // requests' debug geography is honoured
    bool formAvailableOutsideEea = false;  // a privacy-options form exists everywhere
    double updateLatency = 0.3;            // real seconds
    double formLoadLatency = 0.5;
};

// What the player does with the form.
enum class ConsentChoice { Accept, Decline, Dismiss };  // Dismiss: closed without choosing

// The form while it is on screen.
class ShownConsentForm {
public:
    explicit ShownConsentForm(std::function<void(ConsentChoice)> answer) : answer_(std::move(answer)) {}
    // The first answer counts; later ones are ignored.
    void Answer(ConsentChoice choice);
    bool answered() const { return answered_; }

private:
    std::function<void(ConsentChoice)> answer_;
    bool answered_ = false;
};

class ConsentFormPresenter {
public:
    virtual ~ConsentFormPresenter() = default;
    virtual void Present(const std::shared_ptr<ShownConsentForm>& form) = 0;
};

class SimulatedConsentService final : public ConsentService {
public:
    static constexpr const char* kStatusKey = "ConsentStatus";
    static constexpr const char* kChoiceKey = "ConsentChoice";

    // `settings` is asked each time, so the world may swap its store.
    SimulatedConsentService(ConsentSimulationConfig config, MainThreadQueue& mainThread,
                            std::function<Settings&()> settings, DeviceProbe device = {});
    ~SimulatedConsentService() override;

    void Update(const ConsentRequestParameters& parameters,
                std::function<void(std::optional<ConsentError>)> completion) override;
    bool IsConsentFormAvailable() const override { return formAvailable_; }
    void LoadForm(
        std::function<void(std::shared_ptr<ConsentForm>, std::optional<ConsentError>)> completion) override;
    ConsentStatus Status() const override;

    // --- the simulation, main thread ---
    void Advance(double now);
    // Not owned; remove it before it dies.
    void SetPresenter(ConsentFormPresenter* presenter) { presenter_ = presenter; }
    // The parameters of the last update, to check what the game sent.
    const std::optional<ConsentRequestParameters>& lastRequest() const { return lastRequest_; }

private:
    class Form;
    void Store(ConsentStatus status);
    void ShowForm(Form& form, std::function<void(std::optional<ConsentError>)> onDismissed);
    void Answer(ConsentChoice choice, std::function<void(std::optional<ConsentError>)> onDismissed);

    ConsentSimulationConfig config_;
    MainThreadQueue& mainThread_;
    std::function<Settings&()> settings_;
    DeviceProbe device_;
    ConsentFormPresenter* presenter_ = nullptr;
    SimTimeline timeline_;
    double now_ = 0;
    bool formAvailable_ = false;
    bool formShowing_ = false;
    std::optional<ConsentRequestParameters> lastRequest_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // forms outlive the service
};

}  // namespace ws
