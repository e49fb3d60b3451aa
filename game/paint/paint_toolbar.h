#pragma once
// The paint demo's tool buttons, showing which tool and which brush size are in use: the chosen
// buttons are lit and the others dimmed, and a line says it in words ("Tool: Brush, medium
// size"). It reads the canvas each frame, so whatever changes the tool (a button, code) shows.
//
//   { "type": "PaintToolbar", "canvas": "#scratch", "label": "#tool-label",
//     "modes": [ { "button": "#brush", "mode": "Default", "name": "Brush" } ],
//     "sizes": [ { "button": "#small", "size": 8, "name": "small" } ] }

#include <string>
#include <vector>

#include "game/paint/tessor_masking.h"
#include "platform/engine/component.h"
#include "platform/render/ui/text.h"

namespace ws {

struct PaintToolChoice {
    ObjectRef button;
    DrawMode mode = DrawMode::Default;  // for a tool button
    int size = 0;                       // for a size button
    std::string name;                   // what the line calls it

    static constexpr const char* kTypeName = "PaintToolChoice";
    static void Describe(TypeInfo<PaintToolChoice>& t);
};

class PaintToolbar : public Component {
public:
    static constexpr Color kLit{1, 1, 1, 1};
    static constexpr Color kDimmed{0.78f, 0.74f, 0.68f, 1};

    // --- scene data ---
    Ref<TessorMasking> canvas;
    Ref<ui::Text> label;
    std::vector<PaintToolChoice> modes;
    std::vector<PaintToolChoice> sizes;

    static void Describe(TypeInfo<PaintToolbar>& t);

    // The line for a tool and a size ("Tool: Brush, medium size"); names from the lists, or the
    // size in pixels when no button has it.
    std::string Describe(DrawMode mode, int size) const;

    void Update() override;
};

}  // namespace ws
