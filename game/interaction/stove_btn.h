#pragma once
// The stove switch: one tap turns it on for the rest of the scene. The switch shows its on
// picture and clicks, the burner flame fades in over 3 s, and then the running controller hears
// that the stove is on. The controller offers the switch by enabling its collider.

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/render/sprite_renderer.h"

namespace ws {

template <class T>
struct TypeInfo;
struct LoadProblem;

class StoveBtn : public Component {
public:
    static constexpr std::string_view kObjectName = "StoveBtn";

    Ref<SpriteRenderer> burnerLayer;  // the flame, authored transparent
    ObjectRef Indication;             // the hint pointer
    std::string StvBtn;               // the switched-on picture

    static void Describe(TypeInfo<StoveBtn>& t);

    void OnPressBegin(const PointerEvent& event) override;

private:
    bool CheckSceneData(LoadProblem& problem);
    bool StopWork = false;  // pressed already
};

}  // namespace ws
