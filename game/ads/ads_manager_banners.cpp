// The ad manager's banners: the two small banners and the medium rectangle, three slots of one
// kind, each with a medium and a low tier. What tells them apart is data (BannerRules); the
// rectangle also hears its views' shown events, and shows and hides in its own way.

#include "game/ads/ads_manager.h"

#include <optional>

#include "game/analytics/log_helper.h"
#include "game/analytics/logging.h"
#include "platform/engine/world.h"

namespace ws {

namespace {

// What a step writes besides its changes: a gated debug line, or a catalogue event.
struct Note {
    const char* line = nullptr;
    std::optional<Events> event;
};

void Write(World& world, const Note& note) {
    if (note.line) Logging::Log(world, note.line);
    if (note.event) LogHelper::LogSender(world, *note.event);
}

struct BannerTierRules {
    Note created;  // the tier's view is made
    Note loaded;
    Note failed;
    const char* shown = nullptr;     // a small banner's line when its view is shown
    Note displayed;                  // the rectangle's: its view opened full screen
    bool removesWhenLoaded = true;   // takes one entry of the slot's Load out of its list
    bool failureTestsTier = true;    // a failure changes nothing unless the tier is selected
    bool failureToErrorLog = false;  // the failure's first-stage line goes to the error log
};

struct BannerRules {
    BannerTierRules medium, low;
    AdsLoadingStatus failure = AdsLoadingStatus::NoInventory;  // what a failed load leaves
    bool loadSelectsTier = true;  // a load points the tier flags at its own tier again
};

const BannerRules kFirstBanner{
    .medium = {.created = {"FirstSmallBanner_M_Ecpm"},
               .loaded = {"FirstSmallBanner_M_Loaded_Ecpm"},
               .failed = {"FirstSmallBanner_M_Fail_Ecpm"},
               .shown = "KV >> FirstBanner_Medium_Ecpm_Show",
               .failureToErrorLog = true},
    // Its low tier never took an entry, and fails whatever its flag says.
    .low = {.created = {"FirstSmallBanner_L_Ecpm"},
            .loaded = {"FirstSmallBanner_l_Loaded_Ecpm"},
            .failed = {"FirstSmallBanner_l_Fail_Ecpm"},
            .shown = "KV >> SmallBanner_First_ECPM_Show",
            .removesWhenLoaded = false,
            .failureTestsTier = false},
};

const BannerRules kSecondBanner{
    .medium = {.created = {"SecondSmallBanner_M_Ecpm"},
               .loaded = {"2ndSmallBanner_M_Loaded_Ecpm"},
               .failed = {"2ndSmallBanner_M_Failed_Ecpm"},
               .shown = "SecondBanner_Medium__Ecpm_Show"},
    .low = {.created = {"SecondSmallBanner_L_Ecpm"},
            .loaded = {"2ndSmallBanner_l_Loaded_Ecpm"},
            .failed = {"2ndSmallBanner_l_Fail_Ecpm"},
            .shown = "SecondBanner_Low_Ecpm_Show"},
};

const BannerRules kRectangle{
    .medium = {.created = {.event = Events::MediumBanner_Load_MediumEcpm},
               .loaded = {.event = Events::MediumBanner_Loaded_MediumEcpm},
               .failed = {.event = Events::MediumBanner_NoInventory_MediumEcpm},
               .displayed = {.event = Events::MediumBanner_Displayed_MediumEcpm}},
    .low = {.created = {.event = Events::MediumBanner_Load_LowEcpm},
            .loaded = {.event = Events::MediumBanner_Loaded_LowEcpm},
            .failed = {.event = Events::MediumBanner_NoInventory_LowEcpm},
            .displayed = {.event = Events::MediumBanner_Displayed_LowEcpm},
            .removesWhenLoaded = false},
    .failure = AdsLoadingStatus::NotLoaded,
    .loadSelectsTier = false,
};

}  // namespace

// One slot's format, loaded mark, views and units by tier, where a new view goes, and its rules.
struct AdsManager::BannerSlot {
    TieredFormat& format;
    bool& loaded;
    std::shared_ptr<BannerView>& mediumView;
    std::shared_ptr<BannerView>& lowView;
    const std::string& mediumUnit;
    const std::string& lowUnit;
    AdSize size;
    AdPosition anchor;
    const char* mark;
    const BannerRules& rules;

    std::shared_ptr<BannerView>& view(bool medium) const { return medium ? mediumView : lowView; }
    const BannerTierRules& tier(bool medium) const { return medium ? rules.medium : rules.low; }
};

AdsManager::BannerSlot AdsManager::Banner(Slot s) {
    if (s == Slot::FirstBanner)
        return {firstBanner_, isSmallBannerLoadedFirst, SmallBanner_L_Medium_Ecpm, SmallBanner_L_Low_ECPM,
                ADMOB_ID.smallBannerMediumID1, ADMOB_ID.smallBannerLowID1, AdSize::Banner(), banner1,
                kShowBanner1, kFirstBanner};
    if (s == Slot::SecondBanner)
        return {secondBanner_, isSmallBannerLoadedSecond, SmallBanner_R_Medium_Ecpm, SmallBanner_R_Low_ECPM,
                ADMOB_ID.smallBannerMediumID2, ADMOB_ID.smallBannerLowID2, AdSize::Banner(), banner2,
                kShowBanner2, kSecondBanner};
    // The rectangle is made at the bottom left; it moves wherever it is shown.
    return {rectangle_, isMediumBannerLoaded, MediumBannerMediumEcpm, MediumBannerLowEcpm,
            ADMOB_ID.MRECMediumID, ADMOB_ID.MRECLowID, AdSize::MediumRectangle(), AdPosition::BottomLeft,
            kShowMediumBanner, kRectangle};
}

bool AdsManager::IsSmallFirstBannerReady() { return isSmallBannerLoadedFirst; }
bool AdsManager::IsSecondBannerReady() { return isSmallBannerLoadedSecond; }
bool AdsManager::IsMediumBannerReady() { return isMediumBannerLoaded; }
void AdsManager::Load_SmallBanner1() { LoadBanner(Slot::FirstBanner); }
void AdsManager::Load_SmallBanner2() { LoadBanner(Slot::SecondBanner); }
void AdsManager::LoadMediumBanner() { LoadBanner(Slot::Rectangle); }
void AdsManager::Show_SmallBanner1() { ShowSmallBanner(Slot::FirstBanner); }
void AdsManager::Show_SmallBanner2() { ShowSmallBanner(Slot::SecondBanner); }
void AdsManager::Hide_SmallBanner1Event() { HideSmallBanner(Slot::FirstBanner); }
void AdsManager::Hide_SmallBanner2Event() { HideSmallBanner(Slot::SecondBanner); }

// --- loads and their answers -------------------------------------------------------------------

// A new view for the selected tier (replacing, not destroying, one made before), loaded and
// hidden at once. The load itself never sets the status to Loading.
void AdsManager::LoadBanner(Slot s) {
    AssertMainThread();
    const BannerSlot slot = Banner(s);
    if (slot.loaded || slot.format.status() == AdsLoadingStatus::Loading || !Online()) return;
    PrimaryAdNetwork* network = primary();
    if (!network) return;
    const bool medium = slot.format.onBetter();
    if (!medium && !slot.format.onNext()) return;
    std::shared_ptr<BannerView>& view = slot.view(medium);
    view = network->CreateBannerView(medium ? slot.mediumUnit : slot.lowUnit, slot.size, slot.anchor);
    if (medium) slot.format.Arm();
    Write(world(), slot.tier(medium).created);
    SubscribeBanner(s, medium, view);
    const std::shared_ptr<BannerView> made = view;
    made->LoadAd({});
    made->Hide();
}

void AdsManager::SubscribeBanner(Slot s, bool medium, const std::shared_ptr<BannerView>& view) {
    const BannerSlot slot = Banner(s);
    TieredFormat::Banner then{.loaded = [s, medium](AdsManager& m) { m.BannerLoaded(s, medium); },
                              .loadFailed = [s, medium](AdsManager& m) { m.BannerFailedToLoad(s, medium); },
                              .failureToErrorLog = slot.tier(medium).failureToErrorLog};
    if (s == Slot::Rectangle) {
        // Its view opening full screen (the player tapped it), and closing again.
        auto opened = [medium, displayed = slot.tier(medium).displayed](AdsManager& m) {
            if (!m.rectangle_.onTier(medium)) return;
            Write(m.world(), displayed);
            if (medium) m.rectangle_.Disarm();
        };
        auto closed = [medium](AdsManager& m) {
            if (medium) m.rectangle_.Disarm();
            else if (m.rectangle_.onNext()) Logging::Log(m.world(), "KV >> Admob:mediumBanner:Closed");
        };
        then.shown = TieredFormat::Shown{.opened = opened, .closed = closed};
    }
    slot.format.Subscribe(view, then);
}

void AdsManager::BannerLoaded(Slot s, bool medium) {
    const BannerSlot slot = Banner(s);
    if (!slot.format.onTier(medium)) return;
    slot.format.status() = AdsLoadingStatus::Loaded;
    if (slot.tier(medium).removesWhenLoaded) slot.format.Disarm();
    slot.loaded = true;
    if (slot.rules.loadSelectsTier) slot.format.Select(medium);
    Write(world(), slot.tier(medium).loaded);
}

void AdsManager::BannerFailedToLoad(Slot s, bool medium) {
    const BannerSlot slot = Banner(s);
    if (slot.tier(medium).failureTestsTier && !slot.format.onTier(medium)) return;
    slot.loaded = false;
    Write(world(), slot.tier(medium).failed);
    if (medium)
        slot.format.FallBack(slot.rules.failure);  // the low tier is asked for at once
    else
        slot.format.status() = slot.rules.failure;
}

// --- small banners: show and hide ----------------------------------------------------------------

// Shown at the slot's anchor, whether or not its view has finished loading: the network shows
// the view's ad once it has one.
void AdsManager::ShowSmallBanner(Slot s) {
    AssertMainThread();
    HideSmallBanner(s);
    if (!isAdmobInitialized) return;
    const BannerSlot slot = Banner(s);
    const bool medium = slot.format.onBetter();
    if (!medium && !slot.format.onNext()) {
        LoadBanner(s);
        return;
    }
    BannerView* view = slot.view(medium).get();
    if (!view) return;  // its tier has no view yet; showing starts no load
    Logging::Log(world(), slot.tier(medium).shown);
    view->Hide();
    view->Show();
    view->SetPosition(slot.anchor);
    world().settings().SetInt(slot.mark, kMarkShown);
}

void AdsManager::HideSmallBanner(Slot s) {
    AssertMainThread();
    const BannerSlot slot = Banner(s);
    Settings& settings = world().settings();
    if (slot.mediumView) {
        slot.mediumView->Hide();
        settings.SetInt(slot.mark, kMarkHidden);
        Logging::Log(world(), "Admob:smallBanner:Hide_M_Ecpm");
    }
    if (slot.lowView) {
        Logging::Log(world(), "Admob:smallBanner:Hide_L_Ecpm");
        settings.SetInt(slot.mark, kMarkHidden);
        slot.lowView->Hide();
    }
}

void AdsManager::ShowBanner() {
    Show_SmallBanner1();
    if (doubleBanner) Show_SmallBanner2();
}

void AdsManager::HideBothBanners() {
    Hide_SmallBanner1Event();
    if (doubleBanner) Hide_SmallBanner2Event();
}

void AdsManager::HideBanner1() { Hide_SmallBanner1Event(); }
void AdsManager::HideBanner2() { Hide_SmallBanner2Event(); }

// --- the medium rectangle: show and hide ---------------------------------------------------------

void AdsManager::ShowMediumBanner(AdPosition position) { ShowMediumBannerAt(position, position); }

// The façade's rectangle: shown bottom left, but recorded as "Center", so it comes back at the
// centre after an app-open ad.
void AdsManager::ShowMediumBanner() { ShowMediumBannerAt(AdPosition::BottomLeft, AdPosition::Center); }

void AdsManager::ShowMediumBannerAt(AdPosition viewAnchor, AdPosition recordedAnchor) {
    AssertMainThread();
    if (!isAdmobInitialized) return;
    std::shared_ptr<BannerView> view;
    if (MediumBanner_Medium_Ecpm) {
        LogHelper::LogSender(world(), Events::MediumBanner_Show_MediumEcpm);
        view = MediumBannerMediumEcpm;
    } else if (MediumBanner_Low_Ecpm) {
        LogHelper::LogSender(world(), Events::MediumBanner_Show_LowEcpm);
        view = MediumBannerLowEcpm;
    }
    if (!view) return;
    view->Hide();
    view->Show();
    view->SetPosition(viewAnchor);
    world().settings().SetString(kAdPosition, AdPositionName(recordedAnchor));
    world().settings().SetInt(kShowMediumBanner, kMarkShown);
}

void AdsManager::HideMediumBannerEvent() {
    AssertMainThread();
    if (MediumBannerMediumEcpm) {
        Logging::Log(world(), "Admob:mediumBanner:Hide_M_Ecpm");
        MediumBannerMediumEcpm->Hide();
        world().settings().SetInt(kShowMediumBanner, kMarkHidden);
    }
    if (MediumBannerLowEcpm) {
        MediumBannerLowEcpm->Hide();
        world().settings().SetInt(kShowMediumBanner, kMarkHidden);
    }
}

}  // namespace ws
