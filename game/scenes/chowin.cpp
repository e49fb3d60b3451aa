#include "game/scenes/chowin.h"

#include "game/interaction/ind_item.h"
#include "game/interaction/plate_drag.h"
#include "game/interaction/pouring_using_bowl.h"
#include "game/interaction/tool_drag.h"
#include "platform/engine/camera.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input/input_state.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/render/animator.h"
#include "platform/render/sprite_tweens.h"

namespace ws {

namespace {

constexpr Color kShown{1, 1, 1, 1};
constexpr Color kClear{1, 1, 1, 0};

void Initialise(GameObject* container) {
    if (!container) return;
    if (auto* pour = container->GetComponent<PouringUsingBowl>()) pour->initialised();
}

}  // namespace

// The step tables. ContainerPlaced and Container share `counter`, so their values interleave;
// the plate calls count on Counter2 (this dish has one plate, the noodle bowl).
struct ChowinSteps {
    static constexpr Step<Chowin> kPlaced[] = {
        {1, &Chowin::FlourPoured},         // flour in: the dough's water
        {2, &Chowin::DoughWaterPoured},    // water in: the spoon
        {3, &Chowin::DoughInMachine},      // dough in the machine: the catch bowl, the button
        {6, &Chowin::PotOnStove},          // pot on the stove: the noodle bowl
        {7, &Chowin::OfferBoilingWater},   // noodles in the pot: the boiling water
        {8, &Chowin::BoilingWaterPoured},  // water in: boil, then the final button
    };
    static constexpr Step<Chowin> kContainer[] = {
        {4, &Chowin::MachineRuns},  // the machine's button
        {5, &Chowin::StoveLit},     // the stove switch: the pot
    };
    static constexpr Step<Chowin> kPlacement[] = {{1, &Chowin::NoodlesTipped}};
    static constexpr Step<Chowin> kSortingOrder[] = {{1, &Chowin::NoodlesRaised}};
    static constexpr Step<Chowin> kVegiePlaced[] = {{1, &Chowin::CatchBowlAway}};
};

Ref<Chowin> Chowin::instance;

void Chowin::Describe(TypeInfo<Chowin>& t) {
    t.Field("Stove", &Chowin::Stove);
    t.Field("StoveBtn", &Chowin::StoveBtn);
    DescribeSkeleton(t);
    t.Field("BowlContainer", &Chowin::BowlContainer);
    t.Field("JugWater", &Chowin::JugWater);
    t.Field("Bowl", &Chowin::Bowl);
    t.Field("Floor", &Chowin::Floor);
    t.Field("JugWater1", &Chowin::JugWater1);
    t.Field("spoon", &Chowin::spoon);
    t.Field("Spoon2", &Chowin::Spoon2);
    t.Field("NoodleBreadlayer", &Chowin::NoodleBreadlayer);
    t.Field("Mac", &Chowin::Mac);
    t.Field("Bowl2", &Chowin::Bowl2);
    t.Field("MacBtn", &Chowin::MacBtn);
    t.Field("vermicles", &Chowin::vermicles);
    t.Field("Cooked", &Chowin::Cooked);
    t.Field("Uncooked", &Chowin::Uncooked);
    t.Field("WaterLAyer", &Chowin::WaterLAyer);
    t.Field("popUp", &Chowin::popUp);
    t.Field("Loading", &Chowin::Loading);
    t.Field("Smoke", &Chowin::Smoke);
    t.Field("SplashP", &Chowin::SplashP);
    t.Method("Stove_Call_In", &Chowin::Stove_Call_In);
    t.AfterLoad(&Chowin::CheckSceneData);
}

bool Chowin::CheckSceneData(LoadProblem& problem) {
    struct Need {
        const char* field;
        bool ok;
        const char* why;
    };
    const Need needs[] = {
        {"Indicator", bool(Indicator), "the hint pointer"},
        {"ColliderToBeActive", bool(ColliderToBeActive), "the drop zone"},
        {"finalBtn", bool(finalBtn), "the final button"},
        {"Stove", bool(Stove), "the stove"},
        {"StoveBtn", bool(StoveBtn), "the stove switch"},
        {"BowlContainer", BowlContainer && BowlContainer->GetComponent<IndItem>(), "the pot, with IndItem"},
        {"JugWater", JugWater && JugWater->GetComponent<PouringUsingBowl>(), "the boiling water jug, with PouringUsingBowl"},
        {"Bowl", Bowl && Bowl->GetComponent<PouringUsingBowl>() && Bowl->transform().childCount() >= 4,
         "the mixing bowl, with PouringUsingBowl and its layers as children 2 and 3"},
        {"Floor", Floor && Floor->GetComponent<PouringUsingBowl>(), "the flour packet, with PouringUsingBowl"},
        {"JugWater1", JugWater1 && JugWater1->GetComponent<PouringUsingBowl>(), "the dough's water jug, with PouringUsingBowl"},
        {"spoon", spoon && spoon->GetComponent<ToolDrag>(), "the mixing spoon, with ToolDrag"},
        {"Spoon2", bool(Spoon2), "the stirring spoon"},
        {"NoodleBreadlayer", bool(NoodleBreadlayer), "the dough layer"},
        {"Mac", Mac && Mac->transform().childCount() > 0, "the noodle machine, its output animation as last child"},
        {"Bowl2", Bowl2 && Bowl2->GetComponent<PlateDrag>(), "the catch bowl, with PlateDrag"},
        {"MacBtn", bool(MacBtn), "the machine's button"},
        {"vermicles", bool(vermicles), "the pressed noodles"},
        {"Cooked", bool(Cooked), "the cooked noodles"},
        {"Uncooked", bool(Uncooked), "the raw noodles"},
        {"WaterLAyer", bool(WaterLAyer), "the pot's water"},
        {"popUp", bool(popUp), "the intro pop-up"},
        {"Loading", bool(Loading), "the loading overlay"},
        {"Smoke", bool(Smoke), "the steam"},
        {"SplashP", bool(SplashP), "the dough's splash"},
    };
    for (const Need& need : needs) {
        if (need.ok) continue;
        problem.path = need.field;
        problem.message = std::string("the chow mein scene needs ") + need.why;
        return false;
    }
    return true;
}

void Chowin::PlacedStep(int value) { RunStep<Chowin>(*this, ChowinSteps::kPlaced, value); }
void Chowin::ContainerStep(int value) { RunStep<Chowin>(*this, ChowinSteps::kContainer, value); }
void Chowin::PlacementStep(int value) { RunStep<Chowin>(*this, ChowinSteps::kPlacement, value); }
void Chowin::SortingOrderStep(int value) { RunStep<Chowin>(*this, ChowinSteps::kSortingOrder, value); }
void Chowin::VegiePlacedStep(int value) { RunStep<Chowin>(*this, ChowinSteps::kVegiePlaced, value); }

// The pop-up, then the bowl, then the flour packet, which offers itself.
void Chowin::Intro() {
    Ref<Chowin> self = this;
    Tweens& tweens = world().tweens();
    tweens.MoveX(*popUp, 0, 2).OnComplete([self] {
        if (!self) return;
        self->popUp->SetActive(false);
        self->world().tweens().Move(*self->Bowl, {-2.09f, -2.41f, 0}, 0.5f).OnComplete([self] {
            if (!self) return;
            self->world().tweens().MoveX(*self->Floor, 4.07f, 0.5f).OnComplete([self] {
                if (self) Initialise(self->Floor.get());
            });
        });
    });
}

void Chowin::FlourPoured() {
    Initialise(JugWater1.get());
    OfferDropZone();
}

void Chowin::DoughWaterPoured() {
    spoon->SetActive(true);
    if (auto* drag = spoon->GetComponent<ToolDrag>()) drag->AllowToDrag = true;
    CallingPs(*spoon);
    OfferDropZone();
}

void Chowin::SpoonStep() {
    spoon->SetActive(false);
    Spoon2->SetActive(true);
    PlayLoop(0);
    SplashP->Play();
    Ref<Chowin> self = this;
    FadeColor(*NoodleBreadlayer, kShown, 3).OnComplete([self] {
        if (!self) return;
        StopLoop();
        self->SplashP->Stop();
        for (int layer : {2, 3})
            if (auto* sprite = self->Bowl->transform().GetChild(layer)->gameObject().GetComponent<SpriteRenderer>())
                sprite->SetColor(kClear);
        self->Spoon2->SetActive(false);
        self->spoon->SetActive(true);
        Tweens& tweens = self->world().tweens();
        tweens.Move(*self->spoon, {22.98f, -2.19f, 0}, 1);
        if (auto* animator = self->NoodleBreadlayer->gameObject().GetComponent<Animator>()) animator->SetEnabled(false);
        tweens.Move(*self->Mac, {3.77f, -2.19f, 0}, 0.5f).OnComplete([self] {
            if (!self) return;
            // Offered where it stands: its collider is on already.
            if (auto* pour = self->Bowl->GetComponent<PouringUsingBowl>()) pour->AllowToDrag = true;
            self->CallingPs(*self->Bowl);
        });
    });
}

void Chowin::DoughInMachine() {
    Ref<Chowin> self = this;
    world().tweens().Move(*Bowl2, {1.29f, -4.23f, 0}, 0.5f).OnComplete([self] {
        if (!self) return;
        self->isStop = true;
        SetColliderEnabled(self->MacBtn->gameObject(), true);
        SetColliderEnabled(*self->Mac, false);
        self->PointHintAt(self->MacBtn->gameObject());
    });
}

// The machine's button is a plain sprite: it is pressed where its picture is, on the frame the
// press begins.
void Chowin::Update() {
    const InputState& input = InputState::Of(world());
    Location = input.primaryWorldPoint();
    Location.z = 0;
    if (!input.primaryWentDown() || !isStop || !MacBtn) return;
    if (!MacBtn->bounds().Contains({Location.x, Location.y})) return;
    world().log().Debug("saknsa", &gameObject());
    isStop = false;
    SetColliderEnabled(MacBtn->gameObject(), false);
    PlayLoop(1);
    ParkHint();
    Container();
}

void Chowin::MachineRuns() {
    GameObject& output = Mac->transform().GetChild(Mac->transform().childCount() - 1)->gameObject();
    if (auto* sprite = output.GetComponent<SpriteRenderer>()) sprite->SetEnabled(true);
    if (auto* animator = output.GetComponent<Animator>()) animator->SetEnabled(true);
    Ref<Chowin> self = this;
    ObjectRef outputRef = &output;
    FadeColor(*vermicles, kShown, 4).OnComplete([self, outputRef] {
        if (!self) return;
        StopLoop();
        if (outputRef) {
            if (auto* animator = outputRef->GetComponent<Animator>()) animator->SetEnabled(false);
            outputRef->SetActive(false);
        }
        self->world().tweens().Move(*self->Mac, {27.7f, -2.19f, 0}, 0.5f).OnComplete([self] {
            if (!self) return;
            self->world().tweens().Move(*self->Bowl2, {4.78f, -11.02f, 0}, 1).OnComplete([self] {
                if (!self) return;
                self->Loading->SetActive(true);
                self->Invoke("Stove_Call_In", 4);
            });
        });
    });
}

void Chowin::Stove_Call_In() {
    Ref<Chowin> self = this;
    world().tweens().Move(*Stove, {-2.06f, -3, 0}, 0.5f).OnComplete([self] {
        if (!self) return;
        SetColliderEnabled(*self->StoveBtn, true);
        self->PointHintAt(*self->StoveBtn);
    });
}

void Chowin::StoveLit() {
    Ref<Chowin> self = this;
    world().tweens().MoveX(*BowlContainer, 4.07f, 0.5f).OnComplete([self] {
        if (!self) return;
        if (auto* drag = self->BowlContainer->GetComponent<IndItem>()) drag->AllowToDrag = true;
        self->CallingPs(*self->BowlContainer);
    });
}

void Chowin::PotOnStove() {
    world().tweens().Move(*Bowl2, {3.68f, -3.15f, 0}, 0.5f);
    if (auto* drag = Bowl2->GetComponent<PlateDrag>()) drag->AllowToDrag = true;
    OfferDropZone();
}

void Chowin::NoodlesTipped() {
    world().log().Debug("jazo", &gameObject());
    vermicles->transform().SetParent(&BowlContainer->transform());
    world().tweens().LocalMove(vermicles->gameObject(), {0, 0.79f, 0}, 0.4f);
    world().tweens().Rotate(vermicles->gameObject(), {0, 0, 0}, 0.4f);
}

void Chowin::NoodlesRaised() { vermicles->SetSortingOrder(3); }

void Chowin::CatchBowlAway() {
    Tweens& tweens = world().tweens();
    tweens.Rotate(*Bowl2, {0, 0, 0}, 0.5f);
    Ref<Chowin> self = this;
    tweens.Move(*Bowl2, {14.16f, 0, 0}, 1).OnComplete([self] {
        if (self) self->ContainerPlaced();
    });
}

void Chowin::OfferBoilingWater() {
    Initialise(JugWater.get());
    OfferDropZone();
}

void Chowin::BoilingWaterPoured() {
    PlayLoop(2);
    Smoke->Play();
    FadeColor(*Cooked, kShown, 3);
    FadeColor(*Uncooked, kClear, 3);
    Ref<Chowin> self = this;
    FadeColor(*WaterLAyer, kClear, 3).OnComplete([self] {
        if (!self) return;
        self->ShowFinalButton();
        StopLoop();
        PlayTaskCue();
    });
}

}  // namespace ws
