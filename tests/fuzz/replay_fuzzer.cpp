// The replay reader: one input is a recording; one that loads is played on a bare world until it
// ends (at most a few hundred frames), its inputs going through the world's input source.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/input/input_recording.h"
#include "platform/engine/input/input_state.h"
#include "platform/engine/world.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ws;
    fuzz::WriteInput(data, size, {"run.jsonl"});
    InputReplay replay;
    std::string why;
    if (!replay.Load((fuzz::ScratchDir() / "run.jsonl").string(), &why)) return 0;
    World world(replay.header().seed);
    InputState::Install(world);
    for (int frame = 0; frame < 300 && !replay.Done(world); ++frame) world.Frame(replay.BeginFrame(world));
    return 0;
}
