#pragma once
// The cloud file store: whole files of bytes addressed by a path (or the full address the
// implementation accepts, e.g. one starting with its bucket address).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/task.h"

namespace rov {

using Bytes = std::vector<std::uint8_t>;

// The error every store reports when there is no file at a path, so callers can tell "never
// saved" from "could not be fetched".
inline constexpr std::string_view kNoFileError = "no file at ";
inline bool IsNoFileError(const std::string& error) {
    return error.rfind(kNoFileError, 0) == 0;
}

class FileStore {
  public:
    virtual ~FileStore() = default;
    // Replaces the file at `path`.
    virtual Task<Unit> PutBytes(const std::string& path, Bytes data) = 0;
    // Faults when there is no file at `path` (with an error starting with kNoFileError) or it is
    // larger than `maxBytes`.
    virtual Task<Bytes> GetBytes(const std::string& path, std::size_t maxBytes) = 0;
};

}  // namespace rov
