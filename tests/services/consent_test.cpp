// The simulated consent service: geography, statuses stored by name, the form and its answers.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/ads/simulated_ads.h"
#include "platform/services/reachability.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

// Stands in for the form's UI: it shows nothing and only keeps each form, so a test plays the
// player by calling Answer on forms[i]. The size of the list tells how many forms really reached
// the screen.
class TestFormPresenter : public ConsentFormPresenter {
public:
    void Present(const std::shared_ptr<ShownConsentForm>& form) override { forms.push_back(form); }
    std::vector<std::shared_ptr<ShownConsentForm>> forms;
};

// What a callback reported. It starts unanswered, so a test can tell "no callback yet" from
// "called without an error".
struct Answer {
    bool answered = false;
    std::optional<ConsentError> error;
    std::shared_ptr<ConsentForm> form;
    bool onMain = false;
};

class ConsentTest : public ::testing::Test {
protected:
    // Each test calls this before any other helper, since ads is filled here. It returns void
    // because ASSERT_TRUE needs that, and the parser's message is printed when the JSON is
    // refused.
    void Install(const std::string& json) {
        std::string error;
        auto config = ParseAdsConfig(json, "test", &error);
        ASSERT_TRUE(config) << error;
        ads = InstallSimulatedAds(world.world(), *config);
        ads.consent->SetPresenter(&presenter);
    }
    ConsentService& consent() { return *ads.consent; }

    // Steps the world by one second before returning, so with the default latency the answer is
    // already filled in. The callback shares ownership of the Answer, so it can still write to it
    // if it runs after this helper has returned, or after the caller dropped the result.
    std::shared_ptr<Answer> Update(ConsentRequestParameters parameters = {}) {
        auto a = std::make_shared<Answer>();
        consent().Update(parameters, [a, this](std::optional<ConsentError> e) { Done(*a, std::move(e)); });
        world.Step(1);
        return a;
    }
    std::shared_ptr<Answer> LoadForm() {
        auto a = std::make_shared<Answer>();
        consent().LoadForm([a, this](std::shared_ptr<ConsentForm> form, std::optional<ConsentError> e) {
            a->form = std::move(form);
            Done(*a, std::move(e));
        });
        world.Step(1);
        return a;
    }
    // Unlike Update and LoadForm, this does not step the world: the form stays open until the test
    // answers it, and the test chooses the frame in which the callback arrives.
    std::shared_ptr<Answer> Show(ConsentForm& form) {
        auto a = std::make_shared<Answer>();
        form.Show([a, this](std::optional<ConsentError> e) { Done(*a, std::move(e)); });
        return a;
    }
    void Done(Answer& a, std::optional<ConsentError> e) {
        a.answered = true;
        a.error = std::move(e);
        // Compares the callback's thread with the one that built the fixture, which is the thread
        // running the test.
        a.onMain = std::this_thread::get_id() == mainThread;
    }
    std::string Stored(const char* key) { return world->settings().GetString(key); }

    // Declared before world and ads so that it is destroyed after them; the consent service is
    // given its bare address.
    TestFormPresenter presenter;
    test::TestWorld world;
    SimulatedAds ads;
    const std::thread::id mainThread = std::this_thread::get_id();
};

TEST(ConsentStatusNames, RoundTripAndRejectOtherNames) {
    for (ConsentStatus s : {ConsentStatus::Unknown, ConsentStatus::NotRequired, ConsentStatus::Required,
                            ConsentStatus::Obtained})
        EXPECT_EQ(ConsentStatusFromName(ConsentStatusName(s)), s);
    EXPECT_EQ(ConsentStatusName(ConsentStatus::NotRequired), "NotRequired");
    // Only the exact names parse: a number is refused, and so is a name in the wrong case.
    EXPECT_FALSE(ConsentStatusFromName("2"));
    EXPECT_FALSE(ConsentStatusFromName("obtained"));
}

// The status goes from Unknown to NotRequired only through the update. Without an available form,
// loading still calls back, with an error and a null form.
TEST_F(ConsentTest, OutsideTheEeaByDefaultConsentIsNotRequiredAndNoFormIsOffered) {
    Install("{}");
    EXPECT_EQ(consent().Status(), ConsentStatus::Unknown);
    auto updated = Update();
    ASSERT_TRUE(updated->answered);
    EXPECT_FALSE(updated->error);
    EXPECT_TRUE(updated->onMain);
    EXPECT_EQ(consent().Status(), ConsentStatus::NotRequired);
    EXPECT_EQ(Stored(SimulatedConsentService::kStatusKey), "NotRequired");
    EXPECT_FALSE(consent().IsConsentFormAvailable());

    auto loaded = LoadForm();
    ASSERT_TRUE(loaded->answered && loaded->error);
    EXPECT_EQ(loaded->error->code, ConsentError::Code::FormUnavailable);
    EXPECT_FALSE(loaded->form);
}

TEST_F(ConsentTest, AnUpdateAnswersAfterItsLatencyAtTheStartOfAFrame) {
    Install(R"({"consent": {"updateLatency": 2}})");
    auto a = std::make_shared<Answer>();
    // Calls the service directly because the Update helper would already step one second. With a
    // latency of 2, the time 1.9 is too early and 1.9 + 0.2 = 2.1 is past it.
    consent().Update({}, [a, this](std::optional<ConsentError> e) { Done(*a, std::move(e)); });
    world.Step(1.9);
    EXPECT_FALSE(a->answered);
    world.Step(0.2);
    EXPECT_TRUE(a->answered);
}

TEST_F(ConsentTest, InTheEeaTheFormIsShownUntilThePlayerChooses) {
    Install(R"({"consent": {"geography": "EEA"}})");
    Update();
    EXPECT_EQ(consent().Status(), ConsentStatus::Required);
    EXPECT_EQ(Stored(SimulatedConsentService::kStatusKey), "Required");
    ASSERT_TRUE(consent().IsConsentFormAvailable());

    // Dismissed without a choice: the status stays, and the form cannot be shown twice.
    auto first = LoadForm();
    ASSERT_TRUE(first->form);
    auto dismissed = Show(*first->form);
    ASSERT_EQ(presenter.forms.size(), 1u);
    world.Step(5);
    EXPECT_FALSE(dismissed->answered) << "the form waits for the player";
    // Answer does not run the callback itself; it is delivered in the next frame, hence the checks
    // on both sides of Frames(1).
    presenter.forms[0]->Answer(ConsentChoice::Dismiss);
    EXPECT_FALSE(dismissed->answered) << "answered at the next frame";
    world.Frames(1);
    EXPECT_TRUE(dismissed->answered);
    EXPECT_FALSE(dismissed->error);
    EXPECT_TRUE(dismissed->onMain);
    EXPECT_EQ(consent().Status(), ConsentStatus::Required);

    // A form is used up even by a dismissal. The refusal comes through the callback, and the
    // presenter's count stays at 1 because the form is never presented again.
    auto again = Show(*first->form);
    world.Frames(1);
    ASSERT_TRUE(again->error);
    EXPECT_EQ(again->error->code, ConsentError::Code::FormAlreadyUsed);
    EXPECT_EQ(presenter.forms.size(), 1u);

    // A fresh form, accepted: obtained, stored by name, and the next start asks no more.
    auto second = LoadForm();
    auto accepted = Show(*second->form);
    presenter.forms.back()->Answer(ConsentChoice::Accept);
    presenter.forms.back()->Answer(ConsentChoice::Decline);  // the first answer counts
    world.Frames(1);
    EXPECT_TRUE(accepted->answered);
    EXPECT_EQ(consent().Status(), ConsentStatus::Obtained);
    EXPECT_EQ(Stored(SimulatedConsentService::kStatusKey), "Obtained");
    EXPECT_EQ(Stored(SimulatedConsentService::kChoiceKey), "Accepted");
    // The geography is still EEA here, so a plain evaluation would give Required; an update must
    // not overwrite a choice already made.
    Update();
    EXPECT_EQ(consent().Status(), ConsentStatus::Obtained);
}

// Obtained means that the player chose, not that they agreed. Accept and decline give the same
// status and differ only in the value under kChoiceKey.
TEST_F(ConsentTest, DecliningIsAChoiceMadeToo) {
    Install(R"({"consent": {"geography": "EEA"}})");
    Update();
    auto form = LoadForm();
    Show(*form->form);
    presenter.forms.back()->Answer(ConsentChoice::Decline);
    world.Frames(1);
    EXPECT_EQ(consent().Status(), ConsentStatus::Obtained);
    EXPECT_EQ(Stored(SimulatedConsentService::kChoiceKey), "Declined");
}

TEST_F(ConsentTest, OnlyOneFormIsOnScreenAtATime) {
    Install(R"({"consent": {"geography": "EEA"}})");
    Update();
    auto a = LoadForm();
    auto b = LoadForm();
    // This form is never answered, so it is still on screen when the second one is shown. Both
    // load without trouble; only showing the second is refused.
    Show(*a->form);
    auto refused = Show(*b->form);
    world.Frames(1);
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->code, ConsentError::Code::FormAlreadyShowing);
}

struct GeographyCase {
    // Also becomes the test's name suffix, so it must be unique and made of letters and digits
    // only.
    const char* name;
    const char* config;
    ConsentRequestParameters parameters;
    ConsentStatus expected;
};
// GoogleTest finds this by argument lookup and prints the case's name in failures instead of its
// raw bytes.
void PrintTo(const GeographyCase& c, std::ostream* out) { *out << c.name; }

class Geographies : public ConsentTest, public ::testing::WithParamInterface<GeographyCase> {};

TEST_P(Geographies, DecideWhetherConsentIsRequired) {
    Install(GetParam().config);
    Update(GetParam().parameters);
    EXPECT_EQ(consent().Status(), GetParam().expected);
    // A form is on offer exactly when consent is required.
    EXPECT_EQ(consent().IsConsentFormAvailable(), GetParam().expected == ConsentStatus::Required);
    ASSERT_TRUE(ads.consent->lastRequest());
    // The request is recorded as the caller made it, even where the device ignores it: the first
    // case asks for EEA and ends as NotRequired, yet EEA is what is recorded here.
    EXPECT_EQ(ads.consent->lastRequest()->debugSettings.geography,
              GetParam().parameters.debugSettings.geography);
}

ConsentRequestParameters Params(bool underAge, DebugGeography geography) {
    ConsentRequestParameters p;
    p.tagForUnderAgeOfConsent = underAge;
    p.debugSettings.geography = geography;
    return p;
}

// The debug geography overrides the configured one only with testDevice set, and in both
// directions: EEA turns the default into Required, NotEEA turns a configured EEA into NotRequired.
// The under-age tag wins over a configured EEA.
INSTANTIATE_TEST_SUITE_P(
    Cases, Geographies,
    ::testing::Values(
        // The game always asks for the EEA as debug geography; only a test device takes it.
        GeographyCase{"DebugGeographyIgnoredOnAPlayersDevice", "{}", Params(false, DebugGeography::EEA),
                      ConsentStatus::NotRequired},
        GeographyCase{"DebugGeographyHonouredOnATestDevice", R"({"consent": {"testDevice": true}})",
                      Params(false, DebugGeography::EEA), ConsentStatus::Required},
        GeographyCase{"TestDeviceOutsideByDebug", R"({"consent": {"geography": "EEA", "testDevice": true}})",
                      Params(false, DebugGeography::NotEEA), ConsentStatus::NotRequired},
        GeographyCase{"UnderAgeIsNeverAsked", R"({"consent": {"geography": "EEA"}})",
                      Params(true, DebugGeography::Disabled), ConsentStatus::NotRequired}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(ConsentTest, OfflineTheUpdateFails) {
    Install(R"({"consent": {"geography": "EEA"}})");
    // Provided after Install, so the service must look at reachability when the update is made,
    // not when it is built. The failed update leaves the status at Unknown, although the geography
    // is EEA.
    world->Provide<ReachabilityService>(std::make_shared<OfflineReachability>());
    auto updated = Update();
    ASSERT_TRUE(updated->error);
    EXPECT_EQ(updated->error->code, ConsentError::Code::Network);
    EXPECT_EQ(consent().Status(), ConsentStatus::Unknown);
    EXPECT_FALSE(consent().IsConsentFormAvailable());
}

// The settings are written behind the service's back with no update between, so Status must read
// them on each call instead of keeping a copy. A stored number is not a name and reads as Unknown.
TEST_F(ConsentTest, TheStatusIsReadBackByNameFromTheStoredSettings) {
    Install("{}");
    world->settings().SetString(SimulatedConsentService::kStatusKey, "Obtained");
    EXPECT_EQ(consent().Status(), ConsentStatus::Obtained);
    world->settings().SetString(SimulatedConsentService::kStatusKey, "3");
    EXPECT_EQ(consent().Status(), ConsentStatus::Unknown);
}

}  // namespace
}  // namespace ws
