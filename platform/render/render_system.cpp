#include "platform/render/render_system.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/fonts.h"
#include "platform/render/image_library.h"

namespace ws {

namespace {

constexpr Color kLetterboxBars{0, 0, 0, 1};

void CollectFrom(GameObject& object, std::vector<Drawable*>& out) {
    if (!object.activeInHierarchy() || object.destroyRequested()) return;
    for (const auto& c : object.components()) {
        if (auto* d = dynamic_cast<Drawable*>(c.get()); d && d->enabled()) out.push_back(d);
    }
    for (Transform* child : object.transform().children()) CollectFrom(child->gameObject(), out);
}

bool Overlaps(const Rect& a, const Rect& b) {
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

}  // namespace

void RenderSystem::CollectSorted(const World& world, std::vector<Drawable*>& out) {
    out.clear();
    for (GameObject* root : world.RootObjects()) CollectFrom(*root, out);
    // Stable: equal keys keep hierarchy order, so a later sibling draws over an earlier one.
    std::stable_sort(out.begin(), out.end(),
                     [](const Drawable* a, const Drawable* b) { return a->sortKey() < b->sortKey(); });
}

void RenderSystem::Render(World& world) {
    if (framesEnabled_) RenderNow(world);
}

void RenderSystem::RenderNow(World& world) {
    Renderer* renderer = world.Service<Renderer>();
    if (!renderer) return;
    ImageLibrary* images = world.Service<ImageLibrary>();
    if (!images) {
        if (!fallbackImages_) fallbackImages_ = std::make_unique<ImageLibrary>(ImageLibraryOptions{}, nullptr, &world.log());
        images = fallbackImages_.get();
    }
    const View view = View::Of(world, renderer->OutputSize());
    renderer->SetClip(nullptr);
    const PixelRect port{static_cast<int>(std::lround(view.viewport.x)), static_cast<int>(std::lround(view.viewport.y)),
                         static_cast<int>(std::lround(view.viewport.width)),
                         static_cast<int>(std::lround(view.viewport.height))};
    if (view.letterboxed) {
        // Bars where the screen's shape lies outside the supported range; the scene only inside.
        renderer->Clear(kLetterboxBars);
        renderer->SetClip(&port);
        renderer->FillRect(view.viewport, view.background);
    } else {
        renderer->Clear(view.background);
    }

    CollectSorted(world, collected_);
    drawn_.clear();
    stats_.collected = static_cast<int>(collected_.size());
    stats_.culled = 0;
    ++stats_.frames;

    const Rect visible = view.WorldRect();
    DrawList list(*renderer);
    DrawContext context{*renderer, list, view, *images, world.Service<Fonts>()};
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
    stats_.batches = list.batchesSent();
    renderer->SetClip(nullptr);  // the interface and the ads use the whole screen

    std::stable_sort(screenPasses_.begin(), screenPasses_.end(),
                     [](const ScreenPass* a, const ScreenPass* b) { return a->screenOrder() < b->screenOrder(); });
    for (ScreenPass* pass : screenPasses_) {
        pass->DrawScreen(world, context);
        list.Flush();
    }
    renderer->SetClip(nullptr);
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
