#pragma once
// The debug log: debug, warning and error lines, optionally naming the object they concern.
// Lines go to every attached sink (stderr, a file, an in-memory capture for tests).

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ws {

class GameObject;

enum class LogLevel { Debug, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;     // the message as the caller wrote it
    std::string context;  // name of the object it concerns, or empty
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogLine& line) = 0;
};

class Log {
public:
    void Debug(std::string_view text, const GameObject* context = nullptr);
    void Warning(std::string_view text, const GameObject* context = nullptr);
    void Error(std::string_view text, const GameObject* context = nullptr);
    void Write(LogLevel level, std::string_view text, const GameObject* context = nullptr);

    void AddSink(std::shared_ptr<LogSink> sink) { sinks_.push_back(std::move(sink)); }
    void ClearSinks() { sinks_.clear(); }

    // "debug: text" or "warning: text [Object]": the form of every sink that prints text.
    static std::string Format(const LogLine& line);

private:
    std::vector<std::shared_ptr<LogSink>> sinks_;
};

class StderrSink : public LogSink {
public:
    explicit StderrSink(LogLevel minimum = LogLevel::Debug) : minimum_(minimum) {}
    void Write(const LogLine& line) override;

private:
    LogLevel minimum_;
};

// Appends to a file; each line is flushed so a crash loses nothing already logged.
class FileSink : public LogSink {
public:
    explicit FileSink(const std::string& path);
    ~FileSink() override;
    bool ok() const { return file_ != nullptr; }
    void Write(const LogLine& line) override;

private:
    std::FILE* file_ = nullptr;
};

class CaptureSink : public LogSink {
public:
    void Write(const LogLine& line) override { lines.push_back(line); }
    bool Contains(std::string_view text, LogLevel level) const;
    bool Contains(std::string_view text) const;
    std::vector<LogLine> lines;
};

}  // namespace ws
