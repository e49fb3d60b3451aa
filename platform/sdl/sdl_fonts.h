#pragma once
// Font faces from SDL2_ttf, for the render layer's glyph atlases. The library is opened and
// started with the first face, so a run that shows no text never loads it.

#include <mutex>
#include <string>

#include "platform/render/fonts.h"

namespace ws {

class SdlFontLoader : public FontLoader {
public:
    SdlFontLoader() = default;
    ~SdlFontLoader() override;
    SdlFontLoader(const SdlFontLoader&) = delete;
    SdlFontLoader& operator=(const SdlFontLoader&) = delete;
    std::unique_ptr<FontFace> Open(const std::string& path, int pixelSize, std::string* error) override;

private:
    std::once_flag start_;
    bool started_ = false;
    std::string whyNot_;  // why the font library did not start
};

}  // namespace ws
