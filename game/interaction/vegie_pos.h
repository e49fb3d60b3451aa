#pragma once
// An ingredient slot: remembers the authored local position of its object, so that a controller
// can lay the ingredients out in the same arrangement inside another container.

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace ws {

template <class T>
struct TypeInfo;

class vegiePos : public Component {
public:
    Vec3 Pos;  // the local position, captured on the first frame

    static void Describe(TypeInfo<vegiePos>& t);
    void OnFirstFrame() override;
};

}  // namespace ws
