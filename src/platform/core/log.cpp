/*
 * Passes log lines through a process-wide level filter to one replaceable sink, or to stderr when
 * the sink is empty. The level is atomic, so a filtered line takes no lock. The sink is called
 * with the mutex held, which keeps lines from several threads apart but means a sink must not log
 * or call SetSink itself.
 */
#include "platform/core/log.h"

#include <fmt/format.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace rov {
namespace {
std::atomic<int> gLevel{static_cast<int>(LogLevel::Info)};
std::mutex gMutex;
Log::Sink gSink;
const char* LevelName(LogLevel l) {
    switch (l) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        default:
            return "";
    }
}
}  // namespace

void Log::SetLevel(LogLevel level) {
    gLevel = static_cast<int>(level);
}
LogLevel Log::Level() {
    return static_cast<LogLevel>(gLevel.load());
}
void Log::SetSink(Sink sink) {
    std::lock_guard lock(gMutex);
    gSink = std::move(sink);
}
void Log::Write(LogLevel level, const std::string& line) {
    if (static_cast<int>(level) < gLevel.load()) return;
    std::lock_guard lock(gMutex);
    if (gSink) {
        gSink(level, line);
        return;
    }
    std::fprintf(stderr, "[%s] %s\n", LevelName(level), line.c_str());
}

void Log::Format(LogLevel level, fmt::string_view format, fmt::format_args args) {
    if (static_cast<int>(level) < gLevel.load()) return;
    Write(level, fmt::vformat(format, args));
}

// The old level is read in the initialiser, before the body overwrites it.
LogCapture::LogCapture() : oldLevel_(Log::Level()) {
    Log::SetLevel(LogLevel::Debug);
    Log::SetSink([this](LogLevel, const std::string& l) { lines_.push_back(l); });
}
LogCapture::~LogCapture() {
    // Goes back to stderr, not to an earlier sink, so captures must not be nested.
    Log::SetSink({});
    Log::SetLevel(oldLevel_);
}
int LogCapture::Count(const std::string& needle) const {
    int n = 0;
    // Counts lines, not occurrences: a line holding the needle twice adds 1.
    for (auto& l : lines_) n += l.find(needle) != std::string::npos;
    return n;
}

}  // namespace rov
