/*
 * Freezes the game by setting the world's time scale to 0 and hands the earlier scale back when
 * the panel closes. While open_ is true, pausedScale_ holds a scale still to be returned; Resume,
 * Home and the two teardown hooks all reach GiveTimeBack, which acts once per opening. The sound
 * and music states live in AudioService, and the icons are redrawn from it.
 */
#include "game/flow/pause_panel.h"

#include "game/flow/next_scene_calling.h"
#include "platform/audio/audio_service.h"
#include "platform/engine/game_object.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"
#include "platform/render/ui/image.h"

namespace ws {

void PausePanel::Describe(TypeInfo<PausePanel>& t) {
    t.Field("panel", &PausePanel::panel);
    t.Field("home", &PausePanel::home);
    t.Field("homeScene", &PausePanel::homeScene);
    t.Field("soundIcon", &PausePanel::soundIcon);
    t.Field("musicIcon", &PausePanel::musicIcon);
    t.Field("soundOnSprite", &PausePanel::soundOnSprite);
    t.Field("soundOffSprite", &PausePanel::soundOffSprite);
    t.Field("musicOnSprite", &PausePanel::musicOnSprite);
    t.Field("musicOffSprite", &PausePanel::musicOffSprite);
    t.Method("Open", &PausePanel::Open);
    t.Method("Resume", &PausePanel::Resume);
    t.Method("Home", &PausePanel::Home);
    t.Method("ToggleSound", &PausePanel::ToggleSound);
    t.Method("ToggleMusic", &PausePanel::ToggleMusic);
}

void PausePanel::OnFirstFrame() { ShowSwitches(); }

void PausePanel::Open() {
    // A second Open would save the frozen 0 as the scale to restore, and closing the panel would
    // then leave the game stopped.
    if (open_) return;
    open_ = true;
    // A game running at 0.5 comes back at 0.5, not at 1.
    pausedScale_ = world().time().timeScale;
    world().time().timeScale = 0;
    ShowSwitches();
    if (panel) panel->SetActive(true);
}

void PausePanel::Resume() {
    if (!open_) return;
    GiveTimeBack();
    if (panel) panel->SetActive(false);
}

void PausePanel::Home() {
    // The scene change waits in game time, so the clock runs again first.
    Resume();
    if (home) {
        home->SelectAscene(homeScene);
    } else {
        world().log().Error("the pause panel has no scene change to go home through", &gameObject());
    }
}

void PausePanel::ToggleSound() {
    AudioService& audio = AudioService::Of(world());
    audio.SetSoundOn(!audio.soundOn());
    ShowSwitches();
}

void PausePanel::ToggleMusic() {
    AudioService& audio = AudioService::Of(world());
    audio.SetMusicOn(!audio.musicOn());
    ShowSwitches();
}

// Leaving the scene with the panel up must not leave the next scene frozen.
void PausePanel::OnDisable() { GiveTimeBack(); }
void PausePanel::OnDestroy() { GiveTimeBack(); }

// The guard lets OnDisable and OnDestroy both run, even after Resume, without overwriting a scale
// that was set in the meantime.
void PausePanel::GiveTimeBack() {
    if (!open_) return;
    open_ = false;
    world().time().timeScale = pausedScale_;
}

void PausePanel::ShowSwitches() {
    const AudioService& audio = AudioService::Of(world());
    if (soundIcon) soundIcon->SetSprite(audio.soundOn() ? soundOnSprite : soundOffSprite);
    if (musicIcon) musicIcon->SetSprite(audio.musicOn() ? musicOnSprite : musicOffSprite);
}

}  // namespace ws
