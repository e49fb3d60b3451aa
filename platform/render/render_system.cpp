#include "platform/render/render_system.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/fonts.h"
#include "platform/render/image_library.h"
#include "platform/render/small_sort.h"

namespace ws {

namespace {

template <class Entry>
void CollectFrom(GameObject& object, std::vector<Entry>& out) {
    if (!object.activeInHierarchy() || object.destroyRequested()) return;
    for (const auto& c : object.components()) {
        if (auto* d = dynamic_cast<Drawable*>(c.get()); d && d->enabled())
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
    renderer->Clear(view.background);

    CollectSorted(world);
    drawn_.clear();
    stats_.collected = static_cast<int>(collected_.size());
    stats_.culled = 0;
    ++stats_.frames;

    const Rect visible = view.WorldRect();
    if (!list_ || &list_->renderer() != renderer) list_.emplace(*renderer);  // kept for its buffers
    DrawList& list = *list_;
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

    StableSortSmall(screenPasses_,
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
