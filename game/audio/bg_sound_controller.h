#pragma once
// Keeps one background-music object alive for the whole run. The music is an audio source on the
// same object that plays on its own; a later scene's copy of the object destroys itself as it is
// created, so the track already playing goes on without a restart.

#include "platform/engine/component.h"
#include "platform/engine/handle.h"

namespace ws {

template <class T>
struct TypeInfo;
struct LoadProblem;

class BgSoundController : public Component {
public:
    static Ref<BgSoundController> instance;  // the surviving one

    static BgSoundController* Instance() { return instance.get(); }

    static void Describe(TypeInfo<BgSoundController>& t);
    static void ResetForNewRun();

    void OnCreate() override;

private:
    bool CheckSceneData(LoadProblem& problem);
};

}  // namespace ws
