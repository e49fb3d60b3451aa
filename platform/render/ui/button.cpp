#include "platform/render/ui/button.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace ws::ui {

namespace {

const char* KindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "no argument";
        case ArgKind::Int: return "an int";
        case ArgKind::String: return "a string";
    }
    return "?";
}

// A field of ButtonCall whose writing by the scene loader also records that it was given.
template <class F>
FieldInfo MarkingField(const char* name, F ButtonCall::*member, bool ButtonCall::*given) {
    FieldInfo f;
    f.name = name;
    f.type = detail::FieldTypeOf<F>();
    f.address = [member, given](void* self) -> void* {
        auto* call = static_cast<ButtonCall*>(self);
        call->*given = true;
        return &(call->*member);
    };
    return f;
}

}  // namespace

void ButtonCall::Describe(TypeInfo<ButtonCall>& t) {
    t.Field("target", &ButtonCall::target);
    t.Field("method", &ButtonCall::method);
    t.fields.push_back(MarkingField("int", &ButtonCall::intArg, &ButtonCall::hasInt));
    t.fields.push_back(MarkingField("string", &ButtonCall::stringArg, &ButtonCall::hasString));
}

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

bool Button::Resolve(const ButtonCall& call, size_t index, Resolved& out, LoadProblem& problem) const {
    const std::string at = "onClick/" + std::to_string(index) + "/";
    GameObject* target = call.target.get();
    if (!target) {
        problem = {at + "target", "expected the object to call, \"#id\""};
        return false;
    }
    if (call.method.empty()) {
        problem = {at + "method", "expected the name of a method to call"};
        return false;
    }
    const MethodInfo* method = nullptr;
    Component* owner = nullptr;
    std::string known;
    for (const auto& c : target->components()) {
        const TypeInfoBase* type = c->type();
        if (!type) continue;
        for (const MethodInfo& m : type->methods) known += (known.empty() ? "" : ", ") + m.name;
        if (!method)
            if (const MethodInfo* m = type->FindMethod(call.method)) {
                method = m;
                owner = c.get();
            }
    }
    if (!method) {
        problem = {at + "method", "no component of \"" + target->name() + "\" has a method \"" + call.method +
                                      "\" (" + (known.empty() ? "it has none" : "its methods: " + known) + ")"};
        return false;
    }
    const std::string qualified = std::string(owner->TypeName()) + "." + call.method;
    if (call.hasInt && call.hasString) {
        problem = {at + "string", "give \"int\" or \"string\", not both"};
        return false;
    }
    const ArgKind given = call.hasInt ? ArgKind::Int : call.hasString ? ArgKind::String : ArgKind::None;
    if (given != method->arg) {
        const char* key = given == ArgKind::Int ? "int" : given == ArgKind::String ? "string" : "method";
        std::string hint;
        if (method->arg == ArgKind::Int) hint = "; write \"int\": N";
        if (method->arg == ArgKind::String) hint = "; write \"string\": \"...\"";
        problem = {at + key, qualified + " takes " + KindName(method->arg) + ", but " + KindName(given) +
                                 " is given" + hint};
        return false;
    }
    out.component = owner;
    out.method = method;
    out.arg.i = call.intArg;
    out.arg.s = call.stringArg;
    return true;
}

bool Button::ResolveCalls(LoadProblem& problem) {
    calls_.clear();
    callsResolved_ = true;
    for (size_t i = 0; i < onClick.size(); ++i) {
        Resolved r;
        if (!Resolve(onClick[i], i, r, problem)) return false;
        calls_.push_back(std::move(r));
    }
    return true;
}

void Button::OnCreate() {
    if (callsResolved_) return;
    // Made in code: resolve now and report every bad binding; the good ones still work.
    callsResolved_ = true;
    calls_.clear();
    for (size_t i = 0; i < onClick.size(); ++i) {
        Resolved r;
        LoadProblem problem;
        if (Resolve(onClick[i], i, r, problem)) {
            calls_.push_back(std::move(r));
        } else {
            world().log().Error("button " + problem.path + ": " + problem.message, &gameObject());
        }
    }
}

bool Button::AddResolved(ButtonCall call) {
    Resolved r;
    LoadProblem problem;
    if (!Resolve(call, onClick.size(), r, problem)) {
        world().log().Error("button call: " + problem.message, &gameObject());
        return false;
    }
    onClick.push_back(std::move(call));
    calls_.push_back(std::move(r));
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
    if (!IsInteractable()) return;
    // Indices, not iterators: a call may bind more calls to this button.
    for (size_t i = 0; i < calls_.size(); ++i) {
        const Resolved& r = calls_[i];
        if (Component* c = r.component.get()) {
            const MethodArg arg = r.arg;
            r.method->call(*c, arg);
        }
    }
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
    if (pressCount_ > 0) --pressCount_;
    if (pressCount_ == 0) pointerInside_ = false;
    ApplyTransition();
    if (click) Click();
}

Graphic* Button::target() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject().GetComponent<Graphic>();
}

void Button::ApplyTransition() {
    Graphic* g = target();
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

void Button::OnDisable() {
    pressCount_ = 0;
    pointerInside_ = false;
    if (Graphic* g = tinted_.get()) g->SetStateTint(Color::White());
}

}  // namespace ws::ui
