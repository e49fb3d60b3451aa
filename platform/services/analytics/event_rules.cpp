/*
 * Tests an event's name and parameters against fixed limits and gathers every broken rule into one
 * verdict instead of stopping at the first. JudgeEvent applies one name check to the event name
 * and to each parameter name, then counts code points in text values and looks for infinities and
 * NaN in real ones; whole numbers pass as they are. No state is kept between calls and the event
 * itself is not altered, so acting on the verdict is up to the caller.
 */
#include "platform/services/analytics/event_rules.h"

#include <cmath>
#include <set>

namespace ws {

namespace {

// Names are measured in bytes, text values in code points: "é" in UTF-8 counts 2 towards the 40
// but 1 towards the 100.
constexpr size_t kMaxNameLength = 40;
constexpr size_t kMaxParams = 25;
constexpr size_t kMaxTextLength = 100;

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameChar(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

// What is wrong with a name, or empty.
std::string NameProblem(std::string_view name) {
    // Returns early because front() below needs at least one character.
    if (name.empty()) return "is empty";
    std::string problem;
    // Joins problems with commas: "1 a" yields both the first-letter problem and the bad-character
    // problem.
    auto add = [&](const std::string& p) { problem += (problem.empty() ? "" : ", ") + p; };
    if (name.size() > kMaxNameLength)
        add("is longer than " + std::to_string(kMaxNameLength) + " characters (" + std::to_string(name.size()) +
            ")");
    if (!IsAsciiLetter(name.front())) add("does not start with a letter");
    for (char c : name) {
        if (!IsNameChar(c)) {
            add("holds characters other than letters, digits and underscores");
            break;
        }
    }
    return problem;
}

// The number of code points, or -1 for text that is not valid UTF-8.
long Utf8Length(std::string_view text) {
    long count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t extra;
        char32_t cp;
        if (lead < 0x80) {
            extra = 0, cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07;
        } else {
            return -1;
        }
        // Keeps text[i + k] below inside the text: a three-byte lead at i = 0 with only 2 bytes
        // present gives 0 + 2 >= 2 and stops here.
        if (i + extra >= text.size()) return -1;  // cut short
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return -1;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not UTF-8.
        static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        // The bytes C0 80 decode to 0, below the minimum of 0x80 for one extra byte, so they are
        // refused.
        if (cp < kMinimum[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return -1;
        i += extra + 1;
    }
    return count;
}

}  // namespace

EventVerdict JudgeEvent(std::string_view name, const AnalyticsParams& params) {
    EventVerdict verdict;
    auto reject = [&](const std::string& reason) {
        verdict.accepted = false;
        verdict.reason += (verdict.reason.empty() ? "" : "; ") + reason;
    };
    if (std::string problem = NameProblem(name); !problem.empty()) reject("name " + problem);
    if (params.size() > kMaxParams)
        reject("more than " + std::to_string(kMaxParams) + " parameters (" + std::to_string(params.size()) + ")");

    // Holds views into params, which outlives this call. A name used three times is reported
    // twice.
    std::set<std::string_view> seen;
    for (const AnalyticsParam& p : params) {
        const std::string quoted = "'" + p.name + "'";
        if (std::string problem = NameProblem(p.name); !problem.empty())
            reject("parameter name " + quoted + " " + problem);
        if (!seen.insert(p.name).second) reject("parameter name " + quoted + " appears more than once");
        if (const auto* text = std::get_if<std::string>(&p.value)) {
            const long length = Utf8Length(*text);
            // The negative result must be tested before the cast, which would turn -1 into a huge
            // length.
            if (length < 0)
                reject("parameter " + quoted + " is not valid UTF-8");
            else if (static_cast<size_t>(length) > kMaxTextLength)
                reject("parameter " + quoted + " is longer than " + std::to_string(kMaxTextLength) +
                       " characters (" + std::to_string(length) + ")");
        } else if (const auto* real = std::get_if<double>(&p.value); real && !std::isfinite(*real)) {
            reject("parameter " + quoted + " is not a finite number");
        }
    }
    return verdict;
}

}  // namespace ws
