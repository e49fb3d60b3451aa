#pragma once
// What makes the Showcase scene move: the progress bar fills over and over, the Cook button
// counts dishes and throws confetti, a sauce swirl is painted into the recipe card's texture a few
// stamps a frame (read back, painted on the CPU, uploaded: the paint canvas's path), the sauce
// line sways, and after a second the screen is captured into the raw image.

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/type_registry.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_quad.h"
#include "platform/render/particles.h"
#include "platform/render/raw_texture.h"
#include "platform/render/ui/button.h"
#include "platform/render/ui/image.h"
#include "platform/render/ui/raw_image.h"
#include "platform/render/ui/text.h"

namespace ws {

class ShowcaseDriver : public Component {
public:
    // --- authored fields ---
    Ref<ui::Image> bar;
    Ref<ui::Text> barLabel;
    Ref<ui::Text> counter;
    Ref<ui::Button> cook;
    Ref<ParticleSystem> confetti;
    Ref<MeshQuad> card;
    Ref<ui::RawImage> snapshot;
    Ref<LineRenderer> sauce;
    float fillSeconds = 3;
    float captureAt = 1;          // seconds after the start
    Vec2 captureCentre{-4.5f, -0.6f};  // world point the capture is centred on
    Vec2 captureSize{6.4f, 4};    // world units

    static void Describe(TypeInfo<ShowcaseDriver>& t);

    // Bound to the Cook button in scene data.
    void Cook(const std::string& dish);

    void OnFirstFrame() override;
    void Update() override;

private:
    void PaintStamps(int count);

    int dishes_ = 0;
    float started_ = 0;
    bool captured_ = false;
    std::vector<Vec3> sauceRest_;  // the line's authored points, swayed around
    RawTexture canvas_;
    std::vector<uint8_t> pixels_;  // the card's pixels, bottom row first
    int stamps_ = 0;
};

}  // namespace ws
