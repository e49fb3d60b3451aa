#pragma once
// The working end of a tool, on one of its children: it turns the tool's contacts into progress
// and reports to the running controller. Its own object's name says which work it does:
//
//   "Spoon", "Spoon2", "SmasherChild"  touching "Collider"    dip: once, the tool is in the bowl
//   "Belua"                            touching "CurryLayer"  roll: each new touch spreads the layer
//   "Spoon"                            staying on "CurryLayer" stir: the layer fades in, the old
//                                                             layers fade out
//
// Finishing a roll or a stir switches the layer's collider off and takes the drag permission of
// the tool on the parent away.

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/render/sprite_renderer.h"

namespace ws {

template <class T>
struct TypeInfo;
struct LoadProblem;

class colider : public Component {
public:
    std::vector<Ref<SpriteRenderer>> ChangeColor;  // layers that fade out while stirring

    static void Describe(TypeInfo<colider>& t);

    void OnTriggerEnter(Collider2D& other) override;
    void OnTriggerStay(Collider2D& other) override;

private:
    bool CheckSceneData(LoadProblem& problem);
    void Roll(Collider2D& layer);
    void Stir(Collider2D& layer);
};

}  // namespace ws
