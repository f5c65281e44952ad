/*
 * Turns a sound name into a clip, doing the costly work once per name. One bank shared by the
 * whole process holds the recipes, their names in order and the clips made so far. Get looks among
 * the made clips first, then in the disk cache, and runs the recipe last, writing a fresh result
 * back to disk. SetRecipes has to come before Get, since a name without a recipe gives null.
 */
#include "platform/audio/sound_bank.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/core/log.h"
#include "platform/core/recipe_cache.h"

namespace rov {

namespace {

struct Bank {
    std::vector<std::pair<std::string, SoundRecipe>> recipes;
    std::vector<std::string> names;
    std::map<std::string, std::shared_ptr<const AudioClip>> made;
};

Bank& TheBank() {
    static Bank bank;
    return bank;
}

// Synthesised clips as the data folder's cache keeps them: channels, rate, then 16-bit samples.
std::shared_ptr<const AudioClip> CachedOnDisk(const std::string& name) {
    auto bytes = RecipeCache::Load("sound", name);
    // The header is two 4-byte integers and the rest must be whole 16-bit samples: 12 bytes hold
    // two samples, 11 are refused. Null here sends Get on to the recipe.
    if (!bytes || bytes->size() < 8 || (bytes->size() - 8) % 2 != 0) return nullptr;
    int32_t channels, rate;
    std::memcpy(&channels, bytes->data(), 4);
    std::memcpy(&rate, bytes->data() + 4, 4);
    std::vector<int16_t> samples((bytes->size() - 8) / 2);
    std::memcpy(samples.data(), bytes->data() + 8, samples.size() * 2);
    return AudioClip::FromPcm16(name, std::move(samples), channels, rate);
}

void StoreOnDisk(const std::string& name, const AudioClip& clip) {
    RecipeCache::Bytes out(8 + clip.data().size() * 2);
    int32_t channels = clip.channels(), rate = clip.frequency();
    std::memcpy(out.data(), &channels, 4);
    std::memcpy(out.data() + 4, &rate, 4);
    std::memcpy(out.data() + 8, clip.data().data(), clip.data().size() * 2);
    RecipeCache::Store("sound", name, out);
}

}  // namespace

void SoundBank::SetRecipes(std::vector<std::pair<std::string, SoundRecipe>> recipes) {
    Bank& bank = TheBank();
    bank.recipes = std::move(recipes);
    bank.names.clear();
    for (const auto& r : bank.recipes) bank.names.push_back(r.first);
    bank.made.clear();
}

std::shared_ptr<const AudioClip> SoundBank::Get(const std::string& name) {
    Bank& bank = TheBank();
    if (auto it = bank.made.find(name); it != bank.made.end()) return it->second;
    for (const auto& [n, recipe] : bank.recipes) {
        if (n != name) continue;
        std::shared_ptr<const AudioClip> clip = CachedOnDisk(name);
        if (!clip && recipe) {
            clip = recipe();
            if (clip) StoreOnDisk(name, *clip);
        }
        // A null result is stored as well, so a recipe that made nothing is not run again until
        // Clear or SetRecipes empties the map, and IsMade reports true for it.
        bank.made[name] = clip;
        return clip;
    }
    Log::Warning("audio: no sound named '{}' in the sound bank", name);
    return nullptr;
}

const std::vector<std::string>& SoundBank::Names() {
    return TheBank().names;
}

bool SoundBank::Has(const std::string& name) {
    const auto& n = TheBank().names;
    return std::find(n.begin(), n.end(), name) != n.end();
}

bool SoundBank::IsMade(const std::string& name) {
    return TheBank().made.count(name) > 0;
}

void SoundBank::Clear() {
    TheBank().made.clear();
}

}  // namespace rov
