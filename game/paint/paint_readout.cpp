#include "game/paint/paint_readout.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/type_registry.h"

namespace ws {

void PaintReadout::Describe(TypeInfo<PaintReadout>& t) {
    t.Field("canvas", &PaintReadout::canvas);
    t.Field("label", &PaintReadout::label);
    t.Field("caption", &PaintReadout::caption);
    t.Method("Refresh", &PaintReadout::Refresh);
}

std::string PaintReadout::Format(const std::string& caption, float measure) {
    // -100 .. +100 is (transparent - opaque) / all, so the transparent share is halfway up from -100.
    const int share = static_cast<int>(std::lround((measure + 100.0f) * 0.5f));
    char text[128];
    std::snprintf(text, sizeof text, "%s: %d%% transparent (measure %.1f)", caption.c_str(), share,
                  static_cast<double>(measure));
    return text;
}

void PaintReadout::Refresh() {
    if (TessorMasking* c = canvas.get()) Show(c->CurrentMeasure());
}

void PaintReadout::OnFirstFrame() {
    TessorMasking* c = canvas.get();
    if (!c) return;
    Show(c->CurrentMeasure());
    subscription_ = c->OnPrecentageAlphaChange().Subscribe([this](float precentage) { Show(precentage); });
}

void PaintReadout::OnDestroy() {
    if (TessorMasking* c = canvas.get(); c && subscription_)
        c->OnPrecentageAlphaChange().Unsubscribe(subscription_);
    subscription_ = 0;
}

void PaintReadout::Show(float measure) {
    if (ui::Text* text = label.get()) text->SetText(Format(caption, measure));
}

}  // namespace ws
