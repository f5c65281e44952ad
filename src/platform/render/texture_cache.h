#pragma once
// Generated textures and sprites by name, made once and kept for the renderer's lifetime.
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/render/art.h"
#include "platform/render/graphics.h"

namespace rov {

class TextureCache {
  public:
    explicit TextureCache(Graphics& graphics) : graphics_(graphics) {}

    TextureRef Find(const std::string& name) const;
    // The cached texture, or one made from `make()` on the first request (or read back from the
    // data folder's cache of painted art, when this build painted it before). Null when `make`
    // produced an empty image or the texture could not be created (not cached, so a later call
    // tries again).
    TextureRef GetOrCreate(const std::string& name, const std::function<Bitmap()>& make,
                           bool linearFilter = true);
    // Replaces any texture of that name.
    TextureRef Put(const std::string& name, Bitmap image, bool linearFilter = true);

    // A sprite over the whole cached texture `name` (made by `make` when missing), cached too.
    SpriteRef GetSprite(const std::string& name, const std::function<Bitmap()>& make,
                        Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);
    SpriteRef FindSprite(const std::string& name) const;
    // The same for art of a known size that may never be shown: `make` runs (or the disk cache
    // is read) only when the sprite is first drawn. `make` is kept until then, so it must own
    // what it uses. A picture of another size than promised is refused when painted.
    SpriteRef GetLazySprite(const std::string& name, int width, int height, std::function<Bitmap()> make,
                            Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);

    void Remove(const std::string& name);
    void Clear();
    size_t size() const { return textures_.size(); }
    Graphics& graphics() { return graphics_; }

  private:
    TextureRef Upload(const std::string& name, const Bitmap& image, bool linear);
    SpriteRef MakeSprite(const std::string& name, TextureRef t, Vector2 pivot, float pixelsPerUnit);
    Graphics& graphics_;
    std::unordered_map<std::string, TextureRef> textures_;
    std::unordered_map<std::string, SpriteRef> sprites_;
};

}  // namespace rov
