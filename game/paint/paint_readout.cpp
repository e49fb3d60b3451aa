/*
 * Turns a canvas's measure into a sentence on a label. The first frame shows the current value and
 * subscribes to later ones, Refresh reads the canvas on demand, and all of them end in Show.
 */
#include "game/paint/paint_readout.h"

#include <cmath>

#include "platform/engine/type_registry.h"

namespace ws {

void PaintReadout::Describe(TypeInfo<PaintReadout>& t) {
    t.Field("canvas", &PaintReadout::canvas);
    t.Field("label", &PaintReadout::label);
    t.Field("caption", &PaintReadout::caption);
    t.Field("done", &PaintReadout::done);
    t.Field("countsPainted", &PaintReadout::countsPainted);
    t.Method("Refresh", &PaintReadout::Refresh);
}

std::string PaintReadout::Format(float measure) const {
    // -100 .. +100 is (transparent - opaque) / all, so the transparent share is halfway up from -100.
    const float transparent = (measure + 100.0f) * 0.5f;
    // A measure of -62 is 19 transparent, or 81 when countsPainted is set. Rounding comes before
    // the tests, so 0.4 still reads as nothing and 99.6 as all.
    const int share = static_cast<int>(std::lround(countsPainted ? 100.0f - transparent : transparent));
    if (share <= 0) return caption + ": nothing " + done + " yet";
    if (share >= 100) return caption + ": all " + done + "!";
    return caption + ": " + std::to_string(share) + "% " + done;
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
    // The handler captures this, so it must leave the signal before the component goes; a canvas
    // already gone is skipped.
    if (TessorMasking* c = canvas.get(); c && subscription_)
        c->OnPrecentageAlphaChange().Unsubscribe(subscription_);
    subscription_ = 0;
}

void PaintReadout::Show(float measure) {
    if (ui::Text* text = label.get()) text->SetText(Format(measure));
}

}  // namespace ws
