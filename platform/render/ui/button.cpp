/*
 * Turns pointer presses into clicks and keeps the button's tint in step with its state. The press
 * routing calls BeginPress, then SetPointerInside as the pointer moves, then EndPress, which may
 * go on to Click. The press count and the inside flag together decide `pressed()`, and
 * ApplyTransition turns that into a tint on the target graphic. Bindings reach `calls_` from the
 * loader, from OnCreate or from AddCall.
 */
#include "platform/render/ui/button.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/ui/ui_system.h"

namespace ws::ui {

void Button::Describe(TypeInfo<Button>& t) {
    t.Field("interactable", &Button::interactable);
    t.Field("onClick", &Button::onClick);
    t.Field("targetGraphic", &Button::targetGraphic);
    t.Field("pressedColor", &Button::pressedColor);
    t.Field("disabledColor", &Button::disabledColor);
    t.Field("pressedScale", &Button::pressedScale);
    t.Method("Click", &Button::Click);
    t.AfterLoad(&Button::ResolveCalls);
}

bool Button::ResolveCalls(LoadProblem& problem) { return calls_.Resolve(onClick, "onClick", problem); }

void Button::OnCreate() {
    if (calls_.resolved()) return;
    // Made in code: resolve now and report every bad binding; the good ones still work.
    calls_.ResolveAll(onClick, "onClick", [this](const LoadProblem& problem) {
        world().log().Error("button " + problem.path + ": " + problem.message, &gameObject());
    });
}

// Resolves before storing, so a refused call never enters `onClick`. The size before the push is
// the index the new entry will have, which places a problem at the right entry.
bool Button::AddResolved(ButtonCall call) {
    LoadProblem problem;
    if (!calls_.Add(call, onClick.size(), "onClick", problem)) {
        world().log().Error("button call: " + problem.message, &gameObject());
        return false;
    }
    onClick.push_back(std::move(call));
    return true;
}

bool Button::AddCall(GameObject& target, std::string method) {
    ButtonCall c;
    c.target = &target;
    c.method = std::move(method);
    return AddResolved(std::move(c));
}

bool Button::AddCall(GameObject& target, std::string method, int argument) {
    ButtonCall c;
    c.target = &target;
    c.method = std::move(method);
    c.intArg = argument;
    // Marks the argument as given, so an `argument` of 0 still differs from a call with none.
    c.hasInt = true;
    return AddResolved(std::move(c));
}

bool Button::AddCall(GameObject& target, std::string method, std::string argument) {
    ButtonCall c;
    c.target = &target;
    c.method = std::move(method);
    c.stringArg = std::move(argument);
    c.hasString = true;
    return AddResolved(std::move(c));
}

void Button::SetInteractable(bool on) {
    interactable = on;
    ApplyTransition();
}

void Button::Click() {
    // Checked again at release: a button switched off while held down does not click.
    if (!IsInteractable()) return;
    if (UiSystem* ui = UiSystem::Find(world())) ui->NotifyClick(*this);
    calls_.Run();
    clicked_.Raise();
}

void Button::BeginPress() {
    ++pressCount_;
    pointerInside_ = true;
    ApplyTransition();
}

void Button::SetPointerInside(bool inside) {
    if (pointerInside_ == inside) return;
    pointerInside_ = inside;
    ApplyTransition();
}

void Button::EndPress(bool click) {
    // The count lets several pointers hold the button: with two down, the first release leaves 1
    // and it can stay pressed. OnDisable zeroes the count during a press, so a late release must
    // not take it below 0.
    if (pressCount_ > 0) --pressCount_;
    if (pressCount_ == 0) pointerInside_ = false;
    // The look is updated before the click runs, so the bound calls find the button already
    // released.
    ApplyTransition();
    if (click) Click();
}

Graphic* Button::target() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject().GetComponent<Graphic>();
}

void Button::ApplyTransition() {
    Graphic* g = target();
    // When the target graphic changes, the previous one gets its white tint back; otherwise it
    // would keep the pressed or disabled look.
    if (Graphic* old = tinted_.get(); old && old != g) old->SetStateTint(Color::White());
    tinted_ = g;
    if (!g) return;
    if (!IsActiveAndEnabled()) {
        g->SetStateTint(Color::White());
    } else if (!interactable) {
        g->SetStateTint(disabledColor);
    } else {
        g->SetStateTint(pressed() ? pressedColor : Color::White());
    }
}

void Button::Update() {
    // Keeps the look right when `interactable` is set directly.
    ApplyTransition();
}

// Forgets any press under way, so the button does not come back looking pressed when it is enabled
// again.
void Button::OnDisable() {
    pressCount_ = 0;
    pointerInside_ = false;
    if (Graphic* g = tinted_.get()) g->SetStateTint(Color::White());
}

}  // namespace ws::ui
