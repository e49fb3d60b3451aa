#pragma once
// A display for the game's windows: this session's own ($DISPLAY), or else a virtual X server
// (Xvfb, which scripts/install-deps.sh installs) that lives as long as the object.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tests/soak/child_process.h"

namespace ws::soak {

class XDisplay {
public:
    // None, with the reason, when there is no display and none can be started.
    static std::optional<XDisplay> Open(const std::filesystem::path& scratch, std::string* why);
    const std::string& name() const { return name_; }  // ":1"

private:
    std::string name_;
    std::shared_ptr<ChildProcess> server_;
};

}  // namespace ws::soak
