#pragma once
// One line per event on stderr, with a level filter and a capture hook for tests.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

namespace rov {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;
    static void SetLevel(LogLevel level);
    static LogLevel Level();
    // Replaces stderr output (tests capture lines); an empty sink restores stderr.
    static void SetSink(Sink sink);
    static void Write(LogLevel level, const std::string& line);

    template <typename... A>
    static void Debug(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...)); }
    template <typename... A>
    static void Info(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...)); }
    template <typename... A>
    static void Warning(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...)); }
    template <typename... A>
    static void Error(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...)); }
};

// Collects log lines for the lifetime of the object (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    int Count(const std::string& needle) const;
private:
    std::vector<std::string> lines_;
    LogLevel oldLevel_;
};

}  // namespace rov
