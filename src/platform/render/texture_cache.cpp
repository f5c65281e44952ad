#include "platform/render/texture_cache.h"

#include "platform/core/log.h"

namespace rov {

TextureRef TextureCache::Find(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

TextureRef TextureCache::GetOrCreate(const std::string& name, const std::function<Bitmap()>& make,
                                     bool linear) {
    if (auto t = Find(name)) return t;
    Bitmap img = make ? make() : Bitmap();
    if (img.empty()) {
        Log::Warning("textures: '{}' produced an empty image; nothing cached", name);
        return nullptr;
    }
    return Put(name, std::move(img), linear);
}

TextureRef TextureCache::Put(const std::string& name, Bitmap image, bool linear) {
    if (image.empty()) return nullptr;
    if (linear) image.BleedEdges();
    TextureRef t = graphics_.CreateTexture(image.width(), image.height(), image.pixels(), name, linear);
    if (!t) return nullptr;
    textures_[name] = t;
    sprites_.erase(name);  // a sprite over the old texture would show stale pixels
    return t;
}

SpriteRef TextureCache::GetSprite(const std::string& name, const std::function<Bitmap()>& make, Vector2 pivot,
                                  float pixelsPerUnit) {
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
    TextureRef t = GetOrCreate(name, make);
    if (!t) return nullptr;
    auto s = std::make_shared<Sprite>();
    s->texture = t;
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    s->name = name;
    sprites_[name] = s;
    return s;
}

SpriteRef TextureCache::FindSprite(const std::string& name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : it->second;
}

void TextureCache::Remove(const std::string& name) {
    textures_.erase(name);
    sprites_.erase(name);
}

void TextureCache::Clear() {
    textures_.clear();
    sprites_.clear();
}

}  // namespace rov
