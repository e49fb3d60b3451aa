/*
 * Plays the part of a consent platform on a clock that the caller moves. Update and LoadForm put
 * their work on a timeline, Advance runs what has come due, and the callbacks then go through the
 * main-thread queue. A loaded form calls back into the service to be shown; the presenter's answer
 * ends in Answer, which stores the decision. The status lives in the settings rather than in a
 * member, while form availability lasts only as long as the service and starts out false, so
 * LoadForm fails until an update has made a form available.
 */
#include "platform/services/consent/simulated_consent_service.h"

namespace ws {

namespace {
using Done = std::function<void(std::optional<ConsentError>)>;

ConsentError Offline() { return {ConsentError::Code::Network, "the network is unavailable"}; }
}  // namespace

void ShownConsentForm::Answer(ConsentChoice choice) {
    if (answered_) return;
    // Set before the callback runs, so a second answer given from inside it is ignored too.
    answered_ = true;
    if (answer_) answer_(choice);
}

// A loaded form; it asks the service to show it, while the service lives.
class SimulatedConsentService::Form final : public ConsentForm {
public:
    Form(SimulatedConsentService& service, std::weak_ptr<bool> alive)
        : service_(service), alive_(std::move(alive)) {}

    void Show(std::function<void(std::optional<ConsentError>)> onDismissed) override {
        // service_ is a plain reference and the form may be held longer than the service, so this
        // test has to come before any use of it.
        if (alive_.expired()) return;
        service_.ShowForm(*this, std::move(onDismissed));
    }

    bool used = false;

private:
    SimulatedConsentService& service_;
    std::weak_ptr<bool> alive_;
};

SimulatedConsentService::SimulatedConsentService(ConsentSimulationConfig config, MainThreadQueue& mainThread,
                                                 std::function<Settings&()> settings, DeviceProbe device)
    : config_(config), mainThread_(mainThread), settings_(std::move(settings)), device_(std::move(device)) {}

SimulatedConsentService::~SimulatedConsentService() = default;

ConsentStatus SimulatedConsentService::Status() const {
    // Stored text that is not one of the four status names reads as Unknown.
    return ConsentStatusFromName(settings_().GetString(kStatusKey)).value_or(ConsentStatus::Unknown);
}

void SimulatedConsentService::Store(ConsentStatus status) {
    settings_().SetString(kStatusKey, ConsentStatusName(status));
}

void SimulatedConsentService::Update(const ConsentRequestParameters& parameters, Done completion) {
    lastRequest_ = parameters;
    // Counted from the last Advance, not from a clock read here: after Advance(10.0) a latency of
    // 0.3 makes the answer due at 10.3.
    const double due = now_ + config_.updateLatency;
    // The connection is tested when the call is made, not when the answer is due. A failed update
    // leaves the stored status and the form availability as they were.
    if (!device_.Online()) {
        timeline_.At(due, [this, completion = std::move(completion)] {
            mainThread_.Post([completion] {
                if (completion) completion(Offline());
            });
        });
        return;
    }
    using Geography = ConsentSimulationConfig::Geography;
    Geography where = config_.geography;
    const DebugGeography debug = parameters.debugSettings.geography;
    if (config_.testDevice && debug != DebugGeography::Disabled)
        where = debug == DebugGeography::EEA ? Geography::EEA : Geography::NotEEA;
    const bool underAge = parameters.tagForUnderAgeOfConsent;
    // The place and the age flag are fixed at the time of the request, but status and availability
    // change only when this runs. Capturing `this` works because the actions run only from
    // Advance; the lambdas posted to the queue hold no pointer to the service.
    timeline_.At(due, [this, where, underAge, completion = std::move(completion)] {
        // An under-age player is never asked: the form is not offered to them.
        if (underAge) {
            formAvailable_ = false;
            Store(ConsentStatus::NotRequired);
        } else if (where == Geography::EEA) {
            formAvailable_ = true;
            // A decision already made survives later updates inside the EEA, so the player is not
            // asked again at each start. The other two branches do overwrite Obtained.
            if (Status() != ConsentStatus::Obtained) Store(ConsentStatus::Required);
        } else {
            formAvailable_ = config_.formAvailableOutsideEea;
            Store(ConsentStatus::NotRequired);
        }
        // Posted after the status is stored, so the completion can read the new one.
        mainThread_.Post([completion] {
            if (completion) completion(std::nullopt);
        });
    });
}

void SimulatedConsentService::LoadForm(
    std::function<void(std::shared_ptr<ConsentForm>, std::optional<ConsentError>)> completion) {
    // Takes the completion by reference and moves it away, so it may be called once at most; both
    // uses below return straight after.
    auto fail = [this, &completion](double due, ConsentError error) {
        timeline_.At(due, [this, error, completion = std::move(completion)] {
            mainThread_.Post([completion, error] {
                if (completion) completion(nullptr, error);
            });
        });
    };
    if (!device_.Online()) return fail(now_ + config_.formLoadLatency, Offline());
    // Due at once, yet still sent through the timeline, so the caller gets its failure from the
    // queue and not from inside LoadForm.
    if (!formAvailable_)
        return fail(now_,
                    {ConsentError::Code::FormUnavailable, "no consent form is available for this device"});
    timeline_.At(now_ + config_.formLoadLatency, [this, completion = std::move(completion)] {
        std::shared_ptr<ConsentForm> form = std::make_shared<Form>(*this, alive_);
        mainThread_.Post([completion, form] {
            if (completion) completion(form, std::nullopt);
        });
    });
}

void SimulatedConsentService::ShowForm(Form& form, Done onDismissed) {
    auto fail = [&](ConsentError error) {
        mainThread_.Post([onDismissed, error] {
            if (onDismissed) onDismissed(error);
        });
    };
    if (form.used)
        return fail({ConsentError::Code::FormAlreadyUsed, "this form has been shown; load a new one"});
    if (formShowing_)
        return fail({ConsentError::Code::FormAlreadyShowing, "another consent form is on screen"});
    // Marked only once both checks have passed: a form refused because another is on screen stays
    // unused and can be shown later.
    form.used = true;
    formShowing_ = true;
    // The presenter may keep the shown form after the service is gone; the weak pointer turns a
    // late answer into nothing.
    std::weak_ptr<bool> alive = alive_;
    auto shown = std::make_shared<ShownConsentForm>([this, alive, onDismissed](ConsentChoice choice) {
        if (!alive.expired()) Answer(choice, onDismissed);
    });
    if (presenter_) presenter_->Present(shown);
}

void SimulatedConsentService::Answer(ConsentChoice choice, Done onDismissed) {
    // Cleared before the callback is posted, so that callback may show another form.
    formShowing_ = false;
    // Either choice is a decision made, which is what "obtained" records; closing the form
    // without choosing leaves the status as it was.
    if (choice != ConsentChoice::Dismiss) {
        Store(ConsentStatus::Obtained);
        settings_().SetString(kChoiceKey, choice == ConsentChoice::Accept ? "Accepted" : "Declined");
    }
    mainThread_.Post([onDismissed] {
        if (onDismissed) onDismissed(std::nullopt);
    });
}

void SimulatedConsentService::Advance(double now) {
    // Moved first, so everything due by the new time runs in this same call, and requests made
    // afterwards count their latency from it.
    now_ = now;
    SimTimeline::Action action;
    while (timeline_.PopDue(now_, action)) action();
}

}  // namespace ws
