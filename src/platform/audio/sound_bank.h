#pragma once
// Named sounds built from recipes the game hands in at start (the engine has none of its own).
// A recipe runs the first time its name is asked for, never before; the clip is then kept, and
// also written to the data folder's recipe cache so the next run reads it instead.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace rov {

// Builds one clip (from the synthesiser, typically); may return null.
using SoundRecipe = std::function<std::shared_ptr<AudioClip>()>;

class SoundBank {
  public:
    // Installs the recipes by name, replacing any earlier set and the clips made from it.
    static void SetRecipes(std::vector<std::pair<std::string, SoundRecipe>> recipes);
    // The clip for a name, made on first use; unknown names give null and one log line.
    static std::shared_ptr<const AudioClip> Get(const std::string& name);
    // The recipe names, in the order they were handed in.
    static const std::vector<std::string>& Names();
    static bool Has(const std::string& name);
    // Whether the clip for a name has been made (or read from the cache) yet.
    static bool IsMade(const std::string& name);
    // Drops the made clips (the clips live on in whoever still holds them); the recipes stay.
    static void Clear();
};

}  // namespace rov
