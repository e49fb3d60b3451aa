#include "platform/render/render_system.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/fonts.h"
#include "platform/render/image_library.h"
#include "platform/render/small_sort.h"

namespace ws {

namespace {

// Main-thread time a frame gives to turning pictures made ahead into textures.
constexpr std::chrono::microseconds kUploadBudget{2000};

constexpr Color kLetterboxBars{0, 0, 0, 1};

template <class Entry>
void CollectFrom(GameObject& object, std::vector<Entry>& out) {
    if (!object.activeInHierarchy() || object.destroyRequested()) return;
    for (const auto& c : object.components()) {
        if (auto* d = c->As<Drawable>(); d && d->enabled())
            out.push_back({d->sortKey(), static_cast<uint32_t>(out.size()), d});
    }
    for (Transform* child : object.transform().children()) CollectFrom(child->gameObject(), out);
}

bool Overlaps(const Rect& a, const Rect& b) {
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

}  // namespace

void RenderSystem::CollectSorted(const World& world) {
    sorting_.clear();
    world.ForEachRoot([&](GameObject& root) { CollectFrom(root, sorting_); });
    // Equal keys keep hierarchy order, so a later sibling draws over an earlier one.
    std::sort(sorting_.begin(), sorting_.end(), [](const SortEntry& a, const SortEntry& b) {
        return a.key < b.key || (a.key == b.key && a.sequence < b.sequence);
    });
    collected_.clear();
    for (const SortEntry& e : sorting_) collected_.push_back(e.drawable);
}

void RenderSystem::Render(World& world) {
    if (framesEnabled_) Draw(world, false);
}

void RenderSystem::RenderNow(World& world) { Draw(world, true); }

void RenderSystem::SetPictureWait(std::optional<std::chrono::milliseconds> limit, std::chrono::milliseconds hold) {
    waitLimit_ = limit;
    holdAfterLoad_ = hold;
}

void RenderSystem::OnSceneLoaded(World& world) {
    sceneLoadedAt_ = std::chrono::steady_clock::now();
    const Renderer* renderer = world.Service<Renderer>();
    if (ImageLibrary* images = world.Service<ImageLibrary>(); images && renderer)
        images->SceneStarted(world.scenes().activeSceneName(), renderer->OutputSize());
    if (Fonts* fonts = world.Service<Fonts>()) fonts->SceneStarted();
}

void RenderSystem::OnScenePrefetch(World& world, std::string_view scene) {
    if (!framesEnabled_) return;  // only a run that draws its frames shows the scene to come
    const Renderer* renderer = world.Service<Renderer>();
    if (ImageLibrary* images = world.Service<ImageLibrary>(); images && renderer) images->Warm(scene, renderer->OutputSize());
}

void RenderSystem::Record(World& world, FrameRecorder& frame, ImageLibrary& images) {
    Renderer& renderer = *frame.target();
    frame.Begin(renderer);
    const View view = View::Of(world, renderer.OutputSize());
    frame.SetClip(nullptr);
    const PixelRect port{static_cast<int>(std::lround(view.viewport.x)), static_cast<int>(std::lround(view.viewport.y)),
                         static_cast<int>(std::lround(view.viewport.width)),
                         static_cast<int>(std::lround(view.viewport.height))};
    if (view.letterboxed) {
        // Bars where the screen's shape lies outside the supported range; the scene only inside.
        frame.Clear(kLetterboxBars);
        frame.SetClip(&port);
        frame.FillRect(view.viewport, view.background);
    } else {
        frame.Clear(view.background);
    }

    CollectSorted(world);
    drawn_.clear();
    stats_.collected = static_cast<int>(collected_.size());
    stats_.culled = 0;

    const Rect visible = view.WorldRect();
    if (!list_) list_.emplace(frame);  // kept for its buffers
    DrawList& list = *list_;
    const int batchesBefore = list.batchesSent();
    DrawContext context{frame, list, view, images, world.Service<Fonts>(), world.time().frameCount};
    for (Drawable* d : collected_) {
        Rect b;
        if (!d->WorldBounds(b) || !Overlaps(b, visible)) {
            ++stats_.culled;
            continue;
        }
        d->Draw(context);
        drawn_.push_back(d);
    }
    list.Flush();
    stats_.batches = list.batchesSent() - batchesBefore;
    frame.SetClip(nullptr);  // the interface and the ads use the whole screen

    StableSortSmall(screenPasses_,
                    [](const ScreenPass* a, const ScreenPass* b) { return a->screenOrder() < b->screenOrder(); });
    for (ScreenPass* pass : screenPasses_) {
        pass->DrawScreen(world, context);
        list.Flush();
    }
    frame.SetClip(nullptr);
}

void RenderSystem::Draw(World& world, bool whole) {
    Renderer* renderer = world.Service<Renderer>();
    if (!renderer) return;
    ImageLibrary* images = world.Service<ImageLibrary>();
    if (!images) {
        if (!fallbackImages_) fallbackImages_ = std::make_unique<ImageLibrary>(ImageLibraryOptions{}, nullptr, &world.log());
        images = fallbackImages_.get();
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    images->Upload(*renderer, kUploadBudget);  // pictures made ahead for the scene to come
    if (Fonts* fonts = world.Service<Fonts>()) fonts->FrameDrawn();
    FrameRecorder& frame = recording_;
    const FrameRecorder& before = shown_;
    frame.Begin(*renderer);
    Record(world, frame, *images);
    bool complete = !images->urgentPending();
    if (!waitLimit_) {
        // Without a limit the frame is drawn with every picture it asks for, the same each run.
        for (int again = 0; again < 3 && images->pending(); ++again) {
            images->WaitForAll();
            Record(world, frame, *images);
        }
        complete = !images->urgentPending();
    } else if (!complete) {
        // Pictures its drawables have nothing to show for: wait for them (within the limit) and
        // draw the frame again with what is made by then.
        images->WaitForUrgent(start + *waitLimit_);
        Record(world, frame, *images);
        complete = !images->urgentPending();
    }
    ++stats_.frames;
    const bool keeps = renderer->KeepsFrame() && before.target() == renderer;
    if (!whole && !complete && keeps && start - sceneLoadedAt_ < holdAfterLoad_) {
        // Rather than a scene half drawn, the frame before stays on the output a moment longer.
        renderer->FrameDrawn(false, {});
        return;
    }
    if (whole || !keeps) {
        damage_.Clear();
        damage_.all = true;
    } else {
        frame.Compare(before, damage_);
    }
    frame.Replay(damage_);
    renderer->FrameDrawn(damage_.all, damage_.rects);
    std::swap(recording_, shown_);  // buffers change hands; the recorder drawn into stays where it is
}

void RenderSystem::AddScreenPass(ScreenPass* pass) {
    if (std::find(screenPasses_.begin(), screenPasses_.end(), pass) == screenPasses_.end())
        screenPasses_.push_back(pass);
}

void RenderSystem::RemoveScreenPass(ScreenPass* pass) {
    screenPasses_.erase(std::remove(screenPasses_.begin(), screenPasses_.end(), pass), screenPasses_.end());
}

}  // namespace ws

namespace ws {
RenderSystem::RenderSystem() = default;
RenderSystem::~RenderSystem() = default;
}  // namespace ws
