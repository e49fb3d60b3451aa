/*
 * Turns a single press into a lit stove. CheckSceneData rejects a switch that lacks what the
 * sequence needs. OnPressBegin then latches StopWork, closes the collider, parks the hint, plays
 * the click, changes the picture and fades in the flame; the end of that fade calls the
 * controllers.
 */
#include "game/interaction/stove_btn.h"

#include "game/audio/sound_manager.h"
#include "game/interaction/controller_calls.h"
#include "game/interaction/hint_pointer.h"
#include "game/interaction/step_actions.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics2d/collider2d.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"
#include "platform/render/sprite_tweens.h"

namespace ws {

namespace {
constexpr float kFlameSeconds = 3;
}  // namespace

void StoveBtn::Describe(TypeInfo<StoveBtn>& t) {
    t.Field("burnerLayer", &StoveBtn::burnerLayer);
    t.Field("Indication", &StoveBtn::Indication);
    t.Field("StvBtn", &StoveBtn::StvBtn);
    t.AfterLoad(&StoveBtn::CheckSceneData);
}

bool StoveBtn::CheckSceneData(LoadProblem& problem) {
    if (gameObject().name() != kObjectName) {
        problem.message = "the stove switch's object must be named \"StoveBtn\", not \"" +
                          gameObject().name() + "\": a switch of any other name never reacts";
        return false;
    }
    if (!gameObject().GetComponent<Collider2D>()) {
        problem.message = "the stove switch needs a 2D collider on its object: the tap comes through it";
        return false;
    }
    // From here on a particular field is at fault, so the path is set too; the two checks above
    // leave it alone.
    if (!Indication) {
        problem.path = "Indication";
        problem.message = "the stove switch needs the hint pointer: the tap parks it";
        return false;
    }
    if (!burnerLayer) {
        problem.path = "burnerLayer";
        problem.message =
            "the stove switch needs the burner flame: the controller hears of the stove when it has faded in";
        return false;
    }
    return true;
}

void StoveBtn::OnPressBegin(const PointerEvent& /*event*/) {
    // Nothing in this class clears StopWork, so later presses end here even if the collider is
    // enabled again.
    if (gameObject().name() != kObjectName || StopWork) return;
    StopWork = true;
    SetColliderEnabled(&gameObject(), false);
    HintPointer::Park(Indication.get(), HintPark::kAway);
    // The click is the first entry of SingleSound; the test for an empty list keeps index 0 in
    // range.
    if (SoundManager* sound = SoundManager::instance.get(); sound && !sound->SingleSound.empty())
        sound->PlayEffect(sound->SingleSound[0]);
    if (auto* sprite = gameObject().GetComponent<SpriteRenderer>(); sprite && !StvBtn.empty())
        sprite->SetImage(StvBtn);
    if (!burnerLayer) return;
    // The tween runs on the flame's renderer but its callback needs the switch, so the switch is
    // held by a Ref and tested when the 3 s are over.
    Ref<StoveBtn> self = this;
    FadeColor(*burnerLayer, Color::White(), kFlameSeconds).OnComplete([self] {
        if (self) CallControllers(self->world(), controller_calls::kStoveLit);
    });
}

}  // namespace ws
