/*
 * Fills the global type registry with the render layer's components. Most entries come in pairs: a
 * class is registered under a type name, then a short object key is tied to that name. The pair is
 * joined only by the repeated string, so renaming a type means changing both lines.
 */
#include "platform/render/render_types.h"

#include "platform/engine/type_registry.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_label.h"
// UI, effects, animation, lines and meshes
#include "platform/render/animator.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_collider.h"
#include "platform/render/mesh_quad.h"
#include "platform/render/particles.h"
#include "platform/render/showcase/showcase_driver.h"
#include "platform/render/ui/back_key.h"
#include "platform/render/ui/button.h"
#include "platform/render/ui/canvas.h"
#include "platform/render/ui/graphic.h"
#include "platform/render/ui/image.h"
#include "platform/render/ui/raw_image.h"
#include "platform/render/ui/rect_transform.h"
#include "platform/render/ui/text.h"

namespace ws {

void RegisterRenderTypes() {
    TypeRegistry& types = TypeRegistry::Global();
    // SpriteRenderer stands for the whole list: it is registered first, so finding it means an
    // earlier call has run and nothing is registered twice. Registering it anywhere else
    // beforehand would make this function skip every other type as well.
    if (types.Of<SpriteRenderer>()) return;
    types.Register<SpriteRenderer>("SpriteRenderer");
    types.RegisterObjectKey("sprite", "SpriteRenderer");
    types.Register<TextLabel>("TextLabel");
    types.RegisterObjectKey("label", "TextLabel");
    // UI, effects, animation, lines and meshes
    types.Register<ui::Graphic>("Graphic");  // abstract: names "#id" references to any graphic
    types.Register<ui::Canvas>("Canvas");
    types.RegisterObjectKey("canvas", "Canvas");
    types.Register<ui::RectTransform>("RectTransform");
    types.RegisterObjectKey("rect", "RectTransform");
    types.Register<ui::Image>("Image");
    types.RegisterObjectKey("image", "Image");
    types.Register<ui::RawImage>("RawImage");
    types.RegisterObjectKey("rawImage", "RawImage");
    types.Register<ui::Text>("Text");
    types.RegisterObjectKey("text", "Text");
    types.Register<ui::Button>("Button");
    types.RegisterObjectKey("button", "Button");
    types.Register<ui::BackKey>("BackKey");
    types.RegisterObjectKey("backKey", "BackKey");
    types.Register<ParticleSystem>("ParticleSystem");
    // The key need not resemble the type name: "particles" leads to "ParticleSystem", just as
    // "line" leads to "LineRenderer" below.
    types.RegisterObjectKey("particles", "ParticleSystem");
    types.Register<Animator>("Animator");
    types.RegisterObjectKey("animator", "Animator");
    types.Register<LineRenderer>("LineRenderer");
    types.RegisterObjectKey("line", "LineRenderer");
    types.Register<MeshQuad>("MeshQuad");
    types.RegisterObjectKey("mesh", "MeshQuad");
    types.Register<MeshCollider>("MeshCollider");
    types.RegisterObjectKey("meshCollider", "MeshCollider");
    // Like Graphic, this type gets a name but no object key here.
    types.Register<ShowcaseDriver>("ShowcaseDriver");
}

}  // namespace ws
