/*
 * Keeps textures and sprites in two maps that share their names, and makes what is missing from
 * pixels loaded from disk or painted by the caller's function. GetSprite goes through GetOrCreate,
 * which paints and uploads at once; GetLazySprite hands the same painting step to a lazy texture
 * to run later. A hit is decided by name alone, so the other arguments count only on the first
 * request.
 */
#include "platform/render/texture_cache.h"

#include <cstring>
#include <optional>

#include "platform/core/log.h"
#include "platform/core/recipe_cache.h"

namespace rov {

TextureRef TextureCache::Find(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

namespace {

// Painted pixels as the cache keeps them: width, height, then 0xRRGGBBAA per pixel.
RecipeCache::Bytes Encode(const Bitmap& img) {
    // A 2x3 image takes 8 + 6 * 4 = 32 bytes. Numbers are stored in the machine's own byte order.
    RecipeCache::Bytes out(8 + img.pixels().size() * 4);
    uint32_t w = static_cast<uint32_t>(img.width()), h = static_cast<uint32_t>(img.height());
    std::memcpy(out.data(), &w, 4);
    std::memcpy(out.data() + 4, &h, 4);
    std::memcpy(out.data() + 8, img.pixels().data(), img.pixels().size() * 4);
    return out;
}

std::optional<Bitmap> Decode(const RecipeCache::Bytes& in) {
    if (in.size() < 8) return std::nullopt;
    uint32_t w, h;
    std::memcpy(&w, in.data(), 4);
    std::memcpy(&h, in.data() + 4, 4);
    // The length must match exactly: 2x3 needs 32 bytes. The limits are tested first and keep the
    // product at 2^30 or less, so a damaged header cannot cause a huge allocation.
    if (w == 0 || h == 0 || w > 16384 || h > 16384 || in.size() != 8 + size_t(w) * h * 4) return std::nullopt;
    Bitmap img(static_cast<int>(w), static_cast<int>(h));
    std::memcpy(img.pixels().data(), in.data() + 8, size_t(w) * h * 4);
    return img;
}

// The filter is part of the key because linear art is stored with bled edges; under one key,
// nearest art could load those altered pixels.
std::string CacheName(const std::string& name, bool linear) {
    return name + (linear ? "|linear" : "|nearest");
}

// The finished pixels of `name`: from the disk cache when this build painted them before (with
// these assets), else painted now (edges bled for linear filtering) and stored there.
Bitmap PaintOrLoad(const std::string& name, const std::function<Bitmap()>& make, bool linear) {
    if (auto bytes = RecipeCache::Load("art", CacheName(name, linear))) {
        if (auto img = Decode(*bytes)) return std::move(*img);
        Log::Warning("textures: cached '{}' does not decode; painting it again", name);
    }
    // A missing function counts as an empty picture, which is returned without being stored.
    Bitmap img = make ? make() : Bitmap();
    if (img.empty()) return img;
    // Bled before storing, so pixels loaded later need no further work.
    if (linear) img.BleedEdges();
    RecipeCache::Store("art", CacheName(name, linear), Encode(img));
    return img;
}

}  // namespace

TextureRef TextureCache::GetOrCreate(const std::string& name, const std::function<Bitmap()>& make,
                                     bool linear) {
    if (auto t = Find(name)) return t;
    Bitmap img = PaintOrLoad(name, make, linear);
    if (img.empty()) {
        Log::Warning("textures: '{}' produced an empty image; nothing cached", name);
        return nullptr;
    }
    return Upload(name, img, linear);
}

SpriteRef TextureCache::GetLazySprite(const std::string& name, int width, int height,
                                      std::function<Bitmap()> make, Vector2 pivot, float pixelsPerUnit) {
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
    // A texture already held under this name is used as it is; the promised size and make are then
    // ignored.
    TextureRef t = Find(name);
    if (!t) {
        // The function owns copies of all it needs and does not capture the cache, so it can still
        // run after the entry is removed.
        t = graphics_.CreateLazyTexture(
            width, height, name, true, [name, width, height, make = std::move(make)] {
                Bitmap img = PaintOrLoad(name, make, true);
                // Also catches a failed painting, whose 0x0 image differs from any real size. The
                // empty vector means no pixels.
                if (img.width() != width || img.height() != height) {
                    Log::Warning("textures: '{}' painted {}x{}, not the promised {}x{}; not shown", name,
                                 img.width(), img.height(), width, height);
                    return std::vector<uint32_t>();
                }
                return std::move(img.pixels());
            });
        if (!t) return nullptr;
        // Registered before it is painted, so Find and GetOrCreate can return it while its pixels
        // are still pending.
        textures_[name] = t;
    }
    return MakeSprite(name, std::move(t), pivot, pixelsPerUnit);
}

// Replaces any sprite of that name. A scale of zero or less becomes 100, which keeps later
// divisions by it valid.
SpriteRef TextureCache::MakeSprite(const std::string& name, TextureRef t, Vector2 pivot,
                                   float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(t);
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    s->name = name;
    sprites_[name] = s;
    return s;
}

// Bleeding changes only this function's own copy of the image. Nothing goes to the disk cache, and
// an empty image leaves the old texture in place.
TextureRef TextureCache::Put(const std::string& name, Bitmap image, bool linear) {
    if (image.empty()) return nullptr;
    if (linear) image.BleedEdges();
    return Upload(name, image, linear);
}

TextureRef TextureCache::Upload(const std::string& name, const Bitmap& image, bool linear) {
    TextureRef t = graphics_.CreateTexture(image.width(), image.height(), image.pixels(), name, linear);
    // Returns before either map is touched, so a failed upload keeps the previous texture and
    // sprite.
    if (!t) return nullptr;
    textures_[name] = t;
    sprites_.erase(name);  // a sprite over the old texture would show stale pixels
    return t;
}

SpriteRef TextureCache::GetSprite(const std::string& name, const std::function<Bitmap()>& make, Vector2 pivot,
                                  float pixelsPerUnit) {
    // A second call with another pivot or scale still gets the first sprite.
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
    TextureRef t = GetOrCreate(name, make);
    if (!t) return nullptr;
    return MakeSprite(name, std::move(t), pivot, pixelsPerUnit);
}

SpriteRef TextureCache::FindSprite(const std::string& name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : it->second;
}

// Drops only the cache's references; a sprite held elsewhere keeps itself and its texture alive.
void TextureCache::Remove(const std::string& name) {
    textures_.erase(name);
    sprites_.erase(name);
}

void TextureCache::Clear() {
    textures_.clear();
    sprites_.clear();
}

}  // namespace rov
