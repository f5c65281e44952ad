#pragma once
// Crash-safe file helpers: every write goes to a temporary file in the same folder, is flushed to
// disk and renamed over the target, so a reader sees the old or the new content, never a mix.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rov::files {

using Bytes = std::vector<uint8_t>;

enum class WriteStep { Open, Write, Sync, Close, Rename };

// Writes `data` to `path` atomically. On failure returns false, leaves the previous file intact,
// removes the temporary file and puts a reason in *error.
// `mode` is the new file's permission bits (0600 for secrets): the temporary file is created with
// them, so the content is never readable by others, not even for a moment.
bool WriteAtomic(const std::string& path, const Bytes& data, std::string* error = nullptr,
                 unsigned mode = 0644);
bool WriteAtomic(const std::string& path, const std::string& text, std::string* error = nullptr,
                 unsigned mode = 0644);

// Reads a whole file; none when it does not exist, cannot be read or exceeds maxBytes.
std::optional<Bytes> Read(const std::string& path, size_t maxBytes = SIZE_MAX);
std::optional<std::string> ReadText(const std::string& path, size_t maxBytes = SIZE_MAX);

bool Exists(const std::string& path);
bool Remove(const std::string& path);
// Moves an undecodable file aside as PATH.corrupt (PATH.corrupt2, 3... when taken: an older copy
// is never replaced) so a default written next never destroys the only copy. Returns the new
// path, or empty on failure.
std::string MoveAside(const std::string& path);
// Creates the folder and its parents; false with a reason when it cannot, or it is not writable.
bool EnsureWritableDirectory(const std::string& dir, std::string* error = nullptr);
std::string Join(const std::string& dir, const std::string& name);

// Called after every change that reached the folder (a completed WriteAtomic, a Remove, a
// MoveAside), with the path. Hosts whose storage needs a further flush (a browser's persistent
// storage) install one; empty = none.
void SetCommitHook(std::function<void(const std::string& path)> hook);

// Test hook: called before each step of WriteAtomic; returning false makes that step fail as if
// the disk had refused it. Empty = no injection.
void SetFaultInjector(std::function<bool(WriteStep, const std::string& path)> injector);

}  // namespace rov::files
