#pragma once
// An ingredient or container (pot, pan, lid, dough) that hops onto its target and tells the
// running dish as the hop ends, while it still settles onto the target.

#include "game/interaction/hop_drag.h"

namespace ws {

class IndItem : public HopDrag {
public:
    static void Describe(TypeInfo<IndItem>& t);

protected:
    void Hopped() override;
};

}  // namespace ws
