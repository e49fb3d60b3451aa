#pragma once
// What the back key does while a screen or a panel is up. When the back key is released, the
// topmost active BackKey of the interface (the one drawn last: an open panel above its screen)
// runs its calls and takes the key, so nothing else hears it that frame. Give a panel one that
// closes it, and a screen one that goes back; one with no calls only keeps the key from what lies
// below (a form that must be answered).
//
//   { "name": "Pause panel", "backKey": { "onBack": [ { "target": "#pause", "method": "Resume" } ] } }

#include <vector>

#include "platform/engine/component.h"
#include "platform/render/ui/bound_calls.h"

namespace ws::ui {

class BackKey : public Component {
public:
    std::vector<ButtonCall> onBack;

    static void Describe(TypeInfo<BackKey>& t);

    // Runs the calls, as the released back key does.
    void Back() { calls_.Run(); }

    bool ResolveCalls(LoadProblem& problem) { return calls_.Resolve(onBack, "onBack", problem); }
    void OnCreate() override;

private:
    BoundCalls calls_;
};

}  // namespace ws::ui
