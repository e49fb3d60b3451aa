/*
 * Runs a pour as a chain of tweens, each stage started by the end of the one before. initialised
 * slides the container in and offers it; Place flies it to the pouring spot and tilts it; Pour
 * starts the stream, the sound and the contents tweens; AfterColoringAndScaling stops the stream
 * and sound, straightens the container, puts it away and reports. The callbacks hold a Ref to the
 * component and end the chain if it is gone.
 */
#include "game/interaction/pouring_using_bowl.h"

#include "game/audio/sound_manager.h"
#include "game/interaction/controller_calls.h"
#include "game/interaction/hint_pointer.h"
#include "game/interaction/step_actions.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics2d/box_collider2d.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"
#include "platform/render/sprite_tweens.h"

namespace ws {

namespace {
constexpr DragRules kPourRules{
    .space = DragSpace::World,
    .heldFeedback = false,
    .resetsLayerWithoutPermission = true,
    .hintAbove = 1,
    .contact = ContactTest::NameMatch,
};
// From contact to report, a Scaling pour takes 5 s: 0.5 to fly, 0.5 to tilt, 2 to grow, 1 to
// straighten and 1 to put away. A Coloring pour takes 6 s, because its fade lasts 3.
constexpr float kSlideSeconds = 0.5f;
constexpr float kFlySeconds = 0.5f;
constexpr float kTiltSeconds = 0.5f;
// The shrink ends 0.8 + 2 = 2.8 s into the pour, which is after the 2 s growth but before the end
// of the 3 s fade.
constexpr float kShrinkDelay = 0.8f;
constexpr float kShrinkSeconds = 2;
constexpr float kGrowSeconds = 2;
constexpr float kFadeSeconds = 3;
constexpr float kStraightenSeconds = 1;
constexpr float kPutAwaySeconds = 1;
}  // namespace

PouringUsingBowl::PouringUsingBowl() : DragComponent(kPourRules) {}

void PouringUsingBowl::Describe(TypeInfo<PouringUsingBowl>& t) {
    using P = PouringUsingBowl;
    t.Field("PositionToMoveObjectInitialy", &P::PositionToMoveObjectInitialy);
    t.Field("PositionToMoveObjectSecond", &P::PositionToMoveObjectSecond);
    t.Field("PositionToMoveObjectThird", &P::PositionToMoveObjectThird);
    t.Field("RotationOfObject", &P::RotationOfObject);
    t.Field("scallingAsReq", &P::scallingAsReq);
    t.Field("scallingFor_CurrentObj", &P::scallingFor_CurrentObj);
    t.Field("SecondObject", &P::SecondObject);
    t.Field("ScaleUpObject", &P::ScaleUpObject);
    t.Field("ScaleDownObject", &P::ScaleDownObject);
    DescribeDragFields(t);
    t.Field("Indication", &P::Indication);
    t.Field("ReqParticle", &P::ReqParticle);
    t.Field("Coloring", &P::Coloring);
    t.Field("Scaling", &P::Scaling);
    t.Field("ScalingBool_Gameobj", &P::ScalingBool_Gameobj);
    t.Field("RelvSound", &P::RelvSound);
    t.Method("initialised", &P::initialised);
    t.Method("AfterColoringAndScaling", &P::AfterColoringAndScaling);
    t.AfterLoad(&P::CheckSceneData);
}

bool PouringUsingBowl::CheckOwnData(LoadProblem& problem) {
    // Fills in the problem and returns false in one expression, so the checks below stop at the
    // first failure. The collider check passes an empty path because no field is at fault.
    auto fail = [&](const char* path, std::string message) {
        problem.path = path;
        problem.message = std::move(message);
        return false;
    };
    if (!gameObject().GetComponent<BoxCollider2D>())
        return fail(
            "", "PouringUsingBowl needs a BoxCollider2D on its object: it switches that collider on and off");
    if (!SecondObject)
        return fail("SecondObject", "PouringUsingBowl needs its target: nothing else can start the pour");
    if (!Indication)
        return fail("Indication", "PouringUsingBowl needs the hint pointer: its drag and contact move it");
    if (!ReqParticle) return fail("ReqParticle", "PouringUsingBowl needs its pouring particle effect");
    // One comparison catches both bad cases. If both flags are true the path names Coloring; if
    // both are false it names Scaling.
    if (Scaling == Coloring)
        return fail(
            Scaling ? "Coloring" : "Scaling",
            Scaling ? "set only one of Scaling and Coloring: with both the pour finishes, and reports, twice"
                    : "set one of Scaling and Coloring: with neither the pour never finishes");
    if (!ScaleUpObject)
        return fail("ScaleUpObject", "PouringUsingBowl needs the contents layer that the pour fills");
    return true;
}

void PouringUsingBowl::OnFirstFrame() {
    // Only a controller offers a container, whatever the scene data says.
    AllowToDrag = false;
}

void PouringUsingBowl::initialised() {
    Ref<PouringUsingBowl> self = this;
    world().tweens().Move(gameObject(), PositionToMoveObjectInitialy, kSlideSeconds).OnComplete([self] {
        if (!self) return;
        // The permission is granted only when the slide has ended, so a container still moving in
        // is not yet on offer. The collider is switched on first.
        if (auto* box = self->gameObject().GetComponent<BoxCollider2D>()) box->SetEnabled(true);
        const Vec3 here = self->transform().position();
        if (SoundManager* sound = SoundManager::instance.get()) sound->HighlightAt(here);
        HintPointer::PointAt(self->Indication.get(), self->gameObject());
        self->AllowToDrag = true;
    });
}

// The hint is parked here, on contact, and so Place does not touch it.
void PouringUsingBowl::OnAnyContact() { ParkHint(HintPark::kPour); }

void PouringUsingBowl::Place() {
    AllowToDrag = false;
    // The box collider goes off before the flight, so it makes no further contact while the
    // container moves and pours.
    if (auto* box = gameObject().GetComponent<BoxCollider2D>()) box->SetEnabled(false);
    Tweens& tweens = world().tweens();
    if (ScalingBool_Gameobj) tweens.Scale(gameObject(), scallingFor_CurrentObj, kFlySeconds);
    Ref<PouringUsingBowl> self = this;
    tweens.Move(gameObject(), PositionToMoveObjectSecond, kFlySeconds).OnComplete([self] {
        if (!self) return;
        // The tilt waits for the container to arrive. The optional scaling does not: it runs
        // alongside the flight, over the same 0.5 s.
        self->world()
            .tweens()
            .Rotate(self->gameObject(), self->RotationOfObject, kTiltSeconds)
            .OnComplete([self] {
                if (self) self->Pour();
            });
    });
}

void PouringUsingBowl::Pour() {
    if (ReqParticle) ReqParticle->Play();
    if (SoundManager* sound = SoundManager::instance.get(); sound && !RelvSound.empty())
        sound->PlayLoop(RelvSound);
    Tweens& tweens = world().tweens();
    // Shrinking the container's own contents is optional and carries no callback, so it has no say
    // in when the pour ends.
    if (ScaleDownObject) tweens.Scale(*ScaleDownObject, scallingAsReq, kShrinkSeconds).Delay(kShrinkDelay);
    if (!ScaleUpObject) return;
    Ref<PouringUsingBowl> self = this;
    auto finish = [self] {
        if (self) self->AfterColoringAndScaling();
    };
    // Growing works on the layer's object and ends at scale 1 on each axis. Colouring works on its
    // renderer and ends at white, which shows the sprite untinted and opaque.
    if (Scaling) tweens.Scale(ScaleUpObject->gameObject(), Vec3::One(), kGrowSeconds).OnComplete(finish);
    if (Coloring) FadeColor(*ScaleUpObject, Color::White(), kFadeSeconds).OnComplete(finish);
}

void PouringUsingBowl::AfterColoringAndScaling() {
    if (ReqParticle) ReqParticle->Stop();
    // This is the same test as in Pour: a container without a clip started no loop, so it must not
    // stop one that belongs to something else.
    if (SoundManager* sound = SoundManager::instance.get(); sound && !RelvSound.empty()) sound->StopLoop();
    Ref<PouringUsingBowl> self = this;
    // The container straightens to zero angles, not to a remembered pose, so one authored at an
    // angle does not get that angle back.
    world().tweens().Rotate(gameObject(), {0, 0, 0}, kStraightenSeconds).OnComplete([self] {
        if (!self) return;
        self->world()
            .tweens()
            .Move(self->gameObject(), self->PositionToMoveObjectThird, kPutAwaySeconds)
            .OnComplete([self] {
                if (!self) return;
                CallControllers(self->world(), controller_calls::kPourFinished);
                // The burst belongs where the pour went, not where the container is put away.
                const GameObject& poured = self->SecondObject ? *self->SecondObject : self->gameObject();
                // The ws:: is needed: PlayTaskCue is also an inherited member that takes no
                // position, and it would hide the free function here.
                ws::PlayTaskCue(poured.transform().position());
            });
    });
}

}  // namespace ws
