/*
 * Builds the toast's objects for the first message and reuses them while a Toast component can be
 * found. A later Show replaces the text and moves the deadline, which Update compares with the
 * world's unscaled time before destroying the object it sits on.
 */
#include "platform/render/ui/toast.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/ui/canvas.h"
#include "platform/render/ui/image.h"
#include "platform/render/ui/rect_transform.h"
#include "platform/render/ui/text.h"

namespace ws::ui {

namespace {
constexpr const char* kObjectName = "Toast";
constexpr Color kInk{1, 0.98f, 0.94f, 1};
}  // namespace

Toast* Toast::Current(World& world) {
    Toast* found = nullptr;
    world.ForEachComponentOf<Toast>([&](Toast& t) {
        if (!found) found = &t;
    });
    return found;
}

void Toast::Show(World& world, std::string message) {
    Toast* toast = Current(world);
    if (!toast) {
        GameObject& root = world.CreateObject(kObjectName);
        root.DontDestroyOnLoad();
        root.AddComponent<Canvas>().sortOrder = kSortOrder;
        GameObject& panel = world.CreateObject("Toast panel", &root.transform());
        auto& rect = panel.AddComponent<RectTransform>();
        rect.anchorMin = rect.anchorMax = rect.pivot = {0.5f, 0};
        rect.size = {980, 140};
        panel.transform().SetLocalPosition({0, 60, 0});
        auto& image = panel.AddComponent<Image>();
        image.sprite = "ui/panel_toast.svg";
        // Off here and on the text, so HitTest skips both and a press reaches what lies beneath.
        image.raycastTarget = false;
        GameObject& line = world.CreateObject("Toast text", &panel.transform());
        auto& lineRect = line.AddComponent<RectTransform>();
        lineRect.anchorMin = {0, 0};
        lineRect.anchorMax = {1, 1};
        // With the anchors at opposite corners, the size is a difference from the panel's: 980 -
        // 60 = 920 units wide.
        lineRect.size = {-60, 0};
        auto& text = line.AddComponent<Text>();
        text.fontSize = 40;
        text.color = kInk;
        text.raycastTarget = false;
        toast = &root.AddComponent<Toast>();
        toast->text_ = &text;
    }
    if (Text* text = toast->text_.get()) text->SetText(std::move(message));
    // Shown at 10.0, it goes at 12.5; a second message at 11.0 moves that to 13.5.
    toast->until_ = world.time().unscaledTime + kSeconds;
}

const std::string& Toast::message() const {
    // Static, so the returned reference outlives the call when the text is gone.
    static const std::string none;
    const Text* text = text_.get();
    return text ? text->text : none;
}

void Toast::Update() {
    if (world().time().unscaledTime >= until_) world().Destroy(gameObject());
}

}  // namespace ws::ui
