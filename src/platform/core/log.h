#pragma once
// One line per event on stderr, with a level filter and a capture hook for tests.
//
// Log::Warning("{} of {}", a, b) checks the format against its arguments at compile time; the
// formatting itself happens in log.cpp (and not at all for a filtered level), so this header,
// included nearly everywhere, needs only fmt's core. A .cpp that formats text of its own
// includes <fmt/format.h> (or <fmt/core.h> for plain fmt::format).
#include <fmt/core.h>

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
    static void Debug(fmt::format_string<A...> f, A&&... a) {
        Format(LogLevel::Debug, f, fmt::make_format_args(a...));
    }
    template <typename... A>
    static void Info(fmt::format_string<A...> f, A&&... a) {
        Format(LogLevel::Info, f, fmt::make_format_args(a...));
    }
    template <typename... A>
    static void Warning(fmt::format_string<A...> f, A&&... a) {
        Format(LogLevel::Warning, f, fmt::make_format_args(a...));
    }
    template <typename... A>
    static void Error(fmt::format_string<A...> f, A&&... a) {
        Format(LogLevel::Error, f, fmt::make_format_args(a...));
    }

    // The one entry the templates above call: formats and writes the line when the level passes.
    static void Format(LogLevel level, fmt::string_view format, fmt::format_args args);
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
