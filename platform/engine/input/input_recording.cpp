#include "platform/engine/input/input_recording.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "platform/engine/input/input_state.h"
#include "platform/engine/world.h"

namespace ws {

namespace {

using Json = nlohmann::json;
using Kind = RawInput::Kind;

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
    Line(Json{{"recording", 1},
              {"seed", header.seed},
              {"scene", header.scene},
              {"screen", {header.screenWidth, header.screenHeight}},
              {"frameStep", header.frameStep}}
             .dump());
    return true;
}

void InputRecorder::Attach(World& world) {
    InputState::Install(world).source().SetObserver([this, &world](const RawInput& e) {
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
    if (std::fabs(frameSeconds - frameStep_) > 1e-12)
        Line(Json{{"frame", world.time().frameCount + 1}, {"dt", frameSeconds}}.dump());
}

void InputRecorder::Finish(const World& world) {
    if (!out_.is_open()) return;
    Line(Json{{"frames", world.time().frameCount}}.dump());
    out_.close();
}

void InputRecorder::Line(const std::string& json) {
    // Flushed line by line: a recording of a run that crashed is the one worth having.
    out_ << json << '\n' << std::flush;
}

bool InputReplay::Load(const std::string& path, std::string* why) {
    std::ifstream in(path);
    if (!in) {
        *why = "cannot read the recording " + path;
        return false;
    }
    std::string text;
    int lineNumber = 0;
    bool sawHeader = false;
    while (std::getline(in, text)) {
        ++lineNumber;
        if (text.empty()) continue;
        const Json line = Json::parse(text, nullptr, false);
        auto bad = [&](const std::string& what) {
            *why = path + " line " + std::to_string(lineNumber) + ": " + what;
            return false;
        };
        if (line.is_discarded() || !line.is_object()) return bad("not a JSON object");
        try {
            if (line.contains("recording")) {
                header_.seed = line.at("seed").get<uint64_t>();
                header_.scene = line.at("scene").get<std::string>();
                header_.screenWidth = line.at("screen").at(0).get<int>();
                header_.screenHeight = line.at("screen").at(1).get<int>();
                header_.frameStep = line.at("frameStep").get<double>();
                sawHeader = true;
            } else if (line.contains("frames")) {
                frames_ = line.at("frames").get<uint64_t>();
            } else if (line.contains("dt")) {
                steps_[line.at("frame").get<uint64_t>()] = line.at("dt").get<double>();
            } else {
                RawInput e;
                if (!KindOf(line.at("kind").get<std::string>(), &e.kind)) return bad("unknown input kind");
                const std::string source = line.at("source").get<std::string>();
                if (source != "mouse" && source != "touch") return bad("unknown input source");
                e.source = source == "touch" ? PointerSource::Touch : PointerSource::Mouse;
                e.id = line.at("id").get<int>();
                e.position = {line.at("x").get<float>(), line.at("y").get<float>()};
                events_.emplace(line.at("frame").get<uint64_t>(), e);
            }
        } catch (const Json::exception& e) {
            return bad(std::string("unexpected value: ") + e.what());
        }
    }
    if (!sawHeader) {
        *why = path + ": no recording header";
        return false;
    }
    return true;
}

double InputReplay::BeginFrame(World& world) {
    const uint64_t frame = world.time().frameCount + 1;
    InputSource& source = InputState::Install(world).source();
    auto [from, to] = events_.equal_range(frame);
    for (auto it = from; it != to; ++it) source.Push(it->second);
    auto step = steps_.find(frame);
    return step == steps_.end() ? header_.frameStep : step->second;
}

bool InputReplay::Done(const World& world) const { return frames_ > 0 && world.time().frameCount >= frames_; }

}  // namespace ws
