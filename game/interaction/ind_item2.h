#pragma once
// A shopping item: it hops onto the trolley while every other item on the list is held still,
// settles into it, and is handed to the shop. The camera stays still from the press until then.

#include "game/interaction/hop_drag.h"

namespace ws {

class IndITem2 : public HopDrag {
public:
    static void Describe(TypeInfo<IndITem2>& t);

protected:
    void BeforeHop() override;
    void Hopped() override;

private:
    void Landed();
};

}  // namespace ws
