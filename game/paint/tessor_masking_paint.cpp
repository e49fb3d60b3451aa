// The canvas's working half: the per-frame step (touches or the mouse, then the throttled
// upload), the stamps and lines it paints, and the measurement that follows each stamp.

#include <algorithm>
#include <cmath>

#include "game/paint/tessor_masking.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input/event_system.h"
#include "platform/engine/input/input_state.h"
#include "platform/engine/world.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_quad.h"

namespace ws {

namespace {

// Rounds toward zero, not down: 7.9 gives 7 and -0.5 gives 0.
int Truncate(float v) { return static_cast<int>(v); }

}  // namespace

// --- the per-frame step ---

void TessorMasking::Update() {
    // A stopped canvas skips the upload too, so changes already painted stay pending until the
    // flag is cleared.
    if (stopTouch) return;
    if (enableTouch)
        HandleTouches();
    else
        HandleMouse();
    const double now = world().time().time;
    // Real-time mode uploads in any frame with pending changes. Otherwise an upload at time 2.0
    // with a textureUpdateSpeed of 0.1 holds the next one back until the clock has passed 2.1;
    // paint made in between stays in the canvas and goes up with it.
    if (textureNeedsUpdate && (realTimeTexUpdate || now > nextTextureUpdate_)) {
        nextTextureUpdate_ = now + textureUpdateSpeed;
        UpdateTexture();
    }
}

void TessorMasking::HandleTouches() {
    const InputState& input = InputState::Of(world());
    // One finger over the interface, or a selected control, ends the step for every finger. The
    // release check at the bottom is skipped as well, so wasTouching_ survives and a shape line is
    // finished on a later frame.
    if (EventSystem* es = events()) {
        for (const PointerEvent& p : input.pointers())
            if (!p.isMouse && p.overUi) return;
        if (es->HasSelection()) return;
    }
    const std::vector<PointerEvent>& pointers = input.pointers();
    i_ = 0;
    for (const PointerEvent& p : pointers) {
        if (p.isMouse) continue;
        touch_ = p;
        const int f = p.fingerId;
        ++i_;
        // The id indexes the per-finger arrays, so a finger without a slot paints nothing. It has
        // still been counted in i_ and stored in touch_ by now.
        if (f < 0 || f >= kFingerSlots) continue;
        Vec2 point;
        if (p.phase == PointerPhase::Began) {
            wasTouching_ = true;
            if (useLockArea) {
                // In lock-area mode a press that misses the canvas ends the whole step, including
                // the fingers after it in the list. wentOutside_ remembers this for the next press
                // that does hit.
                if (!CastCanvasRay(p.position, point)) {
                    wentOutside_ = true;
                    return;
                }
                pixelUVs_[f] = point;
                if (wentOutside_) {
                    pixelUVOlds_[f] = point;
                    wentOutside_ = false;
                }
            }
        }
        // Only a new or moving finger stamps; one resting on the canvas adds no paint.
        if ((p.phase == PointerPhase::Began || p.phase == PointerPhase::Moved) &&
            CastCanvasRay(p.position, point)) {
            // The old point must be saved before it is overwritten, because ConnectStroke needs
            // both. A finger going from (10, 10) to (30, 10) stamps at the new point, and the line
            // then fills the gap between the two.
            pixelUVOlds_[f] = pixelUVs_[f];
            pixelUVs_[f] = point;
            StampAt(point);
            textureNeedsUpdate = true;
        }
        // A new stroke never connects to the finger's last one.
        if (p.phase == PointerPhase::Began) pixelUVOlds_[f] = pixelUVs_[f];
        // The flag may still be set by another finger or by an upload that was held back, so this
        // can run for a finger that painted nothing this frame. Making the two points equal after
        // each connection leaves such a finger a segment of no length.
        if (connectBrushStokes && textureNeedsUpdate) {
            ConnectStroke(pixelUVOlds_[f], pixelUVs_[f]);
            textureNeedsUpdate = true;
            pixelUVOlds_[f] = pixelUVs_[f];
        }
    }
    // With several fingers down, a shape line is finished only when the last of them has lifted.
    const bool fingerDown = std::any_of(pointers.begin(), pointers.end(),
                                        [](const PointerEvent& p) { return !p.isMouse && p.held(); });
    if (wasTouching_ && !fingerDown) {
        wasTouching_ = false;
        if (drawMode == DrawMode::ShapeLines && haveStartedLine_) {
            ParkPreview();
            haveStartedLine_ = false;
            const int f = touch_.fingerId;
            // touch_ is the last touch the loop stored, and its slot holds where that finger last
            // hit the canvas. The line therefore ends there even if the finger lifted elsewhere.
            const Vec2 end = f >= 0 && f < kFingerSlots ? pixelUVs_[f] : Vec2{};
            int ex = Truncate(end.x), ey = Truncate(end.y);
            int sx = firstClickX_, sy = firstClickY_;
            if (snapLinesToGrid) {
                // The first click was snapped when the preview started; snapping a multiple of the
                // grid size again leaves it unchanged.
                sx = SnapToGrid(sx), sy = SnapToGrid(sy);
                ex = SnapToGrid(ex), ey = SnapToGrid(ey);
            }
            DrawLine(sx, sy, ex, ey);
            textureNeedsUpdate = true;
        }
    }
}

void TessorMasking::HandleMouse() {
    const InputState& input = InputState::Of(world());
    const PointerEvent* mouse = nullptr;
    for (const PointerEvent& p : input.pointers())
        if (p.isMouse) mouse = &p;
    const bool wentDown = mouse && mouse->phase == PointerPhase::Began;
    if (EventSystem* es = events(); es && (es->IsPointerOverUi() || es->HasSelection())) {
        // A press the interface kept from us starts no stroke from where the last one ended.
        if (wentDown) wentOutside_ = true;
        return;
    }
    const bool held = mouse && mouse->held();
    const bool wentUp = mouse && mouse->ended();
    const Vec2 pointer = mouse ? mouse->position : input.primaryPosition();
    Vec2 point;
    if (wentDown && useLockArea && !CastCanvasRay(MouseAim(pointer), point)) return;
    if (held) {
        // Leaving the canvas with the button held ends the step and sets wentOutside_, so that
        // coming back does not draw a line across the gap.
        if (!CastCanvasRay(MouseAim(pointer), point)) {
            wentOutside_ = true;
            return;
        }
        pixelUVOld_ = pixelUV_;
        pixelUV_ = point;
        // Back on the canvas after leaving it: the stroke restarts here.
        if (wentOutside_) {
            pixelUVOld_ = pixelUV_;
            wentOutside_ = false;
        }
        StampAt(point);
        textureNeedsUpdate = true;
    }
    // On the press both ends become the newest point, otherwise ConnectStroke would draw a line
    // from where the previous stroke ended.
    if (wentDown) {
        if (!CastCanvasRay(MouseAim(pointer), point)) return;
        pixelUVOld_ = pixelUV_;
    }
    if (connectBrushStokes && textureNeedsUpdate) {
        ConnectStroke(pixelUVOld_, pixelUV_);
        pixelUVOld_ = pixelUV_;
        textureNeedsUpdate = true;
    }
    // Only the canvas the line was drawn on finishes it: a release elsewhere is not ours.
    if (wentUp && drawMode == DrawMode::ShapeLines && haveStartedLine_) FinishMouseLine();
}

void TessorMasking::FinishMouseLine() {
    haveStartedLine_ = false;
    ParkPreview();
    // The line reaches a quarter brush beyond both of its points.
    const Vec2 along = pixelUV_ - Vec2{static_cast<float>(firstClickX_), static_cast<float>(firstClickY_)};
    // With a brush size of 20 the extension is 5: a line from (10, 10) to (74, 10) has direction
    // (1, 0) and is drawn from (5, 10) to (79, 10). When both points coincide the direction stays
    // zero, which avoids dividing by zero.
    const float length = std::sqrt(along.x * along.x + along.y * along.y);
    const Vec2 d = length > 0 ? along / length : Vec2{};
    const float e = static_cast<float>(brushSize) * 0.25f;
    const int ox = Truncate(d.x * e), oy = Truncate(d.y * e);
    const int sx = firstClickX_ - ox, sy = firstClickY_ - oy;
    int ex = Truncate(pixelUV_.x) + ox, ey = Truncate(pixelUV_.y) + oy;
    if (snapLinesToGrid) ex = SnapToGrid(ex), ey = SnapToGrid(ey);
    DrawLine(sx, sy, ex, ey);
    textureNeedsUpdate = true;
}

// Turns a screen position into canvas pixels. `point` is written only on success, so callers must
// not use it after a false return, and hit_ is shared by all casts.
bool TessorMasking::CastCanvasRay(Vec2 screenPoint, Vec2& point) {
    const CameraView view = cam_ ? cam_->View() : Camera::MainView(world());
    if (!MeshCollider::RaycastAll(world(), view, screenPoint, hit_, paintLayerMask)) return false;
    // Another collider in front of the canvas takes the ray: its texture coordinates are not ours.
    if (!hit_.collider || &hit_.collider->gameObject() != &gameObject()) return false;
    // Texture coordinates run from 0 to 1: on a canvas 512 wide, 0.5 gives 256. A coordinate of
    // exactly 1 gives 512, one past the last column, so the result is not guaranteed to be a valid
    // pixel index.
    point = {hit_.textureCoord.x * static_cast<float>(texWidth_),
             hit_.textureCoord.y * static_cast<float>(texHeight_)};
    return true;
}

// When following an object, the aim is that object's position projected onto the screen. The view
// must be chosen as in CastCanvasRay, or the ray sent through this point would miss the object.
Vec2 TessorMasking::MouseAim(Vec2 pointer) const {
    GameObject* target = objectToFollow.get();
    if (!isFollowObject || !target) return pointer;
    const CameraView view = cam_ ? cam_->View() : Camera::MainView(world());
    return view.WorldToScreen(target->transform().position()).xy();
}

// Default and CustomBrush change pixels here. ShapeLines only moves the preview; its pixels are
// painted once, on release.
void TessorMasking::StampAt(Vec2 point) {
    const int x = Truncate(point.x), y = Truncate(point.y);
    switch (drawMode) {
        case DrawMode::Default:
            DrawCircle(x, y);
            break;
        case DrawMode::CustomBrush:
            DrawCustomBrush(x, y);
            break;
        case DrawMode::ShapeLines:
            DrawShapeLinePreview(snapLinesToGrid ? SnapToGrid(x) : x, snapLinesToGrid ? SnapToGrid(y) : y);
            break;
        default:
            break;
    }
}

// Modes other than the two brushes draw nothing here. ShapeLines in particular must not leave a
// trail while its preview is being dragged.
void TessorMasking::ConnectStroke(Vec2 from, Vec2 to) {
    if (drawMode == DrawMode::Default)
        DrawLine(from, to);
    else if (drawMode == DrawMode::CustomBrush)
        DrawLineWithBrush(from, to);
}

// --- stamps ---

uint8_t TessorMasking::paintAlpha() const { return ToRgba8(paintColor).a; }

// Paint alpha 255 brings the clearing image's alpha back; without a clearing image the cleared
// canvas is the opaque clear colour, so 255 itself is what comes back.
const CanvasPixels* TessorMasking::restoreSource() const {
    return paintAlpha() == 255 && !clearPixels_.empty() ? &clearPixels_ : nullptr;
}

// The measurement advances even when there is no canvas to stamp.
void TessorMasking::DrawCircle(int x, int y) {
    disc_.Use({brushSize, brushSizeX1_, brushSizeXbrushSize_, brushSizeX4_});
    if (!pixels_.empty()) StampDisc(pixels_, disc_, x, y, paintAlpha(), restoreSource());
    CheckAlphaPrecentage();
}

void TessorMasking::DrawCustomBrush(int px, int py) {
    BrushStroke stroke;
    stroke.strength = brushAlphaStrength;
    stroke.alpha = paintAlpha();
    stroke.restoreFrom = restoreSource();
    // The stroke carries a bare pointer without a length, so the mask's size has to be compared
    // with the canvas here. A mask of any other size is treated as absent.
    stroke.lockMask = useLockArea && lockMaskPixels_.size() == static_cast<size_t>(pixels_.pixelCount())
                          ? lockMaskPixels_.data()
                          : nullptr;
    // Lock-area mode without its mask paints nowhere, as a mask of zeros would.
    if (!(useLockArea && !stroke.lockMask)) StampBrush(pixels_, customBrush_, px, py, stroke);
    CheckAlphaPrecentage();
}

// Uses the same disc as DrawCircle but does not advance the measurement, so erasing alone raises
// no change event. Without a clearing image the clear colour is what gets written.
void TessorMasking::EraseWithImage(int x, int y) {
    disc_.Use({brushSize, brushSizeX1_, brushSizeXbrushSize_, brushSizeX4_});
    if (!pixels_.empty())
        EraseDisc(pixels_, disc_, x, y, clearPixels_.empty() ? nullptr : &clearPixels_,
                  CanvasPixels::Pack(clearColor));
}

// Every point of the walk is a complete DrawCircle, measurement included, so one long line can
// raise the change event several times in a frame.
void TessorMasking::DrawLine(int startX, int startY, int endX, int endY) {
    WalkLine(startX, startY, endX, endY, brushSizeDiv4_, [this](int x, int y) { DrawCircle(x, y); });
}

void TessorMasking::DrawLine(Vec2 start, Vec2 end) {
    DrawLine(Truncate(start.x), Truncate(start.y), Truncate(end.x), Truncate(end.y));
}

void TessorMasking::DrawLineWithBrush(Vec2 start, Vec2 end) {
    WalkLine(Truncate(start.x), Truncate(start.y), Truncate(end.x), Truncate(end.y), brushSizeDiv4_,
             [this](int x, int y) { DrawCustomBrush(x, y); });
}

void TessorMasking::EraseWithImageLine(Vec2 start, Vec2 end) {
    WalkLine(Truncate(start.x), Truncate(start.y), Truncate(end.x), Truncate(end.y), brushSizeDiv4_,
             [this](int x, int y) { EraseWithImage(x, y); });
}

// The first call of a drag anchors the line and later calls move only its end. haveStartedLine_
// tells them apart, and the code that finishes the line clears it.
void TessorMasking::DrawShapeLinePreview(int x, int y) {
    const Vec3 p = PixelToWorld(x, y);
    LineRenderer* line = lineRenderer_.get();
    if (haveStartedLine_) {
        if (line && line->positionCount() >= 2) line->SetPosition(1, p);
        if (GameObject* end = previewLineCircleEnd_.get()) end->transform().SetLocalPosition(p);
        return;
    }
    haveStartedLine_ = true;
    // Kept in canvas pixels, not world units, because the finishing code paints from these values.
    firstClickX_ = x;
    firstClickY_ = y;
    if (line && line->positionCount() >= 2) line->SetPosition(0, p);
    if (GameObject* start = previewLineCircleStart_.get()) start->transform().SetLocalPosition(p);
}

// Gives an offset from the quad's middle: on a quad 10 units wide with a 512-pixel texture, x =
// 128 gives 10 * (0.25 - 0.5) = -2.5. Without a quad, bounds or texture size the result is the
// zero vector.
Vec3 TessorMasking::PixelToWorld(int x, int y) const {
    Rect bounds;
    const MeshQuad* quad = myRenderer_.get();
    if (!quad || !quad->WorldBounds(bounds) || texWidth_ <= 0 || texHeight_ <= 0) return {};
    return {bounds.width * (static_cast<float>(x) / static_cast<float>(texWidth_) - 0.5f),
            bounds.height * (static_cast<float>(y) / static_cast<float>(texHeight_) - 0.5f), 0};
}

// Drops to the nearest multiple toward zero: a grid of 16 turns 37 into 32 and -5 into 0. A grid
// size of 0 or less turns snapping off.
int TessorMasking::SnapToGrid(int val) const { return gridSize_ > 0 ? gridSize_ * (val / gridSize_) : val; }

void TessorMasking::DrawPoint(int x, int y) {
    if (!pixels_.Contains(x, y)) return;
    uint32_t& p = pixels_.Row(y)[x];
    const uint32_t to = CanvasPixels::Pack(ToRgba8(paintColor));
    // Keeps the count of zero-alpha pixels right without a rescan: +1 when an opaque pixel becomes
    // clear, -1 for the reverse, 0 otherwise. It has to run before the pixel is overwritten, since
    // it reads the old alpha.
    pixels_.AdjustZeroAlpha(int64_t{CanvasPixels::AlphaIsZero(to)} - int64_t{CanvasPixels::AlphaIsZero(p)});
    p = to;
    pixels_.MarkChanged(x, y, x, y);
}

// Despite its name, `pixel` is a byte offset: the four colour bytes go to that offset and the
// three after it. An offset of 8 covers pixel 2 exactly, while 6 spreads over pixels 1 and 2.
void TessorMasking::DrawPoint(int pixel) {
    const Rgba8 c = ToRgba8(paintColor);
    const uint8_t bytes[4] = {c.r, c.g, c.b, c.a};
    for (int k = 0; k < 4; ++k) {
        // Widened before adding, so an offset near the int limit cannot overflow.
        const int64_t index = int64_t{pixel} + k;
        uint8_t* b = pixels_.ByteAt(index);
        if (!b) continue;
        // Only every fourth byte is an alpha, so only that one can change the zero-alpha count.
        if (index % 4 == 3) pixels_.AdjustZeroAlpha(int64_t{bytes[k] == 0} - int64_t{*b == 0});
        *b = bytes[k];
        // On a canvas 512 wide, byte 2057 belongs to pixel 514, which is x = 2, y = 1.
        const int64_t at = index / 4;
        const int x = static_cast<int>(at % pixels_.width()), y = static_cast<int>(at / pixels_.width());
        pixels_.MarkChanged(x, y, x, y);
    }
}

// --- measurement ---

void TessorMasking::CheckAlphaPrecentage() {
    // Step comes first in the condition so that it also counts stamps made while nobody listens.
    // The measure itself is computed only when there is a listener to receive it.
    if (!measure_.Step() || onPrecentageAlphaChange_.empty()) return;
    onPrecentageAlphaChange_.Raise(CurrentMeasure());
}

}  // namespace ws
