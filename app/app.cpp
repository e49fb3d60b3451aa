/*
 * Turns parsed options into one run of the game and an exit code: 0 for a normal end, 1 for a
 * failed setup step or check, 2 for a log file that cannot be written, 3 when the automated player
 * got stuck. Validation and the analytics dump return early, before a world is built. Otherwise
 * the world comes first, then its log, settings, scene loader, backend and remaining services, and
 * last the first scene, so the scene starts with the services in place. In the frame loop, input
 * from the player or a replay goes in before the world steps.
 */
#include "app/app.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include <iostream>

#include "app/asset_paths.h"
#include "app/autoplay/auto_player.h"
#include "app/backend_choice.h"
#include "game/promo/promo_feed.h"
#include "game/register_game_types.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/headless_audio.h"
#include "platform/engine/backend.h"
#include "platform/engine/input/input_recording.h"
#include "platform/engine/input/press_router.h"
#include "platform/engine/physics2d/contact_system.h"
#include "platform/engine/scene_files.h"
#include "platform/engine/world.h"
#include "platform/render/asset_checks.h"
#include "platform/render/image_codec.h"
#include "platform/render/renderer.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_image_codec.h"
#include "platform/render/svg_check.h"
#include "platform/services/ads/ad_overlay.h"
#include "platform/services/ads/ads_config.h"
#include "platform/services/ads/simulated_ads.h"
#include "platform/services/analytics/sqlite_analytics.h"
#include "platform/services/data_dir.h"
#include "platform/services/http/http_client.h"
#include "platform/services/reachability.h"
#include "platform/services/sqlite_settings.h"
#include "platform/services/url_opener.h"

namespace ws {

namespace {

DisplayOptions Display(const Options& o, const std::filesystem::path& assets, const std::filesystem::path& dataDir) {
    DisplayOptions d;
    d.headless = o.headless;
    d.noRender = o.noRender;
    d.assetsDir = assets;
    d.dataDir = dataDir;
    d.screenshot = o.screenshot;
    d.vsync = !o.fast;  // --fast never waits for the screen
    d.frameLog = o.frameLog;
    // Without a requested size, the default in DisplayOptions stays.
    if (o.windowSize) d.windowSize = {o.windowSize->first, o.windowSize->second};
    for (const auto& [seconds, file] : o.screenshotsAt) d.screenshotsAt.push_back({seconds, file});
    return d;
}

// The dump goes to stdout and a failure to stderr, so redirected output holds the data alone.
int DumpAnalyticsStore(const std::filesystem::path& dataDir) {
    std::string error;
    if (DumpAnalytics(dataDir, std::cout, &error)) return 0;
    std::fprintf(stderr, "wokstreet: %s\n", error.c_str());
    return 1;
}

// Gathers the errors of three separate checks before printing, so one run reports problems in
// scenes, clips and SVG files together. One codec serves both the scratch worlds and the clip and
// sprite check.
int Validate(const std::filesystem::path& assets) {
    auto codec = std::make_shared<SdlImageCodec>();
    std::vector<std::string> errors =
        ValidateAll(assets, [&](World& scratch) { PrepareValidationWorld(scratch, assets, codec); });
    for (std::string& e : ValidateClipsAndSprites(assets, codec.get())) errors.push_back(std::move(e));
    for (std::string& e : CheckSvgFolder(assets / "sprites")) errors.push_back(std::move(e));
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    if (!errors.empty()) {
        std::fprintf(stderr, "validate: %zu error(s)\n", errors.size());
        return 1;
    }
    std::printf("validate: every scene, prefab, animation clip and sprite under %s loads, and every picture draws\n",
                assets.string().c_str());
    return 0;
}

// The first scene: --scene by name or build number, else the first in the build list.
std::string StartScene(const Options& o, const SceneManager& scenes, const std::filesystem::path& assets,
                       std::string* error) {
    // The list comes from the scene loader, so the loader must be set before this is called.
    const auto& list = scenes.loader()->BuildList();
    if (o.scene.empty()) {
        if (list.empty()) *error = "the build list is empty";
        return list.empty() ? std::string() : list.front();
    }
    int number = -1;
    const char* end = o.scene.data() + o.scene.size();
    // The whole text must parse as a number to count as an index: "2" takes the third entry, while
    // "2b" stops early and is treated as a name. "-1" does parse, and the range check then rejects
    // it.
    if (auto [p, ec] = std::from_chars(o.scene.data(), end, number); ec == std::errc() && p == end) {
        if (number < 0 || number >= static_cast<int>(list.size())) {
            *error = "scene " + o.scene + " is not in the build list";
            return {};
        }
        return list[static_cast<size_t>(number)];
    }
    // Scenes outside the build list (the showcase, the paint demo) start by name from the command line.
    if (scenes.IndexOf(o.scene) < 0 && !std::filesystem::exists(assets / "scenes" / (o.scene + ".json")))
        *error = "scene \"" + o.scene + "\" is neither in the build list nor a scene file";
    // The name is returned even when the error was just set, so callers must test the error, not
    // the string.
    return o.scene;
}

}  // namespace

int RunApp(const Options& options, RunReport* report) {
    RegisterAllTypes();
    // A replay runs headless on the recorded seed, screen and first scene.
    std::unique_ptr<InputReplay> replay;
    // A copy, because a replay overrides some of the options.
    Options o = options;
    if (!o.replayFile.empty()) {
        replay = std::make_unique<InputReplay>();
        std::string why;
        if (!replay->Load(o.replayFile, &why)) {
            std::fprintf(stderr, "wokstreet: %s\n", why.c_str());
            return 1;
        }
        if (replay->cutOff())
            std::fprintf(stderr,
                         "wokstreet: %s has no closing frame count (its run did not end normally); "
                         "replaying up to its last input, frame %llu\n",
                         o.replayFile.c_str(), static_cast<unsigned long long>(replay->frames()));
        o.headless = true;
        o.seed = replay->header().seed;
        // A scene named on the command line wins over the recorded one; the seed has no such
        // exception.
        if (o.scene.empty()) o.scene = replay->header().scene;
    }
    const std::filesystem::path assets = AssetsDir(o.assetsDir);
    if (o.validate) return Validate(assets);
    const std::filesystem::path dataDir = DataDir(o.dataDir);
    if (o.analyticsDump) return DumpAnalyticsStore(dataDir);

    const uint64_t seed = RunSeed(o);
    // Declared before the backend, recorder and player so that it is destroyed after them; the
    // player keeps a reference to it.
    World world(seed);
    world.log().Debug("this run's seed is " + std::to_string(seed) + " (--seed plays it again)");
    auto stderrSink = std::make_shared<StderrSink>(LogLevel::Warning);
    world.log().AddSink(stderrSink);
    if (!o.logFile.empty()) {
        auto file = std::make_shared<FileSink>(o.logFile);
        if (!file->ok()) {
            std::fprintf(stderr, "wokstreet: cannot write the log file %s\n", o.logFile.c_str());
            return 2;
        }
        world.log().AddSink(file);
    }

    // Opened after the sinks are added, so messages logged while opening can reach the log file
    // too.
    world.SetSettings(SqliteSettings::Open(dataDir, world.log()));
    if (o.offline) world.Provide<ReachabilityService>(std::make_shared<OfflineReachability>());
    else world.Provide<ReachabilityService>(std::make_shared<HostReachability>());
    world.Provide<UrlOpener>(std::make_shared<SystemUrlOpener>(world.log(), world.mainThread()));

    auto loader = std::make_unique<SceneFiles>(assets);
    // Checked before the loader is moved into the scene manager, as this pointer is null
    // afterwards.
    if (!loader->buildListError().empty()) {
        std::fprintf(stderr, "wokstreet: %s\n", loader->buildListError().c_str());
        return 1;
    }
    world.scenes().SetLoader(std::move(loader));

    // Shared by the setup steps below. The scene load further down goes ahead only while this is
    // empty, so a step that succeeds must not leave text in it.
    std::string error;
    DisplayOptions display = Display(o, assets, dataDir);
    // The recorded size replaces a requested one, so recorded screen positions fall on the same
    // layout.
    if (replay) display.windowSize = {replay->header().screenWidth, replay->header().screenHeight};
    ChosenBackend chosen = ChooseBackend(display, &error);
    // A plain pointer for the loop; the chosen backend keeps ownership.
    Backend* backend = chosen.backend.get();
    if (!backend || !backend->Attach(world, &error)) {
        std::fprintf(stderr, "wokstreet: %s\n", error.c_str());
        return 1;
    }
    ContactSystem::Install(world);
    PressRouter::Install(world);
    // Headless runs get the silent device: same timing, no sound card, clips from these assets.
    const bool windowed = chosen.windowed();
    if (windowed) InstallSdlAudio(world, assets / "audio");
    else AudioService::Install(world, std::make_unique<HeadlessAudio>([&world] { return world.time().unscaledTime; }),
                               assets / "audio");
    ProvideAnalytics(world, std::make_shared<SqliteAnalytics>(dataDir, world.log(), world.time()));
    world.Provide<HttpClient>(
        std::make_shared<CurlHttpClient>(world.mainThread(), HttpOptions{}, world.SharedService<ImageCodec>()));
    // The promoted titles: the shipped (empty) list, or the one --promo names.
    auto promo = PromoFeed::Load(o.promoFile.empty() ? assets / "promo.json" : std::filesystem::path(o.promoFile), &error);
    if (!promo) {
        std::fprintf(stderr, "wokstreet: %s\n", error.c_str());
        return 1;
    }
    world.Provide<PromoFeed>(std::move(promo));
    // The simulated ad networks and consent service: the shipped behaviour, or the one --ads names.
    // Test ads are drawn wherever frames are drawn, so headless screenshots show them too.
    std::optional<AdsConfig> ads =
        LoadAdsConfig(o.adsConfig.empty() ? assets / "ads" / "default.json" : std::filesystem::path(o.adsConfig), &error);
    if (!ads) {
        std::fprintf(stderr, "wokstreet: %s\n", error.c_str());
        return 1;
    }
    InstallSimulatedAds(world, *ads);
    // A headless run without rendering gets no overlay. The automated player taps the close button
    // through that overlay, so without it the player just waits while an ad covers the screen.
    if (windowed || !o.noRender) AdOverlay::Install(world);

    const std::string first = StartScene(o, world.scenes(), assets, &error);
    if (error.empty()) world.scenes().Prefetch(first);  // its pictures are made while it loads
    // LoadNow returns its error as text, and empty text means the scene loaded.
    if (error.empty()) error = world.scenes().LoadNow(first);
    if (!error.empty()) {
        std::fprintf(stderr, "wokstreet: %s\n", error.c_str());
        return 1;
    }

    std::unique_ptr<InputRecorder> recorder;
    if (!o.recordFile.empty()) {
        recorder = std::make_unique<InputRecorder>();
        const PixelSize screen = world.Service<Renderer>() ? world.Service<Renderer>()->OutputSize() : display.windowSize;
        // Built after the scene has loaded: it stores the resolved name, so a run started by build
        // number is recorded under that scene's name. The size is the renderer's real output where
        // there is one, otherwise the requested window size.
        const RecordingHeader header{seed, first, screen.width, screen.height, display.frameStep};
        if (!recorder->Open(o.recordFile, header, &error)) {
            std::fprintf(stderr, "wokstreet: %s\n", error.c_str());
            return 1;
        }
        recorder->Attach(world);
    }

    std::unique_ptr<AutoPlayer> player;
    // A replay brings its own input, so the automated player stays out of it. Without random
    // choices the seed is left unset, and the player takes the first way on.
    if (o.autoplay && !replay)
        player = std::make_unique<AutoPlayer>(
            world, AutoPlayer::Options{.dishes = o.autoplayDishes,
                                       .followHints = o.autoplayHints,
                                       .choiceSeed = o.autoplayRandom ? std::optional<uint64_t>(seed) : std::nullopt});

    while (backend->Running() && !world.quitRequested()) {
        // The small allowance absorbs rounding in the summed steps. Ten steps of 0.1 add up to
        // just under 1.0, so without it a one-second limit would run an eleventh frame. A limit of
        // zero runs no frame.
        if (o.seconds && world.time().unscaledTime + 1e-9 >= *o.seconds) break;
        // With a time limit given, the replay's own end is ignored and the run goes on until that
        // limit.
        if (replay && !o.seconds && replay->Done(world)) break;
        backend->BeginFrame(world);
        // Must come before the world steps, since it pushes the input for this frame. Finishing or
        // getting stuck leaves the loop with this frame not stepped.
        if (player && player->BeforeFrame() != AutoPlayer::State::Playing) break;
        // --fast runs a window on the simulated clock too: a fixed step whatever the wall clock says.
        const double real = backend->FrameSeconds();
        // A replay supplies its own step, ahead of both the fixed step and the backend's measured
        // time.
        const double step = replay ? replay->BeginFrame(world) : (o.fast ? display.frameStep : real);
        // Receives the same step as the world, so the recording matches what was simulated.
        if (recorder) recorder->BeginFrame(world, step);
        world.Frame(step);
        backend->EndFrame(world);
    }
    // Runs before the exits below, so the recording is closed even when the headless backend then
    // fails. A recording without its closing frame count is reported as cut off on replay.
    if (recorder) recorder->Finish(world);
    const bool stuck = player && player->state() == AutoPlayer::State::Stuck;
    // Filled in only when a player ran; otherwise the caller's report stays as it was, as it does
    // after a failed setup.
    if (report && player) *report = {player->finishedDishes(), player->stuckReason(), player->tally()};
    if (chosen.headless) {
        // A failure here returns 1, even if the player was also stuck.
        if (!chosen.headless->Finish(world, &error)) {
            std::fprintf(stderr, "wokstreet: %s\n", error.c_str());
            return 1;
        }
    }
    return stuck ? 3 : 0;
}

}  // namespace ws
