#pragma once
// Things that are slow to make but follow from a recipe (painted bitmaps, synthesised sounds)
// kept on disk in the data folder, under `cache/<kind>/`, named by a hash of their recipe.
//
// A recipe is the thing's name plus what could change it without the name changing: this build
// of the game (the code that paints or synthesises) and the content of the asset files (the data
// it reads). A cache written by another build or over other assets is cleared, never trusted; an
// entry that does not decode (torn, truncated, flipped bits) is removed and made again.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rov {

class RecipeCache {
  public:
    using Bytes = std::vector<uint8_t>;

    // The payload stored for `name`, or none (absent, damaged, cache off).
    static std::optional<Bytes> Load(const std::string& kind, const std::string& name);
    // Stores a payload for `name`; failures only cost the next start its time.
    static void Store(const std::string& kind, const std::string& name, const Bytes& payload);

    // Off when there is no data folder or no way to tell builds apart. Tests switch it.
    static bool enabled();
    static void SetEnabled(bool on);
    // Forgets what it learnt about the folder, build and assets (tests, a new data folder).
    static void Reset();
    // The build identity in use; tests set their own to stand for "another version".
    static void SetBuildIdentity(std::string identity);
    // Where entries of `kind` live (empty when the cache is off).
    static std::string Folder(const std::string& kind);
};

}  // namespace rov
