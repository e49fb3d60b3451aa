#include "tests/support/test_world.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>

namespace ws::test {

namespace {
std::filesystem::path MakeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wokstreet-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}
}  // namespace

TempDir::TempDir() : path_(MakeTempDir()) {}
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

TestWorld::TestWorld(uint64_t seed)
    : dataDir_(MakeTempDir()), log_(std::make_shared<CaptureSink>()), world_(std::make_unique<World>(seed)) {
    world_->log().AddSink(log_);
}

TestWorld::~TestWorld() {
    world_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
}

void TestWorld::Step(double seconds, double frameSeconds) {
    const int frames = static_cast<int>(std::llround(seconds / frameSeconds));
    Frames(frames, frameSeconds);
}

void TestWorld::Frames(int count, double frameSeconds) {
    for (int i = 0; i < count; ++i) world_->Frame(frameSeconds);
}

GameObject& TestWorld::Create(std::string name, GameObject* parent) {
    return world_->CreateObject(std::move(name), parent ? &parent->transform() : nullptr);
}

}  // namespace ws::test
