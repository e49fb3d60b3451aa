/*
 * Scans SVG text tag by tag, without building a document tree, and lists what the rasteriser would
 * not draw well. The folder check reads each file and hands its text to the single-picture check,
 * which cuts out a start tag, compares its name with one table and its attributes and style
 * properties with another, then tests gradients separately. Problems are collected rather than
 * stopping the scan, so one run shows them together.
 */
#include "platform/render/svg_check.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace ws {

namespace {

struct Unsupported {
    std::string_view what;
    std::string_view why;
};

constexpr Unsupported kElements[] = {
    {"clipPath", "clip paths are not drawn"},
    {"mask", "masks are not drawn"},
    {"filter", "filters are not drawn"},
    {"use", "<use> copies are not drawn"},
    {"symbol", "symbols are not drawn"},
    {"text", "text is not drawn; draw it as paths"},
    {"tspan", "text is not drawn; draw it as paths"},
    {"textPath", "text is not drawn; draw it as paths"},
    {"pattern", "patterns are not drawn"},
    {"image", "embedded images are not drawn"},
    {"marker", "markers are not drawn"},
    {"style", "style sheets are not read; put the styles on the elements"},
    {"foreignObject", "foreign content is not drawn"},
    {"switch", "<switch> is not drawn"},
};

// Attributes (or style properties) that ask for what is not drawn.
constexpr Unsupported kAttributes[] = {
    {"clip-path", "clip paths are not drawn"},
    {"mask", "masks are not drawn"},
    {"filter", "filters are not drawn"},
    {"stroke-dasharray",
     "dashed strokes come out at random as a solid block; draw each dash as a short stroke of its own"},
};

constexpr std::string_view kBoundingBoxGradient =
    "gradient in objectBoundingBox units: drawn as its last colour; give gradientUnits=\"userSpaceOnUse\" "
    "and coordinates in the picture's units";

// The hyphen and colon count as name characters, so a search for "id" does not match the end of
// "data-id" or "xml:id".
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':' ||
           c == '_';
}

// The value of an attribute of a start tag, or nothing.
bool Attribute(std::string_view tag, std::string_view name, std::string* value) {
    // A hit counts only when a whole name is followed by an equals sign and a quoted value. In
    // data-mask="a" mask="b" the first "mask" follows a hyphen and is passed over, and the second
    // gives "b". In mask-type="alpha" the hyphen after the name rules it out.
    size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        const bool startsName = at > 0 && !IsNameChar(tag[at - 1]);
        size_t i = at + name.size();
        while (i < tag.size() && tag[i] == ' ') ++i;
        if (startsName && i < tag.size() && tag[i] == '=') {
            ++i;
            while (i < tag.size() && tag[i] == ' ') ++i;
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
                const size_t end = tag.find(tag[i], i + 1);
                // The value ends at the same kind of quote that opened it, so the other kind may
                // appear inside. Callers that need only presence pass null.
                if (value) *value = std::string(tag.substr(i + 1, end == std::string_view::npos ? 0 : end - i - 1));
                return true;
            }
        }
        at += name.size();
    }
    return false;
}

// The start tag as a short label: its name and its id, if any.
std::string Label(std::string_view element, std::string_view tag) {
    std::string id;
    return "<" + std::string(element) + (Attribute(tag, "id", &id) ? " id=\"" + id + "\"" : "") + ">";
}

}  // namespace

std::vector<std::string> CheckSvgFeatures(std::string_view name, std::string_view text) {
    std::vector<std::string> problems;
    auto report = [&](size_t offset, const std::string& label, std::string_view why) {
        const size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
        problems.push_back(std::string(name) + ":" + std::to_string(line) + ": " + label + ": " + std::string(why));
    };
    size_t i = 0;
    while ((i = text.find('<', i)) != std::string_view::npos) {
        // Comments are skipped whole, so tags inside them raise no problem; one that is never
        // closed runs to the end of the text.
        if (text.substr(i, 4) == "<!--") {
            const size_t end = text.find("-->", i);
            i = end == std::string_view::npos ? text.size() : end + 3;
            continue;
        }
        const size_t close = text.find('>', i);
        if (close == std::string_view::npos) break;
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        // The tag's start is kept for the line number, because i moves past the tag before the
        // checks that may skip it.
        const size_t at = i;
        i = close + 1;
        if (tag.empty() || tag[0] == '/' || tag[0] == '?' || tag[0] == '!') continue;
        size_t n = 0;
        while (n < tag.size() && IsNameChar(tag[n])) ++n;
        const std::string_view element = tag.substr(0, n);
        const std::string label = Label(element, tag);
        for (const Unsupported& u : kElements)
            if (element == u.what) report(at, label, u.why);
        const std::string_view attributes = tag.substr(n);
        std::string style;
        Attribute(attributes, "style", &style);
        for (const Unsupported& u : kAttributes) {
            const bool asAttribute = Attribute(attributes, u.what, nullptr);
            const bool inStyle = style.find(std::string(u.what) + ":") != std::string::npos;
            // One report covers both forms, so a feature given as an attribute and in the style is
            // listed once for the element.
            if (asAttribute || inStyle) report(at, label, u.why);
        }
        if (element == "linearGradient" || element == "radialGradient") {
            std::string units;
            // A missing gradientUnits is reported too, since SVG takes objectBoundingBox as the
            // default.
            if (!Attribute(attributes, "gradientUnits", &units) || units != "userSpaceOnUse")
                report(at, label, kBoundingBoxGradient);
        }
    }
    return problems;
}

std::vector<std::string> CheckSvgFolder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With an error code passed, a folder that cannot be opened gives an empty range instead of an
    // exception, and so no problems.
    for (auto& e : std::filesystem::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().extension() == ".svg") files.push_back(e.path());
    // Directory order is unspecified; sorting keeps the report in the same order from run to run.
    std::sort(files.begin(), files.end());
    std::vector<std::string> problems;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string name = file.lexically_relative(folder.parent_path()).generic_string();
        for (std::string& p : CheckSvgFeatures(name, text.str())) problems.push_back(std::move(p));
    }
    return problems;
}

}  // namespace ws
