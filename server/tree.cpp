/*
 * Turns a JSON value into rows of slash-separated paths with dumped JSON text, and builds the
 * value back from such rows. Flatten walks down objects until it meets something else, and
 * Assemble recreates the objects from the path segments. Ancestors and the two Below functions
 * give the paths above a path and the key range beneath it.
 */
#include "tree.h"

namespace rov::cloud::tree {

namespace {

void FlattenInto(const std::string& path, const Json& value, std::vector<DbLeaf>& out) {
    if (value.is_object()) {
        for (const auto& [key, child] : value.items()) {
            FlattenInto(path.empty() ? key : std::string(path).append("/").append(key), child, out);
        }
        return;
    }
    // Arrays, nulls and scalars stay whole: {"a":{"b":[1,2]},"c":3} at "p" gives p/a/b = [1,2] and
    // p/c = 3.
    out.push_back({path, value.dump()});
}

}  // namespace

std::vector<DbLeaf> Flatten(const std::string& path, const Json& value) {
    std::vector<DbLeaf> out;
    FlattenInto(path, value, out);
    return out;
}

Json Assemble(const std::string& path, const std::vector<DbLeaf>& leaves) {
    Json root;  // null
    for (const auto& leaf : leaves) {
        Json value = Json::parse(leaf.value, nullptr, false);
        if (value.is_discarded()) continue;  // never written by us; skip rather than fail the read
        if (leaf.path == path) {
            // A scalar at the path itself; anything below it cannot coexist (writes replace).
            if (!root.is_object()) root = std::move(value);
            continue;
        }
        // Each leaf must lie at or below path, since the prefix is cut by length alone: with path
        // "a", "a/b/c" leaves "b/c".
        std::string rest = path.empty() ? leaf.path : leaf.path.substr(path.size() + 1);
        if (!root.is_object()) root = Json::object();
        Json* node = &root;
        std::size_t start = 0;
        while (true) {
            std::size_t slash = rest.find('/', start);
            std::string key =
                rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (slash == std::string::npos) {
                (*node)[key] = std::move(value);
                break;
            }
            Json& next = (*node)[key];
            // A scalar met on the way down gives way to an object, so the deeper leaf wins.
            if (!next.is_object()) next = Json::object();
            node = &next;
            start = slash + 1;
        }
    }
    return root;
}

std::vector<std::string> Ancestors(const std::string& path) {
    std::vector<std::string> out;
    for (std::size_t i = path.find('/'); i != std::string::npos; i = path.find('/', i + 1)) {
        out.push_back(path.substr(0, i));
    }
    return out;
}

std::string BelowLow(const std::string& path) {
    return path + "/";
}
std::string BelowHigh(const std::string& path) {
    return path + "0";
}

}  // namespace rov::cloud::tree
