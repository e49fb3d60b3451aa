/*
 * Turns each message into one LogLine and hands it to the attached sinks in the order they were
 * added. The level helpers all go through Log::Write, and both printing sinks share Log::Format,
 * so a line reads the same on stderr and in a file.
 */
#include "platform/engine/log.h"

#include "platform/engine/game_object.h"

namespace ws {

namespace {
const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}
}  // namespace

void Log::Debug(std::string_view text, const GameObject* context) { Write(LogLevel::Debug, text, context); }
void Log::Warning(std::string_view text, const GameObject* context) { Write(LogLevel::Warning, text, context); }
void Log::Error(std::string_view text, const GameObject* context) { Write(LogLevel::Error, text, context); }

void Log::Write(LogLevel level, std::string_view text, const GameObject* context) {
    // The object's name is copied into the line, so a line kept by a sink does not depend on the
    // object still existing.
    LogLine line{level, std::string(text), context ? context->name() : std::string()};
    for (auto& sink : sinks_) sink->Write(line);
}

std::string Log::Format(const LogLine& line) {
    std::string out = LevelName(line.level);
    out += ": ";
    out += line.text;
    if (!line.context.empty()) {
        out += " [";
        out += line.context;
        out += "]";
    }
    return out;
}

void StderrSink::Write(const LogLine& line) {
    // Levels compare in declaration order, so a minimum of Warning drops debug lines and prints
    // warnings and errors.
    if (line.level < minimum_) return;
    std::fprintf(stderr, "%s\n", Log::Format(line).c_str());
}

FileSink::FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}

FileSink::~FileSink() {
    if (file_) std::fclose(file_);
}

void FileSink::Write(const LogLine& line) {
    // When the path could not be opened, file_ is null and lines are dropped.
    if (!file_) return;
    std::fprintf(file_, "%s\n", Log::Format(line).c_str());
    std::fflush(file_);
}

bool CaptureSink::Contains(std::string_view text, LogLevel level) const {
    // The level must match exactly: an error line does not satisfy a search for a warning.
    for (auto& l : lines)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

bool CaptureSink::Contains(std::string_view text) const {
    for (auto& l : lines)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace ws
