// The canvas's set-up, clearing, upload and export. Input handling and stamps are in
// tessor_masking_paint.cpp.

#include "game/paint/tessor_masking.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/input/event_system.h"
#include "platform/engine/world.h"
#include "platform/render/image_library.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_quad.h"
#include "platform/render/raw_texture.h"
#include "platform/render/sprite_renderer.h"

namespace ws {

namespace {

// The preview's line ends and markers are moved here to take them out of sight; they are not
// disabled or destroyed.
constexpr Vec3 kParked{99999, 99999, 99999};
// Bounds the canvas sizes worked out from the screen or the override; a canvas built from a
// picture takes the picture's size without this check.
constexpr int kMaxTextureSide = 4096;
// The start-up check's limit, wider than kMaxTextureSide: an overrideWidth of 6000 passes
// StartupValidation, then InitializeEverything logs an error and builds 4096.
constexpr int kMaxOverrideSide = 8192;

// The start-up messages, word for word as players' logs have always shown them.
constexpr const char* kNoEventSystem =
    "GameObject EventSystem is missing from scene, will have problems with the UI";
constexpr const char* kNoMainCamera =
    "MainCamera not founded, you must have 1 camera active & tagged as MainCamera";
// Ends inside an open quote; StartupValidation appends the property name and the closing quote.
constexpr const char* kNoTextureProperty = "Fatal error: Current shader doesn't have a property: '";
constexpr const char* kAreaSizeAlone =
    "getAreaSize is enabled, but both useThreshold or useMaskLayerOnly are not enabled, getAreaSize might "
    "not work";
constexpr const char* kEmptyLayerMask =
    "paintLayerMask is set to 'nothing', assign same layer where the drawing canvas is";
constexpr const char* kBadOverrideWidth = "Invalid overrideWidth:";
constexpr const char* kBadOverrideHeight = "Invalid overrideHeight:";
constexpr const char* kScalerWithOverride =
    "Cannot use resolutionScaler with OverrideResolution, setting resolutionScaler to default (1)";
constexpr const char* kConnectOnCustomMesh =
    "Custom mesh used, but connectBrushStokes is enabled, it can cause problems on the mesh borders wrapping";
constexpr const char* kNoMeshCollider = "MeshCollider is missing, won't be able to raycast to canvas object";
constexpr const char* kNoMesh = "Mesh or MeshFilter is missing, won't be able to see the canvas object";
constexpr const char* kOverrideClamped = "overrideWidth or overrideWidth is invalid - clamping to 4 or 4096";
constexpr const char* kOverrideUnused =
    "overrideResolution is not used, when canvas texture is assiged to material, we need to use the texture "
    "size";

}  // namespace

// The strings are the keys by which scene data reaches these members, so changing one breaks the
// scenes that use it, odd spellings included.
void TessorMasking::Describe(TypeInfo<TessorMasking>& t) {
    t.Field("enableTouch", &TessorMasking::enableTouch);
    t.Field("stopTouch", &TessorMasking::stopTouch);
    t.Field("isInitialAlphaZero", &TessorMasking::isInitialAlphaZero);
    t.Field("paintLayerMask", &TessorMasking::paintLayerMask);
    t.Field("isFollowObject", &TessorMasking::isFollowObject);
    t.Field("objectToFollow", &TessorMasking::objectToFollow);
    t.Field("connectBrushStokes", &TessorMasking::connectBrushStokes);
    t.Field("paintColor", &TessorMasking::paintColor);
    t.Field("brushSize", &TessorMasking::brushSize);
    t.Field("realTimeTexUpdate", &TessorMasking::realTimeTexUpdate);
    t.Field("textureUpdateSpeed", &TessorMasking::textureUpdateSpeed);
    t.Field("brushAlphaStrength", &TessorMasking::brushAlphaStrength);
    t.Field("drawMode", &TessorMasking::drawMode);
    t.Field("useLockArea", &TessorMasking::useLockArea);
    t.Field("useMaskLayerOnly", &TessorMasking::useMaskLayerOnly);
    t.Field("useThreshold", &TessorMasking::useThreshold);
    t.Field("getAreaSize", &TessorMasking::getAreaSize);
    t.Field("canvasSizeAdjust", &TessorMasking::canvasSizeAdjust);
    t.Field("customBrushes", &TessorMasking::customBrushes);
    t.Field("selectedBrush", &TessorMasking::selectedBrush);
    t.Field("previewLineCircle", &TessorMasking::previewLineCircle);
    t.Field("snapLinesToGrid", &TessorMasking::snapLinesToGrid);
    t.Field("gridResolution", &TessorMasking::gridResolution);
    t.Field("resolutionScaler", &TessorMasking::resolutionScaler);
    t.Field("overrideResolution", &TessorMasking::overrideResolution);
    t.Field("overrideWidth", &TessorMasking::overrideWidth);
    t.Field("overrideHeight", &TessorMasking::overrideHeight);
    t.Field("textureNeedsUpdate", &TessorMasking::textureNeedsUpdate);
    t.Method("InitializeEverything", &TessorMasking::InitializeEverything);
    t.Method("SetBrushSize", &TessorMasking::SetBrushSize);
    t.Method("ReadCurrentCustomBrush", &TessorMasking::ReadCurrentCustomBrush);
    t.Method("ReadClearingImage", &TessorMasking::ReadClearingImage);
    // ClearImage is overloaded; the cast picks the version without arguments.
    t.Method("ClearImage", static_cast<void (TessorMasking::*)()>(&TessorMasking::ClearImage));
    t.Method("ClearImageWithImage", &TessorMasking::ClearImageWithImage);
    t.Method("ClearImageWithAlphaZero", &TessorMasking::ClearImageWithAlphaZero);
    t.Method("UpdateTexture", &TessorMasking::UpdateTexture);
    t.Method("SetDrawModeBrush", &TessorMasking::SetDrawModeBrush);
    t.Method("SetDrawModeShapes", &TessorMasking::SetDrawModeShapes);
    t.Method("SetDrawModeFill", &TessorMasking::SetDrawModeFill);
    t.Method("SetDrawModePattern", &TessorMasking::SetDrawModePattern);
    t.Method("SetDrawModeLine", &TessorMasking::SetDrawModeLine);
    t.Method("SetDrawModeEraser", &TessorMasking::SetDrawModeEraser);
}

// --- start-up ---

void TessorMasking::OnCreate() {
    // The camera and the quad are looked up before anything else, because StartupValidation checks
    // the camera and both it and InitializeEverything reach the material through myRenderer_.
    cam_ = Camera::Main(world());
    myRenderer_ = gameObject().GetComponent<MeshQuad>();
    if (!world().Find("EventSystem")) {
        world().log().Error(kNoEventSystem, &gameObject());
        // Left null, this makes events() look for an event system again on each call.
        eventSystem_ = nullptr;
    } else {
        eventSystem_ = &EventSystem::Of(world());
    }
    StartupValidation();
    InitializeEverything();
}

// Mostly reports, but with overrideResolution on it also corrects the override sizes and the
// scaler, so it has to run before InitializeEverything reads them.
void TessorMasking::StartupValidation() {
    Log& log = world().log();
    if (!cam_) log.Error(kNoMainCamera, &gameObject());
    if (Material* m = material(); !m || !m->HasProperty(targetTexture))
        log.Error(std::string(kNoTextureProperty) + targetTexture + "'", &gameObject());
    if (getAreaSize && (!useThreshold || !useMaskLayerOnly)) log.Warning(kAreaSizeAlone, &gameObject());
    if (paintLayerMask == 0) log.Warning(kEmptyLayerMask, &gameObject());
    // What follows concerns the override sizes only.
    if (!overrideResolution) return;
    // Zero passes here without a warning and becomes 4 in InitializeEverything. A width of -5 is
    // reported, becomes 1 here and then 4 there; 9000 becomes 8192 here and 4096 there.
    if (overrideWidth < 0 || overrideWidth > kMaxOverrideSide) {
        log.Warning(kBadOverrideWidth + std::to_string(overrideWidth), &gameObject());
        overrideWidth = std::clamp(overrideWidth, 1, kMaxOverrideSide);
    }
    if (overrideHeight < 0 || overrideHeight > kMaxOverrideSide) {
        log.Warning(kBadOverrideHeight + std::to_string(overrideHeight), &gameObject());
        overrideHeight = std::clamp(overrideHeight, 1, kMaxOverrideSide);
    }
    if (resolutionScaler != 1) {
        log.Warning(kScalerWithOverride);
        resolutionScaler = 1;
    }
}

// Builds or rebuilds the whole canvas and can be called again at any time after OnCreate; painted
// strokes are lost, since it ends by clearing. The order matters: the size is settled before the
// buffers are allocated, and the lock mask, the grid and the custom brush all use the final
// texWidth_ and texHeight_, which a picture may have changed.
void TessorMasking::InitializeEverything() {
    Log& log = world().log();
    // 1. The line preview.
    lineRenderer_ = gameObject().GetComponent<LineRenderer>();
    if (LineRenderer* line = lineRenderer_.get()) {
        // Positions 0 and 1 are set next, so the line needs at least two points.
        if (line->positionCount() < 2) line->SetPositionCount(2);
        line->SetPosition(0, kParked);
        line->SetPosition(1, kParked);
        if (previewLineCircle) MakePreviewMarkers();
        RefreshPreviewObjects();
    }
    // 2. The disc's scan. A radius out of 1..999 would make the scan meaningless (0) or its
    // counts overflow; it gets SetBrushSize's limits.
    brushSize = std::clamp(brushSize, 1, DiscSpans::kMaxRadius);
    // A radius of 24 gives rows of 48 cells, a squared radius of 576 and a scan of 48 * 48 = 2304
    // cells. The largest radius, 999, gives 3992004, well within an int.
    brushSizeX1_ = 2 * brushSize;
    brushSizeXbrushSize_ = brushSize * brushSize;
    brushSizeX4_ = 4 * brushSize * brushSize;
    // Repeated after the clamp, because the first call may have sized the line and markers from a
    // radius out of range.
    RefreshPreviewObjects();
    // 3. The size adjustment follows the screen's height; scaled on the first initialisation
    // only, so that rebuilding the canvas does not grow it again.
    const ScreenSize screen = Camera::Screen(world());
    // On a screen 960 high the factor is 960 / 480 = 2, so an adjustment of (10, 20) becomes (20,
    // 40). The result overwrites the setting itself, hence the flag.
    if (!sizeAdjustScaled_) {
        canvasSizeAdjust =
            canvasSizeAdjust * (scaleAdjust * static_cast<float>(screen.height) * (1.0f / 480.0f));
        sizeAdjustScaled_ = true;
    }
    // 4. Finger slots.
    pixelUVs_.fill(Vec2{});
    pixelUVOlds_.fill(Vec2{});
    // 5, 6. What the canvas object lacks.
    if (connectBrushStokes) log.Warning(kConnectOnCustomMesh);
    if (!gameObject().GetComponent<MeshCollider>()) log.Error(kNoMeshCollider);
    if (MeshQuad* quad = myRenderer_.get(); !quad || quad->width <= 0 || quad->height <= 0)
        log.Warning(kNoMesh);
    // 7. The size without a picture.
    if (overrideResolution) {
        // Reached with bad values when a side lies between the two limits, or when the settings
        // changed after start-up.
        if (overrideHeight < 0 || overrideHeight > kMaxTextureSide || overrideWidth < 0 ||
            overrideWidth > kMaxTextureSide)
            log.Error(kOverrideClamped);
        texWidth_ = std::clamp(overrideWidth, 4, kMaxTextureSide);
        texHeight_ = std::clamp(overrideHeight, 4, kMaxTextureSide);
    } else {
        // Truncated toward zero, then kept to sizes a texture can have.
        const float w = resolutionScaler * static_cast<float>(screen.width) + canvasSizeAdjust.x;
        // With a scaler of 0.5 and no adjustment, a 1920 by 1080 screen gives 960 by 540. The
        // finite test below is needed because clamp passes NaN through, and converting NaN to int
        // is undefined.
        const float h = resolutionScaler * static_cast<float>(screen.height) + canvasSizeAdjust.y;
        texWidth_ =
            std::isfinite(w) ? static_cast<int>(std::clamp(w, 4.0f, static_cast<float>(kMaxTextureSide))) : 4;
        texHeight_ =
            std::isfinite(h) ? static_cast<int>(std::clamp(h, 4.0f, static_cast<float>(kMaxTextureSide))) : 4;
    }
    // 8, 9. The texture and the buffers: from the picture on the material, or blank.
    TexturePtr picture;
    if (Material* m = material()) picture = m->GetTexture(targetTexture);
    // Rebuilding after the first time finds the canvas's own texture there; it starts again
    // from the picture it was first built from.
    if (picture && picture == drawingTexture_) picture = clearingSource_;
    // Covers a material whose texture was taken away since the last build: the canvas comes back
    // from its remembered picture. After a blank build the flag is false and the canvas stays
    // blank.
    if (!picture && usingClearingImage_) picture = clearingSource_;
    // BuildFromPicture replaces the size worked out above with the picture's; BuildBlank also
    // takes over when the pixel buffer cannot be allocated.
    if (!picture || !BuildFromPicture(picture)) BuildBlank();
    // 10. The lock mask.
    if (useLockArea)
        lockMaskPixels_.assign(static_cast<size_t>(texWidth_) * static_cast<size_t>(texHeight_), 0);
    else
        lockMaskPixels_.clear();
    // 11. The line grid.
    gridSize_ = gridResolution > 0 ? texWidth_ / gridResolution : 0;
    // 12 to 14.
    if (drawMode == DrawMode::CustomBrush) ReadCurrentCustomBrush();
    // Gives the new buffer its first contents and uploads them. Zeroing the alpha has to come
    // second, since clearing would overwrite it.
    ClearImage(false);
    if (isInitialAlphaZero) ClearImageWithAlphaZero();
}

// Returns false only when the pixel buffer cannot be allocated. A picture that cannot be read back
// still counts as success: the clearing image is then empty and ClearImageWithImage fills with the
// clear colour.
bool TessorMasking::BuildFromPicture(const TexturePtr& picture) {
    usingClearingImage_ = true;
    if (overrideResolution) world().log().Warning(kOverrideUnused);
    texWidth_ = picture->width();
    texHeight_ = picture->height();
    if (!pixels_.Allocate(texWidth_, texHeight_)) return false;
    // Dropped first because MakeDrawingTexture leaves the old texture in place when there is no
    // renderer, and that one may have another size.
    drawingTexture_.reset();
    // Comes before ReadClearingImageFrom, which copies the picture into the drawing texture. The
    // material gets the new texture last.
    MakeDrawingTexture();
    clearingSource_ = picture;
    ReadClearingImageFrom(picture);
    if (Material* m = material()) m->SetTexture(targetTexture, drawingTexture_);
    return true;
}

// Forgets the picture and the clearing image along with the flag, so that later clears and
// rebuilds do not bring an earlier picture back.
void TessorMasking::BuildBlank() {
    usingClearingImage_ = false;
    clearingSource_.reset();
    clearPixels_.Release();
    drawingTexture_.reset();
    pixels_.Allocate(texWidth_, texHeight_);
    MakeDrawingTexture();
    if (Material* m = material()) m->SetTexture(targetTexture, drawingTexture_);
}

// Creates the texture without pixels; they arrive with the first upload. Without a renderer it
// returns false, and UploadChanged then does nothing.
bool TessorMasking::MakeDrawingTexture() {
    Renderer* renderer = world().Service<Renderer>();
    if (!renderer) return false;
    TextureOptions options;
    options.filter = filterMode;
    options.streaming = true;  // uploaded as the player paints
    drawingTexture_ = renderer->CreateTexture({texWidth_, texHeight_}, nullptr, options);
    return drawingTexture_ != nullptr;
}

// Once the canvas is built, the material normally holds the canvas's own texture, so this makes
// the uploaded painting the new clearing image. Strokes not uploaded yet are not in it.
void TessorMasking::ReadClearingImage() {
    Material* m = material();
    ReadClearingImageFrom(m ? m->GetTexture(targetTexture) : nullptr);
}

// Needs texWidth_ and texHeight_ to be set already, since the image must have exactly the canvas's
// size: clearing, restoring and erasing pair the two buffers pixel by pixel. On failure an earlier
// clearing image is dropped too.
bool TessorMasking::ReadClearingImageFrom(const TexturePtr& source) {
    Renderer* renderer = world().Service<Renderer>();
    Image image;
    if (!source || !renderer || !renderer->ReadTexture(*source, image) ||
        image.size() != PixelSize{texWidth_, texHeight_}) {
        world().log().Error(
            "the clearing image cannot be read from the canvas texture; the canvas clears to white",
            &gameObject());
        clearPixels_.Release();
        return false;
    }
    // The buffer is kept when its size already fits, as when the clearing image is read again.
    if (clearPixels_.width() != texWidth_ || clearPixels_.height() != texHeight_)
        clearPixels_.Allocate(texWidth_, texHeight_);
    // The image has its top row first and the canvas its bottom row first. The second argument is
    // the length of a row in bytes, 512 * 4 = 2048 for a picture 512 wide.
    clearPixels_.SetTopDown(image.rgba.data(), static_cast<size_t>(image.width) * 4);
    // Shows the picture at once; when the source is the drawing texture itself, its pixels are
    // already there.
    if (drawingTexture_ && drawingTexture_ != source) renderer->UpdateTexture(*drawingTexture_, image);
    return true;
}

// Reads customBrushes[selectedBrush] into customBrush_. Call it after the canvas size is known,
// and again after changing selectedBrush, since nothing here watches that setting.
void TessorMasking::ReadCurrentCustomBrush() {
    // Emptied first, so that each early return below leaves no brush instead of the previous one.
    customBrush_ = BrushImage{};
    ImageLibrary* images = world().Service<ImageLibrary>();
    if (selectedBrush < 0 || selectedBrush >= static_cast<int>(customBrushes.size()) || !images) {
        world().log().Error("no custom brush " + std::to_string(selectedBrush) +
                                " to read; custom-brush stamps paint nothing",
                            &gameObject());
        return;
    }
    const std::string& path = customBrushes[static_cast<size_t>(selectedBrush)];
    const Vec2 natural = images->NaturalSize(path);
    Image image;
    // Rounded up so that a fractional size loses no edge: 63.2 by 40 is loaded as 64 by 40.
    const PixelSize size{static_cast<int>(std::ceil(natural.x)), static_cast<int>(std::ceil(natural.y))};
    if (size.width <= 0 || size.height <= 0 || !images->LoadImage(path, size, image) || image.empty()) {
        world().log().Error("custom brush " + path + " cannot be read; custom-brush stamps paint nothing",
                            &gameObject());
        return;
    }
    // Pictures come top row first; the brush is kept bottom row first, as the canvas is.
    customBrush_.width = image.width;
    customBrush_.height = image.height;
    customBrush_.rgba.resize(image.rgba.size());
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    // With 64 rows, brush row 0 is copied from picture row 63 and brush row 63 from picture row 0.
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&image.rgba[static_cast<size_t>(image.height - 1 - y) * rowBytes], rowBytes,
                    &customBrush_.rgba[static_cast<size_t>(y) * rowBytes]);
    // The furthest origin at which the brush still fits: 512 - 64 = 448 on a canvas 512 wide.
    // Negative when the brush is larger than the canvas.
    texWidthMinusCustomBrushWidth_ = texWidth_ - customBrush_.width;
    texHeightMinusCustomBrushHeight_ = texHeight_ - customBrush_.height;
}

// The way to change the radius while running: writing brushSize alone leaves the derived values
// and the preview at the old radius. Out-of-range sizes are clamped without a message, so 0
// becomes 1. A size of 24 gives 48, 576, 2304 and, for the quarter, 6.
void TessorMasking::SetBrushSize(int newSize) {
    newSize = std::clamp(newSize, 1, DiscSpans::kMaxRadius);
    brushSize = newSize;
    brushSizeX1_ = newSize * 2;
    brushSizeXbrushSize_ = newSize * newSize;
    brushSizeX4_ = brushSizeX1_ * brushSizeX1_;
    brushSizeDiv4_ = newSize >> 2;
    RefreshPreviewObjects();
}

void TessorMasking::SetPaintColor(Rgba8 newColor) {
    // Bytes 0 to 255 become 0 to 1; the stamps' alpha comes from this colour too.
    paintColor = {newColor.r / 255.0f, newColor.g / 255.0f, newColor.b / 255.0f, newColor.a / 255.0f};
    RefreshPreviewObjects();
}

// The texture goes on the material first, because InitializeEverything takes its picture from
// there. Passing null gives a blank canvas, since the remembered picture is dropped as well.
void TessorMasking::SetCanvasImage(TexturePtr newTexture) {
    if (Material* m = material()) m->SetTexture(targetTexture, std::move(newTexture));
    // A new picture replaces the one the canvas was first built from.
    clearingSource_.reset();
    drawingTexture_.reset();
    InitializeEverything();
}

// --- the line preview ---

void TessorMasking::MakePreviewMarkers() {
    // The caller has checked previewLineCircle; the model is used below without another test.
    GameObject* model = previewLineCircle.get();
    const SpriteRenderer* sprite = model ? model->GetComponent<SpriteRenderer>() : nullptr;
    for (ObjectRef* marker : {&previewLineCircleStart_, &previewLineCircleEnd_}) {
        // A marker that still exists is kept, so rebuilding the canvas does not add a second pair.
        if (*marker) continue;
        // The markers ride on the canvas: preview points are offsets from its centre.
        GameObject& copy = world().CreateObject(model->name(), &transform());
        // Holds only until RefreshPreviewObjects, which sets a scale from the brush size.
        copy.transform().SetLocalScale(model->transform().localScale());
        if (sprite) {
            auto& s = copy.AddComponent<SpriteRenderer>();
            s.image = sprite->image;
            s.width = sprite->width;
            s.height = sprite->height;
            s.pivot = sprite->pivot;
            s.color = sprite->color;
            s.layer = sprite->layer;
            s.order = sprite->order;
        }
        *marker = &copy;
    }
    ParkPreview();
}

void TessorMasking::ParkPreview() {
    // Works before the line or the markers exist: each missing piece is skipped.
    if (LineRenderer* line = lineRenderer_.get(); line && line->positionCount() >= 2) {
        line->SetPosition(0, kParked);
        line->SetPosition(1, kParked);
    }
    for (const ObjectRef& marker : {previewLineCircleStart_, previewLineCircleEnd_})
        if (GameObject* m = marker.get()) m->transform().SetLocalPosition(kParked);
}

// Call after a change of paintColor, brushSize or resolutionScaler; the preview does not follow
// these settings by itself.
void TessorMasking::RefreshPreviewObjects() {
    if (LineRenderer* line = lineRenderer_.get()) {
        line->SetColors(paintColor, paintColor);
        // The disc's diameter turned from texture pixels into screen pixels: radius 24 gives 48 at
        // a scaler of 1 and 24 at a scaler of 2.
        const float width = 2.0f * static_cast<float>(brushSize) / resolutionScaler;
        line->SetWidths(width, width);
    }
    // Radius 24 at a scaler of 1 gives a marker scale of 19.2, applied on all three axes.
    const float scale = static_cast<float>(brushSize) * 0.8f / resolutionScaler;
    for (const ObjectRef& marker : {previewLineCircleEnd_, previewLineCircleStart_}) {
        GameObject* m = marker.get();
        if (!m) continue;
        if (auto* s = m->GetComponent<SpriteRenderer>()) s->SetColor(paintColor);
        m->transform().SetLocalScale(Vec3::One() * scale);
    }
}

// --- clearing and uploading ---

void TessorMasking::ClearImage() { ClearImage(false); }

// Both branches end in an upload, so a clear shows without waiting for the next throttled update.
// Only the branch without a picture goes through UpdateTexture, which also resets
// textureNeedsUpdate.
void TessorMasking::ClearImage(bool) {
    if (usingClearingImage_) {
        ClearImageWithImage();
        return;
    }
    pixels_.Fill(CanvasPixels::Pack(clearColor));
    UpdateTexture();
}

void TessorMasking::ClearImageWithImage() {
    // Without a picture the clearing image is the clear colour.
    if (clearPixels_.empty())
        pixels_.Fill(CanvasPixels::Pack(clearColor));
    else
        pixels_.CopyFrom(clearPixels_);
    UploadChanged();
}

// Used after a clear for the reveal setting: the picture stays in the clearing image, from which
// strokes restore the alpha.
void TessorMasking::ClearImageWithAlphaZero() {
    pixels_.ClearAlpha();
    UploadChanged();
}

void TessorMasking::UpdateTexture() {
    textureNeedsUpdate = false;
    UploadChanged();
}

// The one way from the pixel buffer to the drawing texture for clears and updates. It sends just
// the changed rectangle and does nothing when there is none.
void TessorMasking::UploadChanged() {
    Renderer* renderer = world().Service<Renderer>();
    PixelRect changed;
    // TakeChanged stands last, so the changed rectangle is not taken while there is no texture or
    // renderer to receive it.
    if (!drawingTexture_ || !renderer || pixels_.empty() || !pixels_.TakeChanged(changed)) return;
    // The buffer counts rows from the bottom and the texture from the top, so the target rectangle
    // is converted, while UploadSource gets the buffer's own coordinates.
    const PixelRect top = CanvasPixels::FromTop(changed, pixels_.height());
    renderer->UpdateTexture(*drawingTexture_, &top, pixels_.UploadSource(changed), pixels_.pitchBytes());
}

// --- export ---

TexturePtr TessorMasking::GetCanvasAsTexture() {
    // The copy has the buffer's size: scaling it by the resolution scaler would load the
    // buffer into a texture of another size.
    Renderer* renderer = world().Service<Renderer>();
    if (!renderer || pixels_.empty()) return nullptr;
    TexturePtr copy =
        renderer->CreateTexture({pixels_.width(), pixels_.height()}, nullptr, {filterMode, false});
    if (!copy) return nullptr;
    // Sends the whole buffer and leaves the changed rectangle untaken, so the canvas's own next
    // upload still has it. Strokes not uploaded yet are in the copy.
    const PixelRect all{0, 0, pixels_.width(), pixels_.height()};
    renderer->UpdateTexture(*copy, nullptr, pixels_.UploadSource(all), pixels_.pitchBytes());
    return copy;
}

TexturePtr TessorMasking::GetScreenshot() {
    MeshQuad* quad = myRenderer_.get();
    if (!quad) return nullptr;
    // Falls back to the main view when the camera found at start-up is gone.
    const CameraView view = cam_ ? cam_->View() : Camera::MainView(world());
    Vec3 v[4];
    quad->WorldVertices(v);  // bottom-left, top-left, top-right, bottom-right
    const Vec3 s0 = view.WorldToScreen(v[0]), s3 = view.WorldToScreen(v[3]), s2 = view.WorldToScreen(v[2]);
    // Width runs from the bottom-left to the top-right corner, height up the right edge. Corners
    // at (100.7, 50.2) and (612.9, 434.8) give origin (100, 50) and size 512 by 384, with
    // fractions cut off.
    const int w = static_cast<int>(s2.x - s0.x), h = static_cast<int>(s2.y - s3.y);
    return CaptureScreen(world(), {static_cast<int>(s0.x), static_cast<int>(s0.y), w, h});
}

void TessorMasking::OnDestroy() {
    // Taken off the material only while it is still the canvas's own; a texture that other code
    // put there stays.
    if (Material* m = material(); m && drawingTexture_ && m->GetTexture(targetTexture) == drawingTexture_)
        m->SetTexture(targetTexture, nullptr);
    drawingTexture_.reset();
    clearingSource_.reset();
    lockMaskPixels_ = {};
    clearPixels_.Release();
    pixels_.Release();
}

// Points into the quad, so fetch it anew for each use and do not store it; null once the quad is
// gone.
Material* TessorMasking::material() const {
    MeshQuad* quad = myRenderer_.get();
    return quad ? &quad->material() : nullptr;
}

// An event system found this way is not remembered, so one created after start-up is picked up as
// well.
EventSystem* TessorMasking::events() const {
    return eventSystem_ ? eventSystem_ : EventSystem::Find(world());
}

}  // namespace ws
