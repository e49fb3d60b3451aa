#pragma once
// The hint of the dish selection scene: it shows for a moment when the scene opens, then hides.

#include "platform/engine/component.h"

namespace ws {

template <class T>
struct TypeInfo;

class SelectionIndication : public Component {
public:
    static constexpr float kShowSeconds = 2.5f;

    static void Describe(TypeInfo<SelectionIndication>& t);

    void OnFirstFrame() override;
    void MakeitFalse();  // delayed call
};

}  // namespace ws
