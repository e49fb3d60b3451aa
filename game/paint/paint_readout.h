#pragma once
// A label that tells, in words, how far the player is with a paint canvas, as the canvas reports
// its measure (every 30th stamp): "Scratch card: 19% scratched off". A scratch card counts what
// has gone transparent; a picture painted back in counts what is opaque again (`countsPainted`).
//
//   "components": [ { "type": "PaintReadout", "canvas": "#scratch", "label": "#scratch-readout",
//                     "caption": "Scratch card", "done": "scratched off" } ]

#include <string>

#include "game/paint/tessor_masking.h"
#include "platform/engine/component.h"
#include "platform/engine/signal.h"
#include "platform/render/ui/text.h"

namespace ws {

class PaintReadout : public Component {
public:
    // --- scene data ---
    Ref<TessorMasking> canvas;
    Ref<ui::Text> label;
    std::string caption;
    std::string done = "cleared";  // what the counted share has become
    bool countsPainted = false;     // count the opaque share, not the transparent one

    static void Describe(TypeInfo<PaintReadout>& t);

    // "Scratch card: 19% scratched off", "...: nothing scratched off yet", "...: all scratched off!".
    std::string Format(float measure) const;

    // Shows the measure as it stands now (a button that clears the canvas calls it).
    void Refresh();

    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    void Show(float measure);

    TessorMasking::onAlphaChange::Id subscription_ = 0;
};

}  // namespace ws
