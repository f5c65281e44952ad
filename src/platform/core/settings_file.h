#pragma once
// One installed copy of a data file the game authors. `T` supplies Parse(path, text, out, error),
// Defaults() and DefaultPath(); a file that cannot be read or is refused leaves the defaults in
// place with one log line naming the file and the field. Parse reads the file's fields with
// data::Reader (platform/core/data_reader.h), so every refusal has the same form.
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/files.h"
#include "platform/core/log.h"

namespace rov {

template <typename T>
class SettingsFile {
  public:
    enum class Severity { Warning, Error };
    // `what` names the file in the log line; `fallback` says what the game does instead.
    SettingsFile(const char* what, size_t maxBytes, const char* fallback = "using the built-in ones",
                 Severity severity = Severity::Warning)
        : what_(what), fallback_(fallback), severity_(severity), maxBytes_(maxBytes) {}

    // Loads and installs `path`; false when the defaults were installed instead.
    bool Load(const std::string& path) {
        T s;
        std::string error;
        bool ok = false;
        if (auto text = files::ReadText(path, maxBytes_))
            ok = T::Parse(path, *text, s, error);
        else
            error = path + ": cannot be read (missing, unreadable or over " + std::to_string(maxBytes_) +
                    " bytes)";
        if (!ok) {
            if (severity_ == Severity::Error)
                Log::Error("{} refused: {}; {}", what_, error, fallback_);
            else
                Log::Warning("{} refused: {}; {}", what_, error, fallback_);
            s = T::Defaults();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        current_ = s;
        return ok;
    }

    // The installed copy, loading the shipped file the first time.
    const T& Get() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (current_) return *current_;
        }
        Load(T::DefaultPath());
        std::lock_guard<std::mutex> lock(mutex_);
        return *current_;
    }

  private:
    const char* what_;
    const char* fallback_;
    Severity severity_;
    size_t maxBytes_;
    std::mutex mutex_;
    std::optional<T> current_;
};

}  // namespace rov
