/*
 * Stores one JSON tree and reads or writes it by path, split into keys by SplitDatabasePath. Seed
 * and Peek go straight to the tree, while GetValue and SetValue are recorded, gated by a scripted
 * outcome and applied in deferred work. ReadTree and WriteTree do the walking and take no lock, so
 * their callers hold the mutex. Both normalise values, so an empty object and an absent node look
 * the same to a reader. The online flag is only recorded and does not affect the result.
 */
#include "platform/services/fake/realtime_database.h"

#include <mutex>
#include <utility>

namespace rov {

using nlohmann::json;

namespace {

// Empty objects and nulls are "nothing stored", as in the real tree.
json Normalise(const json& v) {
    // Leaves and arrays pass through unchanged, including nulls inside an array.
    if (!v.is_object()) return v;
    json out = json::object();
    for (auto it = v.begin(); it != v.end(); ++it) {
        // Children are normalised first, so emptiness travels upwards: in {"a":{"b":null}} b is
        // dropped, a becomes empty and is dropped, and the whole value becomes null.
        json child = Normalise(it.value());
        if (!child.is_null()) out[it.key()] = std::move(child);
    }
    return out.empty() ? json() : out;
}

json ReadTree(const json& root, const std::vector<std::string>& keys) {
    const json* node = &root;
    for (const auto& k : keys) {
        // A path that runs below a leaf reads as null, the same as a missing key.
        if (!node->is_object()) return json();
        auto it = node->find(k);
        if (it == node->end()) return json();
        node = &*it;
    }
    return Normalise(*node);
}

void WriteTree(json& root, const std::vector<std::string>& keys, const json& raw) {
    json value = Normalise(raw);
    if (keys.empty()) {
        // The root stays an object when cleared, not null.
        root = value.is_null() ? json::object() : value;
        return;
    }
    // Writing null deletes. The chain notes each parent with the key followed from it; if the path
    // breaks off early there is nothing to delete, and the tree is left untouched.
    if (value.is_null()) {
        std::vector<std::pair<json*, std::string>> chain;
        json* node = &root;
        for (const auto& k : keys) {
            if (!node->is_object()) return;
            auto it = node->find(k);
            if (it == node->end()) return;
            chain.emplace_back(node, k);
            node = &*it;
        }
        chain.back().first->erase(chain.back().second);
        // Parents left empty disappear too.
        for (std::size_t i = chain.size() - 1; i-- > 0;) {
            // Runs from the deepest parent up and stops at the first that still has content.
            // Deleting a/b/c when c was the only leaf empties b, so b is erased from a, then a
            // from the root. The order matters: erasing a node destroys everything below it, and
            // the chain holds pointers to those nodes.
            if (!chain[i + 1].first->empty()) break;
            chain[i].first->erase(chain[i].second);
        }
        return;
    }
    json* node = &root;
    for (const auto& k : keys) {
        if (!node->is_object()) *node = json::object();  // a write below a leaf replaces the leaf
        // Indexing creates a missing key as null, which the next step turns into an object.
        node = &(*node)[k];
    }
    *node = std::move(value);
}

}  // namespace

struct FakeRealtimeDatabase::State {
    mutable std::mutex mutex;
    json root = json::object();
    bool online = true;
};

FakeRealtimeDatabase::FakeRealtimeDatabase(std::shared_ptr<FakeWorker> worker)
    : FakeService(std::move(worker)), state_(std::make_shared<State>()) {}

void FakeRealtimeDatabase::Seed(const std::string& path, const json& value) {
    auto keys = SplitDatabasePath(path);
    // An invalid path is ignored without an error, so a mistyped seed shows up only as missing
    // data.
    if (!keys) return;
    std::lock_guard<std::mutex> lock(state_->mutex);
    WriteTree(state_->root, *keys, value);
}

json FakeRealtimeDatabase::Peek(const std::string& path) const {
    auto keys = SplitDatabasePath(path);
    if (!keys) return json();
    std::lock_guard<std::mutex> lock(state_->mutex);
    return ReadTree(state_->root, *keys);
}

bool FakeRealtimeDatabase::IsOnline() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->online;
}

void FakeRealtimeDatabase::GoOnline() {
    Record("GoOnline");
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->online = true;
}

void FakeRealtimeDatabase::GoOffline() {
    Record("GoOffline");
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->online = false;
}

Task<json> FakeRealtimeDatabase::GetValue(const std::string& path) {
    // IsOnline takes the mutex itself, so this must stay outside any lock on the state.
    Record("GetValue", {{"path", path}, {"online", IsOnline()}});
    auto keys = SplitDatabasePath(path);
    if (!keys) return Task<json>::FromError("invalid database path: " + path);
    auto gate = getOutcomes.Next();
    return Later<json>([s = state_, gate, keys = *keys]() -> Outcome<json> {
        // Keeps the gate's status, so a cancelled read stays cancelled instead of turning into a
        // failure.
        if (!gate.ok()) return Outcome<json>{gate.status, json(), gate.error};
        std::lock_guard<std::mutex> lock(s->mutex);
        return Outcome<json>::Ok(ReadTree(s->root, keys));
    });
}

Task<Unit> FakeRealtimeDatabase::SetValue(const std::string& path, const json& value) {
    Record("SetValue", {{"path", path}, {"value", value}, {"online", IsOnline()}});
    auto keys = SplitDatabasePath(path);
    if (!keys) return Task<Unit>::FromError("invalid database path: " + path);
    auto gate = setOutcomes.Next();
    // The value is copied into the work, so the caller may change or drop its own before the write
    // is applied.
    return Later<Unit>([s = state_, gate, keys = *keys, value]() -> Outcome<Unit> {
        if (!gate.ok()) return gate;
        std::lock_guard<std::mutex> lock(s->mutex);
        WriteTree(s->root, keys, value);
        return gate;
    });
}

}  // namespace rov
