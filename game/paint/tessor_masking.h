#pragma once
// The paint mask canvas: a mesh quad whose texture the player paints with a finger or the mouse.
// It keeps its own RGBA copy of the canvas texture, changes the alpha of that copy where the
// player strokes, uploads what changed to a texture of its own that replaces the one on the
// quad's material, and tells its subscribers how much of it is transparent.
//
// Two uses follow from the settings:
//   - scratch-off: an opaque picture on the material, paint alpha 0; strokes make it transparent;
//   - reveal: a picture on the material, isInitialAlphaZero, paint alpha 255; strokes bring the
//     picture's own alpha back from the clearing image.
//
//   "mesh": { "width": 512, "height": 384, "texture": "paint/cover.svg", "textureSize": [512, 384] },
//   "meshCollider": {},
//   "components": [ { "type": "TessorMasking", "paintColor": "#00000000", "brushSize": 24 } ]
//
// The canvas needs, on its own object, the mesh quad (its material's "_MainTex" is read and
// replaced) and a mesh collider (ray casts from the main camera yield texture coordinates);
// optionally a line renderer for the straight-line preview, best in local space: preview points
// are offsets from the canvas's centre. Without a picture on the material the canvas is sized
// from the screen and clears to white; its clearing image is then that white, so restoring and
// erasing bring white back.
//
// The canvas measures without scanning: its pixel buffer counts the pixels of alpha 0 as stamps
// write them, so a measurement costs nothing; every 30th stamp raises the measure.

#include <array>
#include <string>
#include <vector>

#include "game/paint/alpha_measure.h"
#include "game/paint/canvas_pixels.h"
#include "game/paint/draw_mode.h"
#include "game/paint/paint_stamps.h"
#include "platform/engine/camera.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/input/pointer.h"
#include "platform/engine/signal.h"
#include "platform/engine/type_registry.h"
#include "platform/render/mesh_collider.h"
#include "platform/render/renderer.h"

namespace ws {

class EventSystem;
class LineRenderer;
class Material;
class MeshQuad;

class TessorMasking : public Component {
public:
    static constexpr int BASE_WIDTH = 800;  // the reference screen; only its height is used
    static constexpr int BASE_HEIGHT = 480;
    static constexpr int kFingerSlots = 20;  // finger ids 0..19; other fingers are ignored

    // --- settings (scene data) ---
    bool enableTouch = false;         // true: touches paint; false: the primary mouse button
    bool stopTouch = false;           // the per-frame step does nothing (no input, no upload)
    bool isInitialAlphaZero = false;  // every alpha set to 0 after initialisation
    uint32_t paintLayerMask = 1;      // layers the canvas ray casts can hit
    bool isFollowObject = false;      // the mouse handling aims at objectToFollow instead
    ObjectRef objectToFollow;
    bool connectBrushStokes = true;    // fill the gap between stroke points with stamps
    Color paintColor{0, 0, 0, 0};      // its alpha byte is what a stamp writes; 255 restores
    int brushSize = 24;                // disc radius in texture pixels
    bool realTimeTexUpdate = true;     // upload every frame; false: once per textureUpdateSpeed
    float textureUpdateSpeed = 0.1f;   // seconds between throttled uploads
    float brushAlphaStrength = 0.01f;  // strength of custom-brush stamps
    DrawMode drawMode = DrawMode::Default;
    bool useLockArea = false;       // custom-brush pixels paint only where the lock mask holds 1
    bool useMaskLayerOnly = false;  // these three are only checked at start-up
    bool useThreshold = false;
    bool getAreaSize = false;
    Vec2 canvasSizeAdjust{0, 0};             // pixels added to the screen-derived size
    std::vector<std::string> customBrushes;  // brush pictures, paths under assets/sprites
    int selectedBrush = 0;
    ObjectRef previewLineCircle;  // a sprite: the template of the line preview's two markers
    bool snapLinesToGrid = false;
    int gridResolution = 128;    // grid cells across the texture width
    float resolutionScaler = 1;  // texture pixels per screen pixel, for the screen size
    bool overrideResolution = false;
    int overrideWidth = 1024;
    int overrideHeight = 768;
    bool textureNeedsUpdate = false;  // a stroke point was handled since the last upload

    // --- events ---
    using onAlphaChange = Signal<float>;                   // precentage
    using AreaWasPainted = Signal<int, int, float, Vec3>;  // fullArea, filledArea, percentageFilled, point
    onAlphaChange::Sink OnPrecentageAlphaChange() { return onPrecentageAlphaChange_.sink(); }
    // Declared for subscribers; the canvas never raises it.
    AreaWasPainted::Sink AreaPaintedEvent() { return areaPaintedEvent_.sink(); }

    static void Describe(TypeInfo<TessorMasking>& t);

    // --- set-up and clearing ---
    void InitializeEverything();
    void SetBrushSize(int newSize);  // 1..999
    void SetPaintColor(Rgba8 newColor);
    void ReadCurrentCustomBrush();
    // Takes the material's current texture as the clearing image.
    void ReadClearingImage();
    void ClearImage();
    void ClearImage(bool updateUndoBuffer);  // the argument has no effect
    void ClearImageWithImage();
    void ClearImageWithAlphaZero();
    void SetCanvasImage(TexturePtr newTexture);
    // Uploads what changed since the last upload and clears textureNeedsUpdate.
    void UpdateTexture();

    void SetDrawModeBrush() { drawMode = DrawMode::Default; }
    void SetDrawModeShapes() { drawMode = DrawMode::CustomBrush; }
    void SetDrawModeFill() { drawMode = DrawMode::FloodFill; }
    void SetDrawModePattern() { drawMode = DrawMode::Pattern; }
    void SetDrawModeLine() { drawMode = DrawMode::ShapeLines; }
    void SetDrawModeEraser() { drawMode = DrawMode::Eraser; }

    // --- painting (texture pixels from the bottom-left corner) ---
    void DrawCircle(int x, int y);
    void DrawCustomBrush(int px, int py);
    void EraseWithImage(int x, int y);
    void DrawLine(int startX, int startY, int endX, int endY);
    void DrawLine(Vec2 start, Vec2 end);
    void DrawLineWithBrush(Vec2 start, Vec2 end);
    void EraseWithImageLine(Vec2 start, Vec2 end);
    void DrawShapeLinePreview(int x, int y);
    // Offset from the canvas's centre (world units) of a texture pixel.
    Vec3 PixelToWorld(int x, int y) const;
    int SnapToGrid(int val) const;
    // Write all four bytes of paintColor; they neither mark the texture for upload nor measure.
    void DrawPoint(int x, int y);
    void DrawPoint(int pixel);  // a byte index of the plain pixel array
    void DrawPatternCircle(int, int) {}

    // --- export (the caller owns what it gets) ---
    // A texture of the canvas buffer's own size, whatever the resolution scaler.
    TexturePtr GetCanvasAsTexture();
    // The screen over the canvas quad, after rendering the frame.
    TexturePtr GetScreenshot();

    // --- state ---
    int texWidth() const { return texWidth_; }
    int texHeight() const { return texHeight_; }
    int gridSize() const { return gridSize_; }
    int brushSizeX1() const { return brushSizeX1_; }
    int brushSizeXbrushSize() const { return brushSizeXbrushSize_; }
    int brushSizeX4() const { return brushSizeX4_; }
    int brushSizeDiv4() const { return brushSizeDiv4_; }
    int checkAlphaValue() const { return measure_.checkAlphaValue(); }
    bool usingClearingImage() const { return usingClearingImage_; }
    bool haveStartedLine() const { return haveStartedLine_; }
    int firstClickX() const { return firstClickX_; }
    int firstClickY() const { return firstClickY_; }
    bool wasTouching() const { return wasTouching_; }
    bool wentOutside() const { return wentOutside_; }
    Vec2 pixelUV() const { return pixelUV_; }
    Vec2 pixelUVOld() const { return pixelUVOld_; }
    const CanvasPixels& pixels() const { return pixels_; }
    // Null without a clearing image.
    const CanvasPixels* clearPixels() const { return clearPixels_.empty() ? nullptr : &clearPixels_; }
    const BrushImage& customBrush() const { return customBrush_; }
    const TexturePtr& drawingTexture() const { return drawingTexture_; }
    GameObject* previewLineCircleStart() const { return previewLineCircleStart_.get(); }
    GameObject* previewLineCircleEnd() const { return previewLineCircleEnd_.get(); }
    // The transparency measure as it stands (what the next measuring stamp would raise).
    float CurrentMeasure() const {
        return TransparencyMeasure(pixels_.zeroAlphaCount(), pixels_.pixelCount());
    }

    void OnCreate() override;
    void Update() override;
    void OnDestroy() override;

private:
    void StartupValidation();
    void MakePreviewMarkers();
    void RefreshPreviewObjects();
    void ParkPreview();
    void FinishMouseLine();
    bool BuildFromPicture(const TexturePtr& picture);
    void BuildBlank();
    bool MakeDrawingTexture();
    bool ReadClearingImageFrom(const TexturePtr& source);
    void UploadChanged();
    void CheckAlphaPrecentage();
    void HandleTouches();
    void HandleMouse();
    bool CastCanvasRay(Vec2 screenPoint, Vec2& point);
    Vec2 MouseAim(Vec2 pointer) const;
    void StampAt(Vec2 point);
    void ConnectStroke(Vec2 from, Vec2 to);
    uint8_t paintAlpha() const;
    const CanvasPixels* restoreSource() const;
    Material* material() const;
    EventSystem* events() const;

    static constexpr const char* targetTexture = "_MainTex";
    static constexpr TextureFilter filterMode = TextureFilter::Nearest;
    static constexpr Rgba8 clearColor{255, 255, 255, 255};
    static constexpr float scaleAdjust = 1.0f;

    int brushSizeX1_ = 0;
    int brushSizeXbrushSize_ = 0;
    int brushSizeX4_ = 0;
    int brushSizeDiv4_ = 6;
    double nextTextureUpdate_ = 0;
    std::vector<uint8_t> lockMaskPixels_;  // one byte a pixel, bottom row first
    BrushImage customBrush_;
    int texWidthMinusCustomBrushWidth_ = 0;
    int texHeightMinusCustomBrushHeight_ = 0;
    ObjectRef previewLineCircleStart_;
    ObjectRef previewLineCircleEnd_;
    bool haveStartedLine_ = false;
    int firstClickX_ = 0, firstClickY_ = 0;
    int gridSize_ = 0;
    int texWidth_ = 0, texHeight_ = 0;
    bool wasTouching_ = false;
    bool wentOutside_ = false;
    bool usingClearingImage_ = false;
    bool sizeAdjustScaled_ = false;
    Vec2 pixelUV_, pixelUVOld_;
    std::array<Vec2, kFingerSlots> pixelUVs_{};
    std::array<Vec2, kFingerSlots> pixelUVOlds_{};
    Ref<Camera> cam_;
    RaycastHit hit_;
    Ref<MeshQuad> myRenderer_;
    Ref<LineRenderer> lineRenderer_;
    TexturePtr drawingTexture_;
    TexturePtr clearingSource_;  // the picture the clearing image was read from
    EventSystem* eventSystem_ = nullptr;
    CanvasPixels pixels_;
    CanvasPixels clearPixels_;
    PointerEvent touch_;
    int i_ = 0;
    MeasureCountdown measure_;
    DiscSpans disc_;
    onAlphaChange onPrecentageAlphaChange_;
    AreaWasPainted areaPaintedEvent_;
};

}  // namespace ws
