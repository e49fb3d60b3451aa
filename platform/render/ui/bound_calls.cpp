/*
 * Turns authored calls, each a target object, a method name and at most one argument, into
 * component and method pairs, then runs them. Both resolving methods empty the list and bind entry
 * by entry through Add; one stops at the first problem, the other reports it and goes on. Running
 * uses the bound pairs in the order they were added, with no further lookup by name.
 */
#include "platform/render/ui/bound_calls.h"

#include "platform/engine/game_object.h"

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
    // Asking for the field's address is what sets the flag, so an authored "int": 0 can be told
    // from no int at all, though the stored number may be the same.
    f.address = [member, given](void* self) -> void* {
        auto* call = static_cast<ButtonCall*>(self);
        call->*given = true;
        return &(call->*member);
    };
    return f;
}

// Entry 1 of "onBack" gives "onBack/1/", to which the caller adds the key at fault.
std::string EntryPath(std::string_view field, size_t index) {
    return std::string(field) + "/" + std::to_string(index) + "/";
}

}  // namespace

void ButtonCall::Describe(TypeInfo<ButtonCall>& t) {
    t.Field("target", &ButtonCall::target);
    t.Field("method", &ButtonCall::method);
    t.fields.push_back(MarkingField("int", &ButtonCall::intArg, &ButtonCall::hasInt));
    t.fields.push_back(MarkingField("string", &ButtonCall::stringArg, &ButtonCall::hasString));
}

bool BoundCalls::ResolveOne(const ButtonCall& call, std::string at, Resolved& out, LoadProblem& problem) {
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
        // The first component with the method wins, but the loop goes on through the rest because
        // their method names feed the error message.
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
    // Both flags together were refused above, so at most one is set here.
    const ArgKind given = call.hasInt ? ArgKind::Int : call.hasString ? ArgKind::String : ArgKind::None;
    if (given != method->arg) {
        // The problem points at the argument that was written, or at "method" when none was: a
        // method that takes an int but gets nothing is reported at "method", with the hint to
        // write "int".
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

bool BoundCalls::Resolve(const std::vector<ButtonCall>& calls, std::string_view field, LoadProblem& problem) {
    calls_.clear();
    // Set before binding starts, so a failed attempt also counts as resolved and BackKey::OnCreate
    // does not bind again.
    resolved_ = true;
    for (size_t i = 0; i < calls.size(); ++i)
        if (!Add(calls[i], i, field, problem)) return false;
    return true;
}

void BoundCalls::ResolveAll(const std::vector<ButtonCall>& calls, std::string_view field,
                            const std::function<void(const LoadProblem&)>& report) {
    calls_.clear();
    resolved_ = true;
    for (size_t i = 0; i < calls.size(); ++i) {
        LoadProblem problem;
        if (!Add(calls[i], i, field, problem)) report(problem);
    }
}

bool BoundCalls::Add(const ButtonCall& call, size_t index, std::string_view field, LoadProblem& problem) {
    Resolved r;
    if (!ResolveOne(call, EntryPath(field, index), r, problem)) return false;
    calls_.push_back(std::move(r));
    return true;
}

void BoundCalls::Run() {
    // Indices, not iterators: a call may bind more calls meanwhile.
    for (size_t i = 0; i < calls_.size(); ++i) {
        const Resolved& r = calls_[i];
        if (Component* c = r.component.get()) {
            // The argument is copied because the called method may add to calls_, which can move
            // its storage and leave r dangling. Entries added that way run in this same pass, as
            // the size is read again on each turn.
            const MethodArg arg = r.arg;
            r.method->call(*c, arg);
        }
    }
}

}  // namespace ws::ui
