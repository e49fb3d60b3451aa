/*
 * Writes a run's raw input to a file of JSON lines and feeds such a file back into a later run.
 * While recording, an observer writes each event as a frame takes it, and BeginFrame adds a line
 * only where a step differs from the header's. Load reads the lines through LineReader, which
 * keeps the first error, and files the values by frame number. Replay looks up the coming frame
 * and pushes its events into the input source's queue. Both BeginFrame methods number that frame
 * as the current count plus one, so they must run before the world raises its count.
 */
#include "platform/engine/input/input_recording.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>

#include "platform/engine/input/input_state.h"
#include "platform/engine/json_input.h"
#include "platform/engine/world.h"

namespace ws {

namespace {

using Json = nlohmann::json;
using Kind = RawInput::Kind;

// One table serves writing and reading, so a name the recorder writes is one Load accepts. A new
// Kind needs an entry here, since NameOf writes a kind it does not find as "move".
constexpr std::pair<Kind, const char*> kKinds[] = {
    {Kind::Down, "down"},         {Kind::Move, "move"},         {Kind::Up, "up"},
    {Kind::Cancel, "cancel"},     {Kind::CancelAll, "cancelAll"}, {Kind::BackDown, "backDown"},
    {Kind::BackUp, "backUp"},
};

const char* NameOf(Kind kind) {
    for (auto [k, name] : kKinds)
        if (k == kind) return name;
    return "move";
}

bool KindOf(const std::string& name, Kind* kind) {
    for (auto [k, n] : kKinds)
        if (name == n) {
            *kind = k;
            return true;
        }
    return false;
}

}  // namespace

bool InputRecorder::Open(const std::string& path, const RecordingHeader& header, std::string* why) {
    out_.open(path, std::ios::trunc);
    if (!out_) {
        *why = "cannot write the recording " + path;
        return false;
    }
    frameStep_ = header.frameStep;
    // The replace handler matters for the scene name: with the default one, dump throws on text
    // that is not valid UTF-8.
    Line(Json{{"recording", 1},
              {"seed", header.seed},
              {"scene", header.scene},
              {"screen", {header.screenWidth, header.screenHeight}},
              {"frameStep", header.frameStep}}
             .dump(-1, ' ', false, Json::error_handler_t::replace));
    return true;
}

// The observer keeps a plain pointer to this recorder and takes the place of an earlier observer.
// The recorder has to stay alive and in place while frames run, or the observer has to be reset
// first.
void InputRecorder::Attach(World& world) {
    InputState::Install(world).source().SetObserver([this, &world](const RawInput& e) {
        // The observer runs inside the frame, when the count already includes it, so unlike
        // BeginFrame it adds nothing to frameCount.
        Json line{{"frame", world.time().frameCount},
                  {"kind", NameOf(e.kind)},
                  {"source", e.source == PointerSource::Touch ? "touch" : "mouse"},
                  {"id", e.id},
                  {"x", e.position.x},
                  {"y", e.position.y}};
        Line(line.dump());
    });
}

void InputRecorder::BeginFrame(const World& world, double frameSeconds) {
    // A frame on the header's step gets no line, so a fixed-step run holds little but its input.
    // With a header step of 0.016667 and 31 frames run, a step of 0.021 is written for frame 32.
    if (std::fabs(frameSeconds - frameStep_) > 1e-12)
        Line(Json{{"frame", world.time().frameCount + 1}, {"dt", frameSeconds}}.dump());
}

void InputRecorder::Finish(const World& world) {
    // Makes the call harmless when Open never succeeded or the recording is already finished.
    if (!out_.is_open()) return;
    Line(Json{{"frames", world.time().frameCount}}.dump());
    out_.close();
}

void InputRecorder::Line(const std::string& json) {
    // Flushed line by line: a recording of a run that crashed is the one worth having.
    out_ << json << '\n' << std::flush;
}

namespace {

// The largest real step a frame of a recording may take: a day, as after a machine slept. Steps
// beyond it are no recording's; on a clock that large a second is lost in rounding.
constexpr double kMaxStep = 86400;

// One line of a recording, read field by field: a missing or wrong field is an error naming the
// line and the field, and nothing is read into a type it does not fit.
class LineReader {
public:
    LineReader(const Json& line, std::string place) : line_(line), place_(std::move(place)) {}

    bool Has(const char* key) const { return line_.contains(key); }

    bool OnlyKeys(std::initializer_list<const char*> keys) {
        for (const auto& item : line_.items()) {
            if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return item.key() == k; }))
                return Fail("/" + json_input::PointerStep(item.key()), "unknown key in this line");
        }
        return true;
    }
    bool Integer(const char* key, long long lo, long long hi, long long* out) {
        return Integer(Field(key), "/" + std::string(key), lo, hi, out);
    }
    // A null value means Field has already recorded the missing key, so this returns false without
    // a message of its own. Screen calls this overload directly for its array elements.
    bool Integer(const Json* v, const std::string& at, long long lo, long long hi, long long* out) {
        if (!v) return false;
        if (json_input::ToInteger(*v, *out) && *out >= lo && *out <= hi) return true;
        return Fail(at, "expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " +
                            json_input::Shown(*v));
    }
    bool Seed(const char* key, uint64_t* out) {
        const Json* v = Field(key);
        if (!v) return false;
        long long n = 0;
        // Integer works in long long, which stops at 9223372036854775807, while a seed may use all
        // 64 bits. An unsigned value is therefore taken directly, and other number forms must
        // convert to an integer that is not negative.
        if (v->is_number_unsigned()) {
            *out = v->get<uint64_t>();
        } else if (json_input::ToInteger(*v, n) && n >= 0) {
            *out = static_cast<uint64_t>(n);
        } else {
            return Fail("/" + std::string(key), "expected a seed, an integer from 0 up, got " + json_input::Shown(*v));
        }
        return true;
    }
    bool Frame(const char* key, uint64_t* out) {
        long long n = 0;
        if (!Integer(key, 0, std::numeric_limits<long long>::max(), &n)) return false;
        *out = static_cast<uint64_t>(n);
        return true;
    }
    bool Seconds(const char* key, double lo, double* out) {
        const Json* v = Field(key);
        if (!v) return false;
        // The lower bound is inclusive. The header passes 1e-9, so a zero step is refused there,
        // while a dt line passes 0 and may describe a frame that took no time. NaN fails the
        // comparisons and is refused too.
        if (v->is_number() && v->get<double>() >= lo && v->get<double>() <= kMaxStep) {
            *out = v->get<double>();
            return true;
        }
        return Fail("/" + std::string(key), std::string("expected seconds ") + (lo > 0 ? "above 0" : "from 0") +
                                                " up to a day (86400), got " + json_input::Shown(*v));
    }
    bool Float(const char* key, float* out) {
        const Json* v = Field(key);
        if (!v) return false;
        if (json_input::ToFloat(*v, *out)) return true;
        return Fail("/" + std::string(key), "expected a number, got " + json_input::Shown(*v));
    }
    bool Text(const char* key, std::string* out) {
        const Json* v = Field(key);
        if (!v) return false;
        if (v->is_string() && !v->get_ref<const std::string&>().empty()) {
            *out = v->get<std::string>();
            return true;
        }
        return Fail("/" + std::string(key), "expected a name, got " + json_input::Shown(*v));
    }
    // The screen size: [width, height] in pixels.
    bool Screen(const char* key, int* width, int* height) {
        const Json* v = Field(key);
        if (!v) return false;
        if (!v->is_array() || v->size() != 2)
            return Fail("/" + std::string(key), "expected [width, height], got " + json_input::Shown(*v));
        // Both sizes are read into locals first, so width and height are set together or not at
        // all. The upper bound keeps the casts to int exact.
        long long w = 0, h = 0;
        if (!Integer(&(*v)[0], "/screen/0", 1, 16384, &w) || !Integer(&(*v)[1], "/screen/1", 1, 16384, &h))
            return false;
        *width = static_cast<int>(w);
        *height = static_cast<int>(h);
        return true;
    }
    // Only the first message is kept, because later failures may just follow from it. Returning
    // false lets callers write "return Fail(...)" or put it after || in a chain of checks.
    bool Fail(const std::string& at, const std::string& what) {
        if (error.empty()) error = place_ + (at.empty() ? "" : " at " + at) + ": " + what;
        return false;
    }

    std::string error;

private:
    const Json* Field(const char* key) {
        const auto it = line_.find(key);
        if (it != line_.end()) return &*it;
        Fail("", std::string("no \"") + key + "\"");
        return nullptr;
    }

    const Json& line_;
    std::string place_;
};

// Reads in chunks of 65536 bytes and appends what gcount reports, because the last read is usually
// short: a file of 70000 bytes gives 65536 and then 4464. An empty file succeeds with no text,
// while a file that did not open never reaches the end and returns false.
bool ReadWhole(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    char chunk[1 << 16];
    while (in) {
        in.read(chunk, sizeof chunk);  // a read error sets badbit; it does not throw
        text->append(chunk, static_cast<size_t>(in.gcount()));
    }
    return in.eof() && !in.bad();
}

}  // namespace

// A file that cannot be read leaves the recording loaded before as it was. A bad line found later
// leaves this object partly filled, so use its contents only after true.
bool InputReplay::Load(const std::string& path, std::string* why) {
    std::error_code ec;
    std::string text;
    if (std::filesystem::is_directory(path, ec) || !ReadWhole(path, &text)) {
        *why = "cannot read the recording " + path;
        return false;
    }
    *this = InputReplay();
    bool sawHeader = false, sawEnd = false;
    uint64_t lastFrame = 0;
    size_t lineNumber = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t newline = text.find('\n', start);
        const bool complete = newline != std::string::npos;
        const std::string_view raw =
            std::string_view(text).substr(start, complete ? newline - start : std::string::npos);
        start = complete ? newline + 1 : text.size();
        ++lineNumber;
        // Blank lines are skipped but already counted, so the numbers in messages match the file.
        if (raw.empty()) continue;

        const std::string place = path + " line " + std::to_string(lineNumber);
        Json line;
        std::string error;
        // Only an unterminated last line after the header is forgiven: {"frame": 31, "ki at the
        // end of the file stops the loop, but the same text followed by a newline is an error. A
        // last line that lacks just its newline still parses and is used.
        if (!json_input::Parse(raw, place, line, error) || !line.is_object()) {
            // A run killed while it wrote its last line leaves that line cut off; it is not an input.
            if (!complete && sawHeader) break;
            if (error.empty()) error = place + ": expected a JSON object";
            // Each line is a document of its own: "line 3, column 5" rather than "line 3 at line 1, column 5".
            if (const size_t at = error.find(" at line 1, column "); at == place.size())
                error.erase(at, 10);
            *why = error;
            return false;
        }
        LineReader r(line, place);
        bool ok = true;
        if (r.Has("recording")) {
            long long version = 0;
            // The chain stops at the first check that fails, and that check has already left its
            // message in r.error. The range 1 to 1 makes any other recording version an error.
            ok = (!sawHeader || r.Fail("/recording", "a second recording header")) &&
                 r.OnlyKeys({"recording", "seed", "scene", "screen", "frameStep"}) &&
                 r.Integer("recording", 1, 1, &version) && r.Seed("seed", &header_.seed) &&
                 r.Text("scene", &header_.scene) && r.Screen("screen", &header_.screenWidth, &header_.screenHeight) &&
                 r.Seconds("frameStep", 1e-9, &header_.frameStep);
            sawHeader = true;
        } else if (!sawHeader) {
            ok = r.Fail("", "expected the recording header first");
        } else if (r.Has("frames")) {
            ok = r.OnlyKeys({"frames"}) && r.Frame("frames", &frames_);
            sawEnd = true;
        } else if (r.Has("dt")) {
            uint64_t frame = 0;
            double dt = 0;
            ok = r.OnlyKeys({"frame", "dt"}) && r.Frame("frame", &frame) && r.Seconds("dt", 0, &dt);
            if (ok) {
                // A second dt line for the same frame replaces the first.
                steps_[frame] = dt;
                lastFrame = std::max(lastFrame, frame);
            }
        } else {
            uint64_t frame = 0;
            std::string kind, source;
            long long id = 0;
            RawInput e;
            ok = r.OnlyKeys({"frame", "kind", "source", "id", "x", "y"}) && r.Frame("frame", &frame) &&
                 r.Text("kind", &kind) &&
                 (KindOf(kind, &e.kind) || r.Fail("/kind", "unknown input kind \"" + kind + "\"")) &&
                 r.Text("source", &source) &&
                 (source == "mouse" || source == "touch" ||
                  r.Fail("/source", "unknown input source \"" + source + "\"")) &&
                 r.Integer("id", INT_MIN, INT_MAX, &id) && r.Float("x", &e.position.x) && r.Float("y", &e.position.y);
            if (ok) {
                e.source = source == "touch" ? PointerSource::Touch : PointerSource::Mouse;
                e.id = static_cast<int>(id);
                // A multimap keeps entries with equal keys in the order they were inserted, so
                // events of one frame are replayed in file order.
                events_.emplace(frame, e);
                lastFrame = std::max(lastFrame, frame);
            }
        }
        if (!ok) {
            *why = r.error;
            return false;
        }
    }
    if (!sawHeader) {
        *why = path + ": no recording header";
        return false;
    }
    // The closing count is written only when a run ends normally; a killed or crashed run's
    // recording ends with its last input.
    cutOff_ = !sawEnd;
    // The highest frame named by an input or a dt line becomes the length: an input at 31 and a
    // step at 40 give 40. With a header alone it is 0, and Done is true at once.
    if (cutOff_) frames_ = lastFrame;
    return true;
}

// Call it once per frame: the recorded events stay in the map, so a second call before the count
// moves would queue them again. Events are filed under the frame that took them, so a tap that was
// split over two frames is pushed on two frames again.
double InputReplay::BeginFrame(World& world) {
    const uint64_t frame = world.time().frameCount + 1;
    InputSource& source = InputState::Install(world).source();
    auto [from, to] = events_.equal_range(frame);
    for (auto it = from; it != to; ++it) source.Push(it->second);
    auto step = steps_.find(frame);
    return step == steps_.end() ? header_.frameStep : step->second;
}

// The comparison is not an equality, so a world already past the last frame also counts as done.
bool InputReplay::Done(const World& world) const { return world.time().frameCount >= frames_; }

}  // namespace ws
