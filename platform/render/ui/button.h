#pragma once
// A control that runs calls when it is clicked: pressed and released over it with its object
// active, the component enabled and `interactable` set. Scene data binds clicks to methods by
// name (bound_calls.h):
//
//   "button": { "onClick": [ { "target": "#menu", "method": "loadedscene" },
//                            { "target": "#locks", "method": "OnPressed", "int": 2 } ] }
//
// Every binding is resolved when the scene loads (or, for a button made in code, when it is
// created): a bad one fails the load with the place it was written. A click tells the interface
// (whose listeners give every press its sound), runs the bound calls in order, then the code
// subscribed to clicked().
//
// While pressed the target graphic (the graphic on the button's object unless set) is darkened by
// `pressedColor` and the button drawn at `pressedScale`; a button that is not interactable draws
// with `disabledColor`. A disabled button component ignores presses and looks as it is.

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/signal.h"
#include "platform/engine/type_registry.h"
#include "platform/render/ui/bound_calls.h"
#include "platform/render/ui/graphic.h"

namespace ws::ui {

class Button : public Component {
public:
    // --- authored fields ---
    bool interactable = true;
    std::vector<ButtonCall> onClick;
    Ref<Graphic> targetGraphic;                 // null: the graphic on this object
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float pressedScale = 0.94f;

    static void Describe(TypeInfo<Button>& t);

    Signal<>::Sink clicked() { return clicked_.sink(); }

    // Binds a call in code, resolved now; false, with the reason in the log, when the target has
    // no such method or the argument is of the wrong kind.
    bool AddCall(GameObject& target, std::string method);
    bool AddCall(GameObject& target, std::string method, int argument);
    bool AddCall(GameObject& target, std::string method, std::string argument);

    bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }
    void SetInteractable(bool on);
    bool pressed() const { return pressCount_ > 0 && pointerInside_; }
    // The drawn scale of the button's object from its state (the pressed feedback).
    float feedbackScale() const { return pressed() ? pressedScale : 1.0f; }

    // Runs a click as a press would: the bound calls in order, then the subscribers. Does nothing
    // unless the button is interactable.
    void Click();

    // --- called by the canvas's press routing ---
    void BeginPress();
    void SetPointerInside(bool inside);
    void EndPress(bool click);

    // Resolves the scene data's bindings; the scene loader runs it once references are resolved.
    bool ResolveCalls(LoadProblem& problem);

    void OnCreate() override;
    void Update() override;
    void OnDisable() override;

private:
    bool AddResolved(ButtonCall call);
    Graphic* target() const;
    void ApplyTransition();

    BoundCalls calls_;  // onClick, resolved
    Signal<> clicked_;
    int pressCount_ = 0;
    bool pointerInside_ = false;
    Ref<Graphic> tinted_;          // the graphic whose state tint this button last set
};

}  // namespace ws::ui
