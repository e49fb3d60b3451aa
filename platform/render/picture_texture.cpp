#include "platform/render/picture_texture.h"

#include "platform/render/drawable.h"
#include "platform/render/image_library.h"

namespace ws {

void PictureTexture::Reset() {
    texture_.reset();
    path_.clear();
    bucket_ = {};
    failed_ = false;
}

const Texture* PictureTexture::Get(DrawContext& ctx, const std::string& path, PixelSize wanted) {
    if (path != path_) {
        Reset();
        path_ = path;
        vector_ = path.size() > 4 && path.compare(path.size() - 4, 4, ".svg") == 0;
    }
    if (failed_ || path.empty()) return nullptr;
    if (texture_ && !vector_) return texture_.get();
    if (wanted.width < 1) wanted.width = 1;
    if (wanted.height < 1) wanted.height = 1;
    if (texture_) {
        const PixelSize bucket = ImageLibrary::Bucket(ctx.images.NaturalSize(path), wanted);
        // Keep the raster until the drawn size leaves it by a whole bucket either way.
        if (bucket.width <= bucket_.width && bucket.width * 2 > bucket_.width) return texture_.get();
    }
    // Urgent when there is nothing to show meanwhile; otherwise the old raster is drawn until the
    // new one is made.
    TexturePtr t = ctx.images.Texture(ctx.renderer, path, wanted, !texture_);
    if (!t) {
        if (ctx.images.Unavailable(path)) {
            failed_ = true;
            texture_.reset();
        }
        return texture_.get();
    }
    texture_ = std::move(t);
    bucket_ = vector_ ? ImageLibrary::Bucket(ctx.images.NaturalSize(path), wanted) : PixelSize{};
    return texture_.get();
}

}  // namespace ws
