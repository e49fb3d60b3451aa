#pragma once
// Draws the frame (step 10): clears to the camera's background, collects every active and
// enabled Drawable in hierarchy order, sorts them by sorting layer and order (ties keep
// hierarchy order), culls them against the view, draws them batched, then runs the screen-space
// passes (the UI canvas) on top.
//
// It draws through the world's Renderer service and reads pictures from its ImageLibrary
// service; without a renderer it draws nothing.

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/system.h"
#include "platform/render/drawable.h"
#include "platform/render/frame_recorder.h"

namespace ws {

// A pass drawn in output pixels after the world: the UI canvas adds one.
class ScreenPass {
public:
    virtual ~ScreenPass() = default;
    // Higher draws later (on top).
    virtual int screenOrder() const { return 0; }
    virtual void DrawScreen(World& world, DrawContext& context) = 0;
};

class RenderSystem : public System {
public:
    void Render(World& world) override;
    void OnSceneLoaded(World& world) override;
    void OnScenePrefetch(World& world, std::string_view scene) override;
    // Draws now whether or not frames are enabled (a headless capture of this frame), all of it.
    void RenderNow(World& world);

    // How long a frame may wait for pictures its drawables have nothing to show for. Without a
    // limit (the default: headless runs and tests) every frame is drawn complete; a window sets
    // one so that no frame is long, and may keep the frame before on screen for up to `hold`
    // after a scene load rather than show the new scene half drawn.
    void SetPictureWait(std::optional<std::chrono::milliseconds> limit, std::chrono::milliseconds hold = {});

    // Headless runs render only the frames they capture.
    void SetFramesEnabled(bool on) { framesEnabled_ = on; }
    bool framesEnabled() const { return framesEnabled_; }

    // The pass is not owned; remove it before it dies.
    void AddScreenPass(ScreenPass* pass);
    void RemoveScreenPass(ScreenPass* pass);

    // The drawables of the last rendered frame, in the order they were drawn (culled ones left
    // out); for tests and debug views.
    const std::vector<Drawable*>& lastDrawn() const { return drawn_; }
    struct FrameStats {
        int collected = 0;  // active and enabled drawables
        int culled = 0;     // outside the view, or nothing to draw
        int batches = 0;    // DrawGeometry calls of the world pass
        uint64_t frames = 0;
    };
    const FrameStats& stats() const { return stats_; }

    RenderSystem();
    ~RenderSystem() override;

private:
    struct SortEntry {
        SortKey key;
        uint32_t sequence;  // hierarchy order, for ties
        Drawable* drawable;
    };
    // Collects and sorts the drawables of `world` as the frame draws them (unculled).
    void CollectSorted(const World& world);
    // Draws the frame into `frame` (whose target is the world's renderer).
    void Record(World& world, FrameRecorder& frame, ImageLibrary& images);
    // Records the frame, then sends the renderer all of it (`whole`) or what changed.
    void Draw(World& world, bool whole);

    bool framesEnabled_ = true;
    std::unique_ptr<ImageLibrary> fallbackImages_;  // when the world provides none
    std::vector<ScreenPass*> screenPasses_;
    // Kept from frame to frame so that a steady frame allocates nothing.
    std::vector<SortEntry> sorting_;
    std::vector<Drawable*> collected_;
    std::vector<Drawable*> drawn_;
    std::optional<DrawList> list_;  // draws into recording_
    FrameRecorder recording_;       // this frame
    FrameRecorder shown_;           // the frame last sent to the renderer
    FrameRecorder::Damage damage_;
    std::optional<std::chrono::milliseconds> waitLimit_;
    std::chrono::milliseconds holdAfterLoad_{0};
    std::chrono::steady_clock::time_point sceneLoadedAt_{};
    FrameStats stats_;
};

}  // namespace ws
