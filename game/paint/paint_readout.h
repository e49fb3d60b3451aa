#pragma once
// A label that shows a paint canvas's transparency measure as the canvas reports it (every 30th
// stamp): the share of it that is transparent and the raw measure (-100 none .. +100 all).
//
//   "components": [ { "type": "PaintReadout", "canvas": "#scratch", "label": "#scratch-readout",
//                     "caption": "Scratch card" } ]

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

    static void Describe(TypeInfo<PaintReadout>& t);

    // "Scratch card: 19% transparent (measure -62.4)".
    static std::string Format(const std::string& caption, float measure);

    // Shows the measure as it stands now (a button that clears the canvas calls it).
    void Refresh();

    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    void Show(float measure);

    TessorMasking::onAlphaChange::Id subscription_ = 0;
};

}  // namespace ws
