#pragma once
// A marker on the preparation stage's scene data: it has no fields and does nothing on any frame,
// and no step reads it. Scenes that carry it keep loading.

#include "platform/engine/component.h"
#include "platform/engine/type_registry.h"

namespace ws {

class CuttingScene : public Component {
public:
    static void Describe(TypeInfo<CuttingScene>&) {}
};

}  // namespace ws
