#pragma once
// Font faces from SDL2_ttf, for the render layer's glyph atlases.

#include "platform/render/fonts.h"

namespace ws {

class SdlFontLoader : public FontLoader {
public:
    SdlFontLoader();
    ~SdlFontLoader() override;
    SdlFontLoader(const SdlFontLoader&) = delete;
    SdlFontLoader& operator=(const SdlFontLoader&) = delete;
    bool ok() const { return ok_; }
    std::unique_ptr<FontFace> Open(const std::string& path, int pixelSize, std::string* error) override;

private:
    bool ok_ = false;
};

}  // namespace ws
