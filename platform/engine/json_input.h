#pragma once
// JSON that comes from outside the program (asset files, recordings, lists the player points the
// game at), read without surprises: malformed text, a number beyond a double and nesting deeper
// than any file the game ships are errors that name the place, never exceptions; numbers go into
// fields only where they fit.

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

namespace ws::json_input {

// Far deeper than any authored file, and shallow enough that code which walks a value by
// recursion (copies, dumps, the scene builder) cannot run out of stack.
inline constexpr size_t kMaxDepth = 64;

// Parses `text` into `out` (nlohmann::json or ordered_json). On failure `error` is one line:
// "<label> at line L, column C: malformed JSON: ...", or "<label> at <JSON pointer>: ..." for a
// number out of range or nesting too deep.
template <class Json>
bool Parse(std::string_view text, const std::string& label, Json& out, std::string& error);

// Reads and parses a file. Besides Parse's errors: "<label>: no such file", "<label>: is a folder,
// not a file", "<label>: cannot be read (...)".
template <class Json>
bool ReadFile(const std::filesystem::path& path, const std::string& label, Json& out, std::string& error);

// A key as one step of a JSON pointer: "~" as "~0", "/" as "~1".
std::string PointerStep(std::string_view key);

// A short, one-line rendering of a value for "got ..." in messages; never throws, not even for
// text that is not UTF-8.
template <class Json>
std::string Shown(const Json& value) {
    if (value.is_object()) return "an object";
    if (value.is_array()) return "a list of " + std::to_string(value.size());
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// An integral number (3 or 3.0; not 3.5) that fits a long long.
template <class Json>
bool ToInteger(const Json& value, long long& out) {
    if (value.is_number_unsigned()) {
        const auto u = value.template get<unsigned long long>();
        if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return false;
        out = static_cast<long long>(u);
        return true;
    }
    if (value.is_number_integer()) {
        out = value.template get<long long>();
        return true;
    }
    if (value.is_number_float()) {
        const double d = value.template get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 9.0e18) return false;
        out = static_cast<long long>(d);
        return true;
    }
    return false;
}

// A number that fits a float (converting one that does not would be undefined).
template <class Json>
bool ToFloat(const Json& value, float& out) {
    if (!value.is_number()) return false;
    const double d = value.template get<double>();
    if (!(std::fabs(d) <= static_cast<double>(FLT_MAX))) return false;
    out = static_cast<float>(d);
    return true;
}

}  // namespace ws::json_input
