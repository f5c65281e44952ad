/*
 * Holds files as a map from path to bytes, which tests reach directly and client calls reach
 * through tasks. PutBytes and GetBytes record the call, refuse an empty path, take a scripted
 * outcome as a gate, and touch the map only if that gate is ok. The map is read or changed when
 * the deferred work runs, not when the call is made. One mutex guards it on both routes.
 */
#include "platform/services/fake/file_store.h"

#include <mutex>
#include <utility>

namespace rov {

struct FakeFileStore::State {
    mutable std::mutex mutex;
    std::map<std::string, Bytes> files;
};

FakeFileStore::FakeFileStore(std::shared_ptr<FakeWorker> worker)
    : FakeService(std::move(worker)), state_(std::make_shared<State>()) {}

void FakeFileStore::Seed(const std::string& path, Bytes data) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->files[path] = std::move(data);
}

// An empty optional means no such file; a stored file of zero length comes back as empty Bytes.
std::optional<Bytes> FakeFileStore::Peek(const std::string& path) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->files.find(path);
    if (it == state_->files.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> FakeFileStore::Paths() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    std::vector<std::string> out;
    // The map is ordered, so the paths come out sorted, whatever the order of the writes.
    for (const auto& [path, data] : state_->files) out.push_back(path);
    return out;
}

Task<Unit> FakeFileStore::PutBytes(const std::string& path, Bytes data) {
    Record("PutBytes", {{"path", path}, {"size", data.size()}});
    if (path.empty()) return Task<Unit>::FromError("empty file path");
    auto gate = putOutcomes.Next();
    // The lambda is mutable so that it can move its bytes into the map; it is good for one run
    // only.
    return Later<Unit>([s = state_, gate, path, data = std::move(data)]() mutable -> Outcome<Unit> {
        if (!gate.ok()) return gate;
        std::lock_guard<std::mutex> lock(s->mutex);
        s->files[path] = std::move(data);
        return gate;
    });
}

Task<Bytes> FakeFileStore::GetBytes(const std::string& path, std::size_t maxBytes) {
    Record("GetBytes", {{"path", path}, {"maxBytes", maxBytes}});
    if (path.empty()) return Task<Bytes>::FromError("empty file path");
    auto gate = getOutcomes.Next();
    return Later<Bytes>([s = state_, gate, path, maxBytes]() -> Outcome<Bytes> {
        // The gate carries a Unit, so it is rebuilt as a Bytes outcome; copying its status keeps a
        // cancelled call distinct from a failed one.
        if (!gate.ok()) return Outcome<Bytes>{gate.status, Bytes(), gate.error};
        std::lock_guard<std::mutex> lock(s->mutex);
        auto it = s->files.find(path);
        if (it == s->files.end()) return Outcome<Bytes>::Fail(std::string(kNoFileError) + path);
        // The limit is inclusive: with maxBytes 10, a file of 10 bytes is returned and one of 11
        // fails.
        if (it->second.size() > maxBytes)
            return Outcome<Bytes>::Fail("file at " + path + " exceeds the size limit");
        return Outcome<Bytes>::Ok(it->second);
    });
}

}  // namespace rov
