#pragma once
// The game-services account of this device: registered once with the backend, which hands out an
// account id and a secret. Both are kept in one small JSON file in the data directory, readable by
// the owner only (mode 0600), replaced atomically. A damaged file is moved aside (PATH.corrupt) and
// reads as "no account", so the next sign-in registers a new one without destroying the old copy.
#include <optional>
#include <string>

namespace rov {

struct DeviceAccount {
    std::string accountId;
    std::string secret;
    std::string displayName;
    bool operator==(const DeviceAccount&) const = default;
};

class DeviceAccountFile {
  public:
    static constexpr const char* kDefaultName = "device-account.json";
    static constexpr std::size_t kMaxFileBytes = 4096;

    explicit DeviceAccountFile(std::string path) : path_(std::move(path)) {}
    const std::string& Path() const { return path_; }

    // The stored account; none when there is no file or it was damaged (then moved aside, with one
    // log line). A file readable by others is narrowed to the owner first. *blocked is set when a
    // file is in the way that could be neither used nor moved aside: nothing may be saved over it.
    std::optional<DeviceAccount> Load(bool* blocked = nullptr) const;
    // Writes the account (atomically, mode 0600). False with a reason in *error.
    bool Save(const DeviceAccount& account, std::string* error = nullptr) const;

  private:
    std::string path_;
};

}  // namespace rov
