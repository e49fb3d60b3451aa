/*
 * Each frame the toolbar reads drawMode and brushSize from the canvas, lights the buttons whose
 * stored mode or size equals them, dims the others and rewrites the label. It stores no selection
 * of its own and does not write to the canvas.
 */
#include "game/paint/paint_toolbar.h"

#include "platform/engine/game_object.h"
#include "platform/engine/type_registry.h"
#include "platform/render/ui/image.h"

namespace ws {

namespace {

// A button with no object or no Image is passed over, so a list entry can serve for its name
// alone.
void Light(const ObjectRef& button, bool lit) {
    if (GameObject* o = button.get())
        if (auto* image = o->GetComponent<ui::Image>()) image->SetColor(lit ? PaintToolbar::kLit : PaintToolbar::kDimmed);
}

}  // namespace

void PaintToolChoice::Describe(TypeInfo<PaintToolChoice>& t) {
    t.Field("button", &PaintToolChoice::button);
    t.Field("mode", &PaintToolChoice::mode);
    t.Field("size", &PaintToolChoice::size);
    t.Field("name", &PaintToolChoice::name);
}

void PaintToolbar::Describe(TypeInfo<PaintToolbar>& t) {
    t.Field("canvas", &PaintToolbar::canvas);
    t.Field("label", &PaintToolbar::label);
    t.Field("modes", &PaintToolbar::modes);
    t.Field("sizes", &PaintToolbar::sizes);
}

// Both loops run to the end, so of two entries with the same value the last one gives the name.
std::string PaintToolbar::Describe(DrawMode mode, int size) const {
    std::string tool = "another tool", width = "size " + std::to_string(size) + " px";
    for (const PaintToolChoice& m : modes)
        if (m.mode == mode) tool = m.name;
    for (const PaintToolChoice& s : sizes)
        if (s.size == size) width = s.name + " size";
    return "Tool: " + tool + ", " + width;
}

void PaintToolbar::Update() {
    const TessorMasking* c = canvas.get();
    if (!c) return;
    for (const PaintToolChoice& m : modes) Light(m.button, m.mode == c->drawMode);
    for (const PaintToolChoice& s : sizes) Light(s.button, s.size == c->brushSize);
    if (ui::Text* text = label.get()) text->SetText(Describe(c->drawMode, c->brushSize));
}

}  // namespace ws
