/*
 * Checks sprite images and animation clips and describes what is wrong in text, where an empty
 * string or list means no problem was found. ValidateClipsAndSprites walks an assets folder, loads
 * each clip it finds through an AnimationLibrary, checks the clip's frames, and passes the bytes
 * of each sprite file to SpriteProblem. That function goes from cheap tests to costly ones:
 * header, size, SVG markup, then a trial decode if there is a codec. CheckSpriteField does the
 * check for a single field of a loaded object, using the image library its world provides.
 */
#include "platform/render/asset_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <system_error>

#include "platform/engine/world.h"
#include "platform/render/animation_library.h"
#include "platform/render/image_library.h"

namespace ws {

namespace fs = std::filesystem;

namespace {

constexpr float kMaxPngSide = 4096;  // the largest raster the image library makes
// Given to ImageLibrary::Bucket to choose the raster for the trial decode of an SVG.
constexpr PixelSize kCheckRaster{64, 64};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A name from the file, short and printable, for a message.
std::string Quoted(std::string_view name) {
    std::string out;
    for (char c : name.substr(0, 40)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    return out;
}

// Whether an SVG's markup is well formed: one root <svg> element, every tag closed and closed in
// order, attribute values quoted, comments and other sections ended. The rasteriser draws
// whatever it understands of broken markup and says nothing, so a cut-off file would show as
// half a picture.
std::string MarkupProblem(std::string_view text) {
    auto fail = [&](size_t pos, const std::string& what) {
        const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n');
        return "malformed SVG at line " + std::to_string(line) + ": " + what;
    };
    // The elements not yet closed, innermost last. The names are views into `text`, not copies.
    std::vector<std::string_view> open;
    bool sawRoot = false;
    size_t at = 0;
    // Jumps from one '<' to the next, so the text between tags is not examined.
    while ((at = text.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = text.substr(at);
        // Sections that end with a marker of their own.
        static constexpr std::pair<std::string_view, std::string_view> kSections[] = {
            {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
        bool skipped = false;
        for (auto [start, end] : kSections) {
            if (!rest.starts_with(start)) continue;
            // The search starts behind the opening marker so that the two cannot share characters:
            // in "<!-->" the dashes belong to the opening and do not end the comment.
            const size_t close = text.find(end, at + start.size());
            if (close == std::string_view::npos) return fail(at, std::string(start) + " is not closed");
            at = close + end.size();
            skipped = true;
            break;
        }
        if (skipped) continue;
        // Has to come after the sections above, since comments and CDATA also begin with "<!". A
        // '>' inside brackets does not end the declaration: in <!DOCTYPE svg [<!ENTITY a "b">]>
        // the first one is passed at depth 1 and the last one ends it at depth 0.
        if (rest.starts_with("<!")) {  // a declaration, with an internal subset in [ ] perhaps
            size_t p = at + 2;
            int brackets = 0;
            for (; p < text.size() && !(text[p] == '>' && brackets <= 0); ++p)
                brackets += (text[p] == '[') - (text[p] == ']');
            if (p >= text.size()) return fail(at, "<! is not closed");
            at = p + 1;
            continue;
        }

        const bool closing = rest.starts_with("</");
        size_t p = at + (closing ? 2 : 1);
        const size_t nameStart = p;
        while (p < text.size() && !IsSpace(text[p]) && text[p] != '>' && text[p] != '/') ++p;
        const std::string_view name = text.substr(nameStart, p - nameStart);
        if (name.empty()) return fail(at, "a '<' that starts no tag");
        if (closing) {
            while (p < text.size() && IsSpace(text[p])) ++p;
            if (p >= text.size() || text[p] != '>')
                return fail(at, "</" + Quoted(name) + " is not closed with '>'");
            if (open.empty()) return fail(at, "</" + Quoted(name) + "> closes nothing");
            // Elements must close in reverse order of opening, so </g> is an error while a <path>
            // inside that <g> is still open.
            if (open.back() != name)
                return fail(at, "</" + Quoted(name) + "> where </" + Quoted(open.back()) + "> was expected");
            open.pop_back();
            at = p + 1;
            continue;
        }
        if (!sawRoot && name != "svg")
            return fail(at, "the first element is <" + Quoted(name) + ">, not <svg>");
        // An empty stack after the root was seen means the root has closed, so this would be a
        // second root.
        if (sawRoot && open.empty())
            return fail(at, "<" + Quoted(name) + "> after the <svg> element has ended");
        sawRoot = true;

        bool selfClosing = false;
        while (true) {
            while (p < text.size() && IsSpace(text[p])) ++p;
            if (p >= text.size()) return fail(at, "<" + Quoted(name) + " is not closed with '>'");
            if (text[p] == '>') {
                ++p;
                break;
            }
            // Only '/' directly followed by '>' closes the element here. Any other '/' falls
            // through and is reported as a stray character below.
            if (text.substr(p).starts_with("/>")) {
                selfClosing = true;
                p += 2;
                break;
            }
            const size_t attribute = p;
            while (p < text.size() && !IsSpace(text[p]) && text[p] != '=' && text[p] != '>' && text[p] != '/')
                ++p;
            const std::string what = "attribute \"" + Quoted(text.substr(attribute, p - attribute)) +
                                     "\" of <" + Quoted(name) + ">";
            // No name was read, so the character here is '=' or a '/' without its '>'.
            if (p == attribute)
                return fail(p, "a stray '" + Quoted(text.substr(p, 1)) + "' in <" + Quoted(name) + ">");
            while (p < text.size() && IsSpace(text[p])) ++p;
            if (p >= text.size() || text[p] != '=') return fail(attribute, what + " has no value");
            ++p;
            while (p < text.size() && IsSpace(text[p])) ++p;
            if (p >= text.size() || (text[p] != '"' && text[p] != '\''))
                return fail(attribute, what + " is not quoted");
            // The value runs to the next quote of the same kind, so it may hold '>', '/' or the
            // other quote, as in a="x>y".
            const size_t end = text.find(text[p], p + 1);
            if (end == std::string_view::npos) return fail(attribute, what + " is not closed");
            p = end + 1;
        }
        // A self-closing element has no end tag to wait for. A file of just <svg/> passes: the
        // root was seen and the stack is empty.
        if (!selfClosing) open.push_back(name);
        at = p;
    }
    if (!sawRoot) return "malformed SVG: no <svg> element";
    // Names the innermost open element, with the line where the text ends, which is where a
    // cut-off file stops.
    if (!open.empty()) return fail(text.size(), "<" + Quoted(open.back()) + "> is not closed");
    return {};
}

bool ReadBytes(const fs::path& file, std::vector<uint8_t>& out) {
    std::ifstream in(file, std::ios::binary);
    char chunk[1 << 16];
    while (in) {
        in.read(chunk, sizeof chunk);  // a read error sets badbit; it does not throw
        // The last read usually falls short and sets the fail bit, but gcount still tells how many
        // bytes arrived, and those must be kept.
        out.insert(out.end(), chunk, chunk + in.gcount());
    }
    // True only when the end was reached. A file that did not open fails without the end-of-file
    // bit and gives false; an empty file gives true and no bytes.
    return in.eof() && !in.bad();
}

// The files under `dir` whose names end in one of `extensions`, in a stable order.
std::vector<fs::path> FilesUnder(const fs::path& dir, std::initializer_list<const char*> extensions) {
    std::vector<fs::path> files;
    std::error_code ec;
    // Uses the error code forms, so a missing folder gives an empty list instead of an exception.
    // Extensions are compared exactly, including case.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string ext = it->path().extension().string();
        if (it->is_regular_file(ec) &&
            std::find(extensions.begin(), extensions.end(), ext) != extensions.end())
            files.push_back(it->path());
    }
    // Directory order is unspecified; sorting keeps the error list the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

bool CheckSpriteField(World& world, const std::string& spritePath, const char* field, LoadProblem& problem) {
    ImageLibrary* images = world.Service<ImageLibrary>();
    // An empty path means no sprite, and without an image library there is nothing to check
    // against; both pass. `problem` is written only on failure.
    if (spritePath.empty() || !images) return true;
    std::string why;
    if (images->Check(spritePath, &why)) return true;
    problem.path = field;
    problem.message = why;
    return false;
}

std::string SpriteProblem(std::span<const uint8_t> bytes, ImageCodec* codec) {
    if (bytes.empty()) return "empty file";
    const ImageHeader h = ProbeImage(bytes);
    if (h.format == ImageFormat::Unknown) return "not a PNG or SVG image";
    char size[64];
    std::snprintf(size, sizeof size, "%g x %g", h.width, h.height);
    if (!(std::isfinite(h.width) && std::isfinite(h.height) && h.width > 0 && h.height > 0))
        return std::string("its size is not finite and above 0 (") + size + ")";
    // A side of exactly 4096 passes. The limit is for PNG alone, as an SVG is rasterised at a size
    // chosen below.
    if (h.format == ImageFormat::Png && (h.width > kMaxPngSide || h.height > kMaxPngSide))
        return std::string(size) + " pixels; a sprite is at most 4096 a side";
    if (h.format == ImageFormat::Svg) {
        std::string problem = MarkupProblem({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        if (!problem.empty()) return problem;
    }
    // Without a codec the check ends here, so success then says nothing about whether the image
    // decodes.
    if (!codec) return {};
    const PixelSize raster = h.format == ImageFormat::Svg
                                 ? ImageLibrary::Bucket({h.width, h.height}, kCheckRaster)
                                 : PixelSize{0, 0};
    Image image;
    std::string error;
    // The decoded image is thrown away; only success or the error text matters.
    if (!codec->Decode(bytes, h.format, raster, image, &error)) return "does not decode (" + error + ")";
    return {};
}

// Gives a scratch world the services that field checks look up. With the image library in place,
// CheckSpriteField has something to ask, and AnimationLibrary::Of takes its root from that
// library, so clip names resolve under the same assets folder.
void PrepareValidationWorld(World& scratch, const fs::path& assetsDir, std::shared_ptr<ImageCodec> codec) {
    ImageLibraryOptions options;
    options.assetsRoot = assetsDir;
    // Must come before the next line, which moves `codec` away and would leave a null pointer to
    // provide here.
    scratch.Provide<ImageCodec>(codec);
    scratch.Provide<ImageLibrary>(std::make_shared<ImageLibrary>(options, std::move(codec), nullptr));
}

std::vector<std::string> ValidateClipsAndSprites(const fs::path& assetsDir, ImageCodec* codec) {
    std::vector<std::string> errors;
    ImageLibraryOptions options;
    options.assetsRoot = assetsDir;
    ImageLibrary images(options, nullptr, nullptr);

    const fs::path clipDir = assetsDir / "animations";
    // Takes the assets folder, not clipDir, because Get adds "animations" itself.
    AnimationLibrary clips(assetsDir);
    for (const fs::path& file : FilesUnder(clipDir, {".json"})) {
        std::string name = file.lexically_relative(clipDir).generic_string();
        // Cuts the five characters of ".json", which FilesUnder guarantees are there:
        // "menu/pulse.json" becomes "menu/pulse", the name an animator would use.
        name.resize(name.size() - 5);
        std::string error;
        const auto clip = clips.Get(name, &error);
        if (!clip) {
            // Added as it is, since the library's message already names the file.
            errors.push_back(error);
            continue;
        }
        for (size_t i = 0; i < clip->frames.size(); ++i) {
            std::string why;
            // Goes on after a bad frame, so one run lists them all, each with its index in the
            // clip's "frames".
            if (!images.Check(clip->frames[i], &why))
                errors.push_back(file.generic_string() + " at /frames/" + std::to_string(i) + ": " + why);
        }
    }

    // Covers every PNG and SVG found under the folder, whether or not a clip uses it.
    for (const fs::path& file : FilesUnder(assetsDir / "sprites", {".png", ".svg"})) {
        std::vector<uint8_t> bytes;
        std::string problem = ReadBytes(file, bytes) ? SpriteProblem(bytes, codec) : "cannot be read";
        if (!problem.empty()) errors.push_back(file.generic_string() + ": " + problem);
    }
    return errors;
}

}  // namespace ws
