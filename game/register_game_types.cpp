/*
 * Fills the type registry with the game's components under their string names, and hands the
 * runtime the resets for statics that outlive a single run. Plain components need one Register
 * call; scene controllers go through RegisterController and the preparation stage through
 * RegisterStage, which add a reset and an interaction binding. RegisterAllTypes puts the runtime's
 * types in first and then calls RegisterGameTypes, which does its work once and returns early on
 * later calls.
 */
#include "game/register_game_types.h"

#include "game/ads/ad_handler.h"
#include "game/ads/admob_id.h"
#include "game/ads/ads_manager.h"
#include "game/ads/app_open_ad_manager.h"
#include "game/ads/consent_form_view.h"
#include "game/ads/gdpr_manager.h"
#include "game/ads/load_interstitial.h"
#include "game/ads/loading_screen.h"
#include "game/ads/vexa_ad_handler.h"
#include "game/analytics/firebase_init.h"
#include "game/audio/bg_sound_controller.h"
#include "game/audio/particle_player.h"
#include "game/audio/sound_manager.h"
#include "game/flow/camera_controller.h"
#include "game/flow/final_scene.h"
#include "game/flow/loading.h"
#include "game/flow/loading_scene.h"
#include "game/flow/main_menu.h"
#include "game/flow/next_scene_calling.h"
#include "game/flow/pause_panel.h"
#include "game/flow/privacy_policy.h"
#include "game/flow/rewarded_video.h"
#include "game/flow/selection_indication.h"
#include "game/interaction/active_other_obj_drag.h"
#include "game/interaction/colider.h"
#include "game/interaction/controller_registry.h"
#include "game/interaction/hint_pointer.h"
#include "game/interaction/ind_item.h"
#include "game/interaction/ind_item2.h"
#include "game/interaction/make_parent_drag.h"
#include "game/interaction/plate_drag.h"
#include "game/interaction/pouring_using_bowl.h"
#include "game/interaction/spoon_drag.h"
#include "game/interaction/stove_btn.h"
#include "game/interaction/tool_drag.h"
#include "game/interaction/vegie_pos.h"
#include "game/paint/paint_input_follower.h"
#include "game/paint/paint_readout.h"
#include "game/paint/paint_toolbar.h"
#include "game/paint/tessor_masking.h"
#include "game/promo/cp_manager.h"
#include "game/scenes/chowin.h"
#include "game/scenes/congee.h"
#include "game/scenes/dumpling_scene.h"
#include "game/scenes/cutting_scene.h"
#include "game/scenes/dry_chilie_chicken.h"
#include "game/scenes/noodle_stir_fry.h"
#include "game/scenes/vegie_scene.h"
#include "game/scenes/shop_scene.h"
#include "game/scenes/tomat_soup.h"
#include "game/promo/links.h"
#include "game/promo/load_cp.h"
#include "game/state/game_manager.h"
#include "platform/audio/audio_types.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/static_state.h"
#include "platform/engine/type_registry.h"
#include "platform/render/render_types.h"

namespace ws {

namespace {

// A scene controller: its type, the reset of its class-wide instance, and the binding through
// which the interaction components reach it by its dish flag. One line per controller.
template <class T>
void RegisterController(const char* name, DishFlag flag) {
    TypeRegistry::Global().Register<T>(name);
    // The instance is a static Ref, so it belongs to no scene and would keep its old value into
    // the next run. The lambda captures nothing; T comes from the template, so each controller
    // clears its own.
    RegisterStaticReset([] { T::instance = nullptr; });
    // The registry and the binding get their name from the one argument, so the two cannot differ.
    // The flag is the controller's own, as with Chowin, whose constructor passes the same
    // GameManager::ChowinBool to its Dish base.
    ControllerRegistry::Bind<T>(flag, name);
}

// The preparation stage: its type, the reset of its class-wide Instance, and its binding.
template <class T>
void RegisterStage(const char* name) {
    TypeRegistry::Global().Register<T>(name);
    // This static is spelled Instance, with a capital, so a type that has only a lower-case
    // instance does not compile here.
    RegisterStaticReset([] { T::Instance = nullptr; });
    ControllerRegistry::BindStage<T>();
}

}  // namespace

void RegisterGameTypes() {
    TypeRegistry& types = TypeRegistry::Global();
    // SoundManager marks the whole function as done. It is registered just below, so a second call
    // stops here before it can add the resets a second time. Keep that registration in this
    // function and nowhere else: without it the guard would not hold, and an earlier one elsewhere
    // would skip the rest of the game's types.
    if (types.Of<SoundManager>()) return;
    // GameManager gets a reset but no type entry in this function; the controllers below refer to
    // its flags.
    RegisterStaticReset(&GameManager::ResetForNewRun);
    RegisterStaticReset(&SoundManager::ResetForNewRun);
    // --- state and audio ---
    types.Register<SoundManager>("SoundManager");
    RegisterStaticReset(&BgSoundController::ResetForNewRun);
    types.Register<BgSoundController>("BgSoundController");
    types.Register<ParticlePlayer>("ParticlePlayer");
    // --- interaction ---
    types.Register<ToolDrag>("ToolDrag");
    types.Register<SpoonDrag>("SpoonDrag");
    types.Register<IndItem>("IndItem");
    // The string repeats the class's own spelling, capital T included.
    types.Register<IndITem2>("IndITem2");
    types.Register<PlateDrag>("PlateDrag");
    types.Register<PouringUsingBowl>("PouringUsingBowl");
    types.Register<StoveBtn>("StoveBtn");
    types.Register<colider>("colider");
    types.Register<vegiePos>("vegiePos");
    types.Register<HintPointer>("HintPointer");
    types.Register<ActiveOtherObjDrag>("ActiveOtherObjDrag");
    types.Register<MakeParentDrag>("MakeParentDrag");
    // --- analytics and ads ---
    RegisterStaticReset(&AdHandler::ResetForNewRun);
    RegisterStaticReset(&AdsManager::ResetForNewRun);
    RegisterStaticReset(&AppOpenAdManager::ResetForNewRun);
    RegisterStaticReset(&GDPRManager::ResetForNewRun);
    types.Register<FirebaseInit>("FirebaseInit");
    types.Register<AdHandler>("AdHandler");
    // The name comes from the class, so it is written in one place; Links below does the same.
    types.Register<ADMobID>(ADMobID::kTypeName);
    types.Register<AdsManager>("AdsManager");
    types.Register<AppOpenAdManager>("AppOpenAdManager");
    // Lives in the nested ads namespace, but is registered under the bare name.
    types.Register<ads::LoadingScreen>("LoadingScreen");
    types.Register<LoadInterstitial>("LoadInterstitial");
    types.Register<GDPRManager>("GDPRManager");
    types.Register<ConsentFormView>("ConsentFormView");
    types.Register<VexaAdHandler>("VexaAdHandler");
    // --- flow ---
    RegisterStaticReset(&CameraController::ResetForNewRun);
    types.Register<CameraController>("CameraController");
    types.Register<Loading>("Loading");
    types.Register<LoadingScene>("LoadingScene");
    types.Register<LoadingScene2>("LoadingScene2");
    types.Register<NextSceneCalling>("NextSceneCalling");
    types.Register<PausePanel>("PausePanel");
    types.Register<MainMenu>("MainMenu");
    types.Register<PrivacyPolicy>("PrivacyPolicy");
    types.Register<FinalScene>("FinalScene");
    types.Register<RewardedVideo>("RewardedVideo");
    types.Register<SelectionIndication>("SelectionIndication");
    // --- scenes ---
    RegisterController<ShopScene>("ShopScene", &GameManager::shopScene);
    RegisterController<Chowin>("Chowin", &GameManager::ChowinBool);
    RegisterController<CongeeBoiling>("CongeeBoiling", &GameManager::CongeeBool);
    RegisterController<DumplingScene>("DumplingScene", &GameManager::DumplingBool);
    RegisterStage<vegieScene>("vegieScene");
    // A plain component: it gets neither a static reset nor a controller binding here.
    types.Register<CuttingScene>("CuttingScene");
    // Flag names do not follow class names here: DryChilieChicken goes with DryChicken, and
    // TomatSoup with TomatoSauce. Pairing a controller with another dish's flag would still
    // compile.
    RegisterController<DryChilieChicken>("DryChilieChicken", &GameManager::DryChicken);
    RegisterController<TomatSoup>("TomatSoup", &GameManager::TomatoSauce);
    // A type apart from Chowin, with a flag of its own.
    RegisterController<Chowin1>("Chowin1", &GameManager::Chowin1Bool);
    // --- promo ---
    RegisterStaticReset(&cpManager::ResetForNewRun);
    types.Register<Links>(Links::kTypeName);
    types.Register<cpManager>("cpManager");
    types.Register<LoadCp>("LoadCp");
    // --- paint ---
    types.Register<TessorMasking>("TessorMasking");
    types.Register<PaintToolbar>("PaintToolbar");
    types.Register<PaintReadout>("PaintReadout");
    types.Register<PaintInputFollower>("PaintInputFollower");
}

void RegisterAllTypes() {
    RegisterEngineTypes();
    RegisterRenderTypes();
    RegisterAudioTypes();
    RegisterGameTypes();
}

}  // namespace ws
