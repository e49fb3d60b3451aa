#pragma once
// Calls that scene data binds to an event by method name (a button's clicks, a panel's back key),
// each with no argument or one int or string argument:
//
//   "onClick": [ { "target": "#menu", "method": "loadedscene" },
//                { "target": "#locks", "method": "OnPressed", "int": 2 } ]
//
// Every binding is resolved up front: a method that no component of the target has, or an
// argument of the wrong kind, is a problem with the place it was written.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/type_registry.h"

namespace ws::ui {

// One bound call: the object, the method of one of its components, and its argument.
struct ButtonCall {
    ObjectRef target;
    std::string method;
    int intArg = 0;          // "int" in scene data
    std::string stringArg;   // "string" in scene data
    bool hasInt = false;     // which of the two scene data gave
    bool hasString = false;

    static constexpr const char* kTypeName = "ButtonCall";
    static void Describe(TypeInfo<ButtonCall>& t);
};

class BoundCalls {
public:
    // Resolves the calls of the field `field` (for the problem's path); false on the first bad one.
    bool Resolve(const std::vector<ButtonCall>& calls, std::string_view field, LoadProblem& problem);
    // Made in code: every bad binding is reported to `report` and left out; the good ones work.
    void ResolveAll(const std::vector<ButtonCall>& calls, std::string_view field,
                    const std::function<void(const LoadProblem&)>& report);
    // One more call, as entry `index` of the field.
    bool Add(const ButtonCall& call, size_t index, std::string_view field, LoadProblem& problem);
    bool resolved() const { return resolved_; }
    // Runs them in order; a call may bind more calls meanwhile.
    void Run();

private:
    struct Resolved {
        Ref<Component> component;
        const MethodInfo* method = nullptr;
        MethodArg arg;
    };
    static bool ResolveOne(const ButtonCall& call, std::string at, Resolved& out, LoadProblem& problem);

    std::vector<Resolved> calls_;
    bool resolved_ = false;
};

}  // namespace ws::ui
