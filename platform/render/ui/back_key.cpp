/*
 * Binds the back key's calls at load, where the first problem is returned, or else on creation,
 * where problems are logged and other calls still bind.
 */
#include "platform/render/ui/back_key.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace ws::ui {

void BackKey::Describe(TypeInfo<BackKey>& t) {
    t.Field("onBack", &BackKey::onBack);
    t.AfterLoad(&BackKey::ResolveCalls);
}

void BackKey::OnCreate() {
    if (calls_.resolved()) return;
    calls_.ResolveAll(onBack, "onBack", [this](const LoadProblem& problem) {
        world().log().Error("back key " + problem.path + ": " + problem.message, &gameObject());
    });
}

}  // namespace ws::ui
