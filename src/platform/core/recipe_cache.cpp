/*
 * Keeps generated data on disk under the persistent data folder, one file per entry in a folder
 * per kind, and hands it back while the executable and the assets stay the same. Load and Store
 * work out the entry's path under the state mutex, through Root, KindFolder and KeyOf, then read
 * or write the file without it. A stamp hashed from the build identity and the assets decides
 * whether a kind's folder may be kept, and is also part of each key. Failure shows up as a miss or
 * a skipped write, so callers must be able to make the data again.
 */
#include "platform/core/recipe_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/core/application.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/serial/digest.h"

namespace rov {
namespace {

constexpr char kMagic[8] = {'R', 'O', 'V', 'C', 'A', 'C', 'H', '1'};
constexpr size_t kKeyBytes = 64;                                // hex SHA-256
// 8 + 64 + 8 + 8 = 88 bytes: magic at 0, key at 8, size at 72, checksum at 80, payload from 88.
constexpr size_t kHeader = sizeof(kMagic) + kKeyBytes + 8 + 8;  // magic, key, size, checksum

struct State {
    std::mutex mutex;
    bool enabled = true;
    // Tells "not tried" from "tried and failed", so a failed probe is not repeated on each call.
    bool probed = false;
    std::string identity;  // empty: not known yet
    // Set by SetBuildIdentity; it blocks the probe and makes Reset keep the identity.
    bool identityFixed = false;
    std::string stamp;     // build identity + assets digest
    std::string dataPath;  // the folder the stamp was checked in
    // Whether each kind checked so far has a usable folder. A failure is remembered too, and is
    // tried again only after Reset, SetBuildIdentity or a change of data folder.
    std::map<std::string, bool> checkedKinds;
};

State& S() {
    static State s;
    return s;
}

// This build: the executable's size and modification time stand for its code.
std::string ProbeBuildIdentity() {
    struct stat st {};
    // On Linux this link leads to the running executable. Failure returns an empty identity, which
    // makes Root turn the cache off.
    if (::stat("/proc/self/exe", &st) != 0) return {};
    return std::string(ROVANTA_VERSION) + "/" + std::to_string(st.st_size) + "/" +
           std::to_string(static_cast<long long>(st.st_mtim.tv_sec)) + "." +
           std::to_string(static_cast<long long>(st.st_mtim.tv_nsec));
}

// The asset files' names and contents, in name order.
std::string AssetsDigest() {
    std::error_code ec;
    std::filesystem::path root = Application::AssetPath("");
    std::vector<std::filesystem::path> filesFound;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec)) filesFound.push_back(it->path());
    // Directory iteration has no defined order; without the sort the same files could give
    // different digests.
    std::sort(filesFound.begin(), filesFound.end());
    std::string all;
    for (const auto& p : filesFound) {
        // Relative to the root, so the digest does not depend on where the assets are installed.
        all += p.lexically_relative(root).string();
        all += '\0';
        // If no text comes back, the file still counts by its name alone.
        if (auto text = files::ReadText(p.string(), 16u << 20)) all += serial::Sha256Hex(*text);
        all += '\n';
    }
    return serial::Sha256Hex(all);
}

uint64_t Checksum(const uint8_t* p, size_t n) {
    // FNV-1a over 8-byte words, then the tail.
    uint64_t h = 1469598103934665603ull;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        // Copied because p + i may not be aligned for a 64-bit read. Twenty bytes make two words
        // and four single tail bytes. Words are in the machine's byte order, so the sum differs
        // between little- and big-endian machines.
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 1099511628211ull;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Under the lock: the cache's root for the current data folder, its stamp checked.
std::string Root(State& s) {
    if (!s.enabled || Application::persistentDataPath.empty()) return {};
    if (!s.identityFixed && !s.probed) {
        s.identity = ProbeBuildIdentity();
        s.probed = true;
    }
    if (s.identity.empty()) return {};
    // Reads through the asset files, so it is done once and kept; assets changed during the run go
    // unnoticed until the stamp is cleared.
    if (s.stamp.empty()) s.stamp = serial::Sha256Hex(s.identity + "\n" + AssetsDigest());
    // Results from the previous data folder say nothing about this one. The stamp stays, as it
    // does not depend on the folder.
    if (s.dataPath != Application::persistentDataPath) {
        s.dataPath = Application::persistentDataPath;
        s.checkedKinds.clear();
    }
    return files::Join(Application::persistentDataPath, "cache");
}

// Under the lock: the kind's folder, emptied when it was written by another build or assets.
std::string KindFolder(State& s, const std::string& kind) {
    std::string root = Root(s);
    if (root.empty()) return {};
    // kind must be a plain folder name, because everything in this directory is removed when the
    // stamp does not match.
    std::string dir = files::Join(root, kind);
    if (s.checkedKinds.count(kind)) return s.checkedKinds[kind] ? dir : std::string();
    std::string stampPath = files::Join(dir, "stamp");
    auto old = files::ReadText(stampPath, 256);
    bool ok = true;
    // A missing stamp counts as a mismatch, so a folder whose stamp was never written is emptied
    // too.
    if (!old || *old != s.stamp) {
        std::error_code ec;
        if (std::filesystem::exists(dir, ec)) {
            Log::Info("cache: '{}' is from another build or other assets; making it again", kind);
            std::filesystem::remove_all(dir, ec);
        }
        // The folder has to exist before the stamp can be written into it.
        ok = files::EnsureWritableDirectory(dir) && files::WriteAtomic(stampPath, s.stamp);
    }
    s.checkedKinds[kind] = ok;
    return ok ? dir : std::string();
}

std::string KeyOf(const State& s, const std::string& kind, const std::string& name) {
    // The line breaks keep the parts apart, so "ab" + "c" and "a" + "bc" get different keys.
    // Hashing also turns a name with any characters into a 64-character file name.
    return serial::Sha256Hex(s.stamp + "\n" + kind + "\n" + name);
}

}  // namespace

std::optional<RecipeCache::Bytes> RecipeCache::Load(const std::string& kind, const std::string& name) {
    State& s = S();
    std::string path, key;
    {
        // Held only while the path and key are worked out; both are local copies, so reading a
        // large entry does not hold up other threads.
        std::lock_guard<std::mutex> lock(s.mutex);
        std::string dir = KindFolder(s, kind);
        if (dir.empty()) return std::nullopt;
        key = KeyOf(s, kind, name);
        path = files::Join(dir, key);
    }
    auto data = files::Read(path, 512u << 20);
    // An entry not stored yet ends here as an ordinary miss, without a warning.
    if (!data) return std::nullopt;
    auto damaged = [&](const char* why) -> std::optional<Bytes> {
        Log::Warning("cache: entry for '{}' ({}) is damaged: {}; making it again", name, kind, why);
        // Removed so that the next Load is a plain miss instead of the same warning again.
        files::Remove(path);
        return std::nullopt;
    };
    const Bytes& d = *data;
    // The size test must come first: it keeps the reads below inside the buffer and d.size() -
    // kHeader from wrapping around.
    if (d.size() < kHeader || std::memcmp(d.data(), kMagic, sizeof(kMagic)) != 0)
        return damaged("bad header");
    // The key is stored inside the file as well, which catches an entry copied or renamed over
    // another.
    if (std::memcmp(d.data() + sizeof(kMagic), key.data(), kKeyBytes) != 0) return damaged("wrong key");
    uint64_t size, sum;
    std::memcpy(&size, d.data() + sizeof(kMagic) + kKeyBytes, 8);
    std::memcpy(&sum, d.data() + sizeof(kMagic) + kKeyBytes + 8, 8);
    if (size != d.size() - kHeader) return damaged("wrong length");
    if (Checksum(d.data() + kHeader, d.size() - kHeader) != sum) return damaged("checksum mismatch");
    return Bytes(d.begin() + static_cast<long>(kHeader), d.end());
}

void RecipeCache::Store(const std::string& kind, const std::string& name, const Bytes& payload) {
    State& s = S();
    std::string path, key;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        std::string dir = KindFolder(s, kind);
        if (dir.empty()) return;
        key = KeyOf(s, kind, name);
        path = files::Join(dir, key);
    }
    Bytes out(kHeader + payload.size());
    std::memcpy(out.data(), kMagic, sizeof(kMagic));
    std::memcpy(out.data() + sizeof(kMagic), key.data(), kKeyBytes);
    uint64_t size = payload.size(), sum = Checksum(payload.data(), payload.size());
    std::memcpy(out.data() + sizeof(kMagic) + kKeyBytes, &size, 8);
    std::memcpy(out.data() + sizeof(kMagic) + kKeyBytes + 8, &sum, 8);
    // An empty vector's data() may be null, which memcpy does not accept. The entry is then just
    // the 88-byte header, and Load returns empty Bytes, not a miss.
    if (!payload.empty()) std::memcpy(out.data() + kHeader, payload.data(), payload.size());
    // Temporary file and rename, so a reader never sees half an entry; no flush to disk, as a
    // torn or lost entry only means making it again (the checksum catches it).
    std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose writes out what is still buffered, so a full disk may show up only here, after fwrite
    // has reported success.
    if (f && std::fclose(f) != 0) ok = false;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::remove(tmp.c_str());
        Log::Warning("cache: '{}' ({}) not stored in {}", name, kind, path);
    }
}

bool RecipeCache::enabled() {
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().enabled;
}

void RecipeCache::SetEnabled(bool on) {
    std::lock_guard<std::mutex> lock(S().mutex);
    // The stamp and the checked kinds are kept, so switching back on carries on without hashing
    // the assets again.
    S().enabled = on;
}

void RecipeCache::Reset() {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.stamp.clear();
    s.dataPath.clear();
    s.checkedKinds.clear();
    // A probed identity is forgotten and probed again on next use; a fixed one stays.
    if (!s.identityFixed) {
        s.identity.clear();
        s.probed = false;
    }
}

void RecipeCache::SetBuildIdentity(std::string identity) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.identity = std::move(identity);
    s.identityFixed = true;
    // The stamp is built from the identity, so it and the checks made with it are out of date. An
    // empty identity switches the cache off, since a fixed one is never probed.
    s.stamp.clear();
    s.checkedKinds.clear();
}

std::string RecipeCache::Folder(const std::string& kind) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Not a plain lookup: it may create the folder, or empty one with an old stamp. The result is
    // empty when the cache is off or the folder cannot be used.
    return KindFolder(s, kind);
}

}  // namespace rov
