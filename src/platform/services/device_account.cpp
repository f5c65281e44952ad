/*
 * Keeps one device account (id, secret and display name) in a JSON file narrowed to its owner.
 * Load checks the file in steps and moves a malformed one aside. Save applies the same token rule
 * before writing, so it stores no id or secret that Load would refuse. Through `blocked`, Load
 * tells an absent account from a file that is still in place but could not be used.
 */
#include "platform/services/device_account.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/core/files.h"
#include "platform/core/log.h"

namespace rov {

namespace {

constexpr int kFormat = 1;

bool IsToken(const std::string& s) {
    // Accepts 1 to 128 characters, each an ASCII letter, digit, '-' or '_'. Explicit ranges keep
    // the result independent of the locale.
    if (s.empty() || s.size() > 128) return false;
    for (char c : s) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_';
        if (!ok) return false;
    }
    return true;
}

// Narrows the file to its owner; the secret must not stay readable by anyone else.
bool OwnerOnly(const std::string& path, std::string* error) {
    if (::chmod(path.c_str(), S_IRUSR | S_IWUSR) == 0) return true;
    if (error) *error = "cannot restrict " + path + ": " + std::strerror(errno);
    return false;
}

// True when the file is out of the way.
bool Discard(const std::string& path, const std::string& why) {
    std::string aside = files::MoveAside(path);
    if (aside.empty()) {
        Log::Error(
            "device account file {} {}; it could not be moved aside, a new account is not stored over it",
            path, why);
    } else {
        Log::Error("device account file {} {}; moved aside to {}", path, why, aside);
    }
    return !aside.empty();
}

}  // namespace

std::optional<DeviceAccount> DeviceAccountFile::Load(bool* blocked) const {
    if (blocked) *blocked = false;
    auto reject = [&](const std::string& why) -> std::optional<DeviceAccount> {
        // Blocked only if the bad file could not be moved. After a successful move the place is
        // free, and the caller may store a new account there.
        if (!Discard(path_, why) && blocked) *blocked = true;
        return std::nullopt;
    };
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return std::nullopt;  // never registered on this device
    if (!S_ISREG(st.st_mode)) {
        return reject("is not a regular file");
    }
    if (st.st_size > static_cast<off_t>(kMaxFileBytes)) {
        return reject("is larger than " + std::to_string(kMaxFileBytes) + " bytes");
    }
    auto text = files::ReadText(path_, kMaxFileBytes);
    if (!text) {
        Log::Error("device account file {} cannot be read", path_);
        // A file that cannot be read may still hold a good account, so it is left where it is and
        // the caller is told not to count on a free place.
        if (blocked) *blocked = true;
        return std::nullopt;
    }
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        return reject("is not a JSON object");
    }
    auto str = [&](const char* key) -> std::optional<std::string> {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    auto id = str("accountId");
    auto secret = str("secret");
    auto name = str("displayName");
    // The display name is not required: without it, or with one of the wrong type, the account
    // loads with an empty name.
    if (!id || !secret || !IsToken(*id) || !IsToken(*secret)) {
        return reject("lacks a valid account id and secret");
    }
    // Any permission bit for group or others counts: 0644 leaves 0044 and is narrowed, 0600 leaves
    // 0 and passes. If narrowing fails, that is logged and the account is still returned.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        std::string error;
        if (OwnerOnly(path_, &error)) {
            Log::Warning("device account file {} was readable by others; narrowed to its owner", path_);
        } else {
            Log::Error("{}", error);
        }
    }
    DeviceAccount a{*id, *secret, name ? *name : std::string()};
    // An overlong name costs only the name, not the account: 256 bytes are kept, 257 give an empty
    // name.
    if (a.displayName.size() > 256) a.displayName.clear();
    return a;
}

bool DeviceAccountFile::Save(const DeviceAccount& account, std::string* error) const {
    // Checked before the disk is touched, so a malformed account leaves the existing file as it
    // was.
    if (!IsToken(account.accountId) || !IsToken(account.secret)) {
        if (error) *error = "account id or secret malformed";
        return false;
    }
    nlohmann::json j{{"format", kFormat},
                     {"accountId", account.accountId},
                     {"secret", account.secret},
                     {"displayName", account.displayName}};
    std::string text = j.dump(2) + "\n";
    // Created owner-only from the start; the narrowing below also mends an older, wider file.
    if (!files::WriteAtomic(path_, text, error, 0600)) return false;
    // A false from this last step means the new account is already written but its permissions
    // could not be set.
    return OwnerOnly(path_, error);
}

}  // namespace rov
