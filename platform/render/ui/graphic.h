#pragma once
// The base of everything a canvas draws: images, raw images, text. A graphic has a colour and,
// as a raycast target, takes presses: the pointer is over the interface while it is over an
// active raycast target, and such a press never reaches the world behind it.

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/tween.h"
#include "platform/engine/type_registry.h"
#include "platform/render/drawable.h"

namespace ws::ui {

// Where an element is drawn this frame: its rectangle in its own local units (canvas units, y up,
// the pivot at the origin) and the mapping from those units to output pixels.
struct UiFrame {
    Rect rect;
    Affine toPixels;

    Vec2 Pixel(float x, float y) const { return toPixels.Apply({x, y, 0}).xy(); }
    // The element's drawn size in output pixels, for picking raster sizes.
    PixelSize PixelExtent() const;
};

class Graphic : public Component {
public:
    // --- authored fields ---
    Color color;
    bool raycastTarget = true;

    static void Describe(TypeInfo<Graphic>& t);  // "color", "raycastTarget"

    void SetColor(Color c) { color = c; }
    // A button's state laid over the colour (pressed, not interactable); white when none.
    void SetStateTint(Color tint) { stateTint_ = tint; }
    Color stateTint() const { return stateTint_; }
    // The colour drawn: the colour times the state tint.
    Color drawnColor() const;

    virtual void DrawUi(DrawContext& context, const UiFrame& frame) = 0;

protected:
    // A textured quad over `local` (a rectangle in the frame's units), with renderer texture
    // coordinates uv0 (top-left) to uv1 (bottom-right); a null texture draws flat colour.
    static void DrawQuad(DrawContext& context, const UiFrame& frame, const Texture* texture, const Rect& local,
                         Vec2 uv0, Vec2 uv1, Rgba8 color);

private:
    Color stateTint_;
};

// Fades the graphic's colour (tint and alpha) to `to`; bound to its object, and dropped if the
// graphic itself goes away.
Tween FadeColor(Graphic& graphic, Color to, float duration);

}  // namespace ws::ui
