/*
 * Runs the noodle dish as a chain of steps listed in kSteps. A row pairs a trigger with the method
 * that answers it; the method typically brings out the next object, and finishing with that object
 * sets off a later row. The numbers in Placed and Switched are values of one shared counter, so
 * they climb through the table from 1 to 8, and a counted step added in the middle shifts those
 * after it. Rows with the same step number answer different moments of one tipped plate. isStop
 * links two steps: DoughInMachine sets it and MachineButton clears it.
 */
#include "game/scenes/chowin.h"

#include "game/interaction/ind_item.h"
#include "game/interaction/plate_drag.h"
#include "game/interaction/pouring_using_bowl.h"
#include "game/interaction/stove_btn.h"
#include "game/interaction/tool_drag.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/render/animator.h"

namespace ws {

// ContainerPlaced and Container share `counter`, so their values interleave; the noodle bowl is
// the one plate, on Counter2.
const DishStep<Chowin> Chowin::kSteps[] = {
    {0, Start(), &Chowin::Intro},                              // pop-up, bowl, flour packet
    {1, Placed(1), &Chowin::FlourPoured},                      // the dough's water
    {2, Placed(2), &Chowin::DoughWaterPoured},                 // the spoon
    {3, SpoonDipped(), &Chowin::StirDough},                    // stir, then the machine
    {4, Placed(3), &Chowin::DoughInMachine},                   // the catch bowl, the button
    {5, EveryFrame(), &Chowin::MachineButton},                 // the button's press
    {6, Switched(4), &Chowin::MachineRuns},                    // noodles come out
    {7, Called("Stove_Call_In"), &Chowin::Stove_Call_In},      // the stove slides in
    {8, Switched(5), &Chowin::StoveLit},                       // the pot
    {9, Placed(6), &Chowin::PotOnStove},                       // the noodle bowl
    {10, Emptied(1), &Chowin::NoodlesTipped},                  // noodles into the pot
    {10, Sorted(1), &Chowin::NoodlesRaised},
    {10, Settled(1), &Chowin::CatchBowlAway},
    {11, Placed(7), &Chowin::OfferBoilingWater},               // the boiling water
    {12, Placed(8), &Chowin::BoilingWaterPoured},              // boil, then the final button
};

std::span<const DishStep<Chowin>> Chowin::Steps() { return kSteps; }

// Cleared between runs by the reset that RegisterController adds.
Ref<Chowin> Chowin::instance;

void Chowin::Describe(TypeInfo<Chowin>& t) {
    t.Field("Stove", &Chowin::Stove).Required("the stove");
    // The ws:: is needed because the member StoveBtn hides the type of that name inside the class.
    t.Field("StoveBtn", &Chowin::StoveBtn).Needs<ws::StoveBtn>("the stove switch");
    DescribeSkeleton(t);
    t.Field("BowlContainer", &Chowin::BowlContainer).Needs<IndItem>("the pot");
    t.Field("JugWater", &Chowin::JugWater).Needs<PouringUsingBowl>("the boiling water's jug");
    // StirDough reaches for children 2 and 3, so four is the least that will do.
    t.Field("Bowl", &Chowin::Bowl).Needs<PouringUsingBowl>("the mixing bowl").Children(4, "the mixing bowl, its layers children 2 and 3");
    t.Field("Floor", &Chowin::Floor).Needs<PouringUsingBowl>("the flour packet");
    t.Field("JugWater1", &Chowin::JugWater1).Needs<PouringUsingBowl>("the dough's water jug");
    t.Field("spoon", &Chowin::spoon).Needs<ToolDrag>("the mixing spoon");
    t.Field("Spoon2", &Chowin::Spoon2).Required("the stirring spoon");
    t.Field("NoodleBreadlayer", &Chowin::NoodleBreadlayer).Required("the dough layer");
    // With one child the last index is 0; with none, MachineRuns would ask for child -1.
    t.Field("Mac", &Chowin::Mac).Children(1, "the noodle machine, its output animation the last child");
    t.Field("Bowl2", &Chowin::Bowl2).Needs<PlateDrag>("the catch bowl");
    t.Field("MacBtn", &Chowin::MacBtn).Required("the machine's button");
    t.Field("vermicles", &Chowin::vermicles).Required("the pressed noodles");
    t.Field("Cooked", &Chowin::Cooked).Required("the cooked noodles");
    t.Field("Uncooked", &Chowin::Uncooked).Required("the raw noodles");
    t.Field("WaterLAyer", &Chowin::WaterLAyer).Required("the pot's water");
    t.Field("popUp", &Chowin::popUp).Required("the intro pop-up");
    t.Field("Loading", &Chowin::Loading).Required("the loading overlay");
    t.Field("Smoke", &Chowin::Smoke).Required("the steam");
    t.Field("SplashP", &Chowin::SplashP).Required("the dough's splash");
}

// The pop-up, then the bowl, then the flour packet, which offers itself.
Routine Chowin::Intro() {
    co_await tweens().MoveX(*popUp, 0, 2);
    Hide(*popUp);
    co_await tweens().Move(*Bowl, {-2.09f, -2.41f, 0}, 0.5f);
    co_await tweens().MoveX(*Floor, 4.07f, 0.5f);
    Initialise(*Floor);
}

void Chowin::FlourPoured() { Offer(*JugWater1); }

void Chowin::DoughWaterPoured() {
    Show(*spoon);
    Grant(*spoon);
    CallingPs(*spoon);
    // Step 3 waits for the spoon's dip, so the drop zone has to be open for it.
    OfferDropZone();
}

Routine Chowin::StirDough() {
    Hide(*spoon);
    Show(*Spoon2);
    PlayLoop(0);
    SplashP->Play();
    co_await FadeIn(*NoodleBreadlayer, 3);
    StopLoop();
    SplashP->Stop();
    // The layers are cleared only after the dough has faded in; a child without a sprite is
    // skipped.
    for (int layer : {2, 3})
        if (auto* sprite = Bowl->transform().GetChild(layer)->gameObject().GetComponent<SpriteRenderer>())
            sprite->SetColor({1, 1, 1, 0});
    Hide(*Spoon2);
    Show(*spoon);
    // Not awaited: the spoon needs a second and the machine half of one, so the bowl is granted
    // while the spoon is still on its way out.
    tweens().Move(*spoon, {22.98f, -2.19f, 0}, 1);
    if (auto* animator = NoodleBreadlayer->gameObject().GetComponent<Animator>()) animator->SetEnabled(false);
    co_await tweens().Move(*Mac, {3.77f, -2.19f, 0}, 0.5f);
    // Offered where it stands: its collider is on already.
    Grant(*Bowl);
    CallingPs(*Bowl);
}

Routine Chowin::DoughInMachine() {
    co_await tweens().Move(*Bowl2, {1.29f, -4.23f, 0}, 0.5f);
    // Armed only once the catch bowl has arrived; until then MachineButton ignores presses.
    isStop = true;
    SetColliderEnabled(MacBtn->gameObject(), true);
    SetColliderEnabled(*Mac, false);
    PointHintAt(MacBtn->gameObject());
}

// The machine's button is a plain sprite: pressed where its picture is, on the frame the press begins.
void Chowin::MachineButton() {
    if (!isStop || !PressBeganOn(*MacBtn)) return;
    world().log().Debug("saknsa", &gameObject());
    // Disarmed at the first press, so a second one does nothing.
    isStop = false;
    SetColliderEnabled(MacBtn->gameObject(), false);
    PlayCue("machineButton");
    PlayLoop(1);
    ParkHint(HintPark::kOut);
    // Moves the shared counter from 3 to 4, the value Switched(4) waits for.
    Container();
}

Routine Chowin::MachineRuns() {
    GameObject& output = Mac->transform().GetChild(Mac->transform().childCount() - 1)->gameObject();
    if (auto* sprite = output.GetComponent<SpriteRenderer>()) sprite->SetEnabled(true);
    if (auto* animator = output.GetComponent<Animator>()) animator->SetEnabled(true);
    // The fade suspends this routine for four seconds, and the object may be destroyed meanwhile.
    // A raw reference would dangle; the handle can be tested when the routine resumes.
    ObjectRef outputRef = &output;
    co_await FadeIn(*vermicles, 4);
    StopLoop();
    if (outputRef) {
        if (auto* animator = outputRef->GetComponent<Animator>()) animator->SetEnabled(false);
        Hide(*outputRef);
    }
    co_await tweens().Move(*Mac, {27.7f, -2.19f, 0}, 0.5f);
    co_await tweens().Move(*Bowl2, {4.78f, -11.02f, 0}, 1);
    Show(*Loading);
    // The string must match the Called row of kSteps, which names the same method.
    Invoke("Stove_Call_In", 4);
}

Routine Chowin::Stove_Call_In() {
    co_await BringStove(*Stove, *StoveBtn);
}

Routine Chowin::StoveLit() {
    co_await tweens().MoveX(*BowlContainer, 4.07f, 0.5f);
    Grant(*BowlContainer);
    CallingPs(*BowlContainer);
}

void Chowin::PotOnStove() {
    OfferPlate(*Bowl2);
    OfferDropZone();
}

void Chowin::NoodlesTipped() {
    world().log().Debug("jazo", &gameObject());
    // Parented first, because the local target (0, 0.79, 0) is relative to the pot.
    vermicles->transform().SetParent(&BowlContainer->transform());
    tweens().LocalMove(vermicles->gameObject(), {0, 0.79f, 0}, 0.4f);
    tweens().Rotate(vermicles->gameObject(), {0, 0, 0}, 0.4f);
}

void Chowin::NoodlesRaised() { vermicles->SetSortingOrder(3); }

Routine Chowin::CatchBowlAway() {
    co_await SendAway(*Bowl2);
    // Reported only after the bowl has left; this takes the counter from 6 to 7 and so sets off
    // OfferBoilingWater.
    ContainerPlaced();
}

void Chowin::OfferBoilingWater() { Offer(*JugWater); }

Routine Chowin::BoilingWaterPoured() {
    PlayLoop(2);
    Smoke->Play();
    FadeIn(*Cooked, 3);
    FadeOut(*Uncooked, 3);
    // The three fades start together and last three seconds each, so waiting for this one covers
    // the others; the final button and the end of the loop follow.
    co_await FadeOut(*WaterLAyer, 3);
    ShowFinalButton();
    StopLoop();
    PlayTaskCue(*BowlContainer);
}

}  // namespace ws
