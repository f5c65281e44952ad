#pragma once
// Drawing a big picture in parts: the rectangles of it that hold anything, split into the fully
// opaque ones (copied without blending) and the rest (blended); fully transparent areas are
// left out. See Texture::drawInParts.
#include <cstdint>
#include <vector>

#include "platform/render/graphics.h"

namespace rov {

struct PictureRun {
    int x = 0, y = 0, w = 0, h = 0;
    bool opaque = false;
};

// Cuts a picture (0xAARRGGBB, `pitch` pixels per row) into bands of `bandRows` rows and each
// band into runs of columns that are all transparent, all opaque or mixed; returns the opaque
// and mixed runs, with runs of the same columns in consecutive bands joined. A pixel counts as
// transparent or opaque only if every pixel within `margin` of it is too (a filtered copy reads
// its neighbours). Transparent and opaque runs narrower than `minRun` are drawn as mixed: each
// run is a call of its own, and a short one costs more than blending it.
std::vector<PictureRun> CutByCoverage(const uint32_t* argb, int w, int h, int pitch, int margin, int bandRows,
                                      int minRun);

// The pieces of one texture drawn in parts: per source region and drawn size, the runs and, on
// the software renderer, a copy of the region already scaled to that size.
struct TextureParts {
    struct Copy {
        PixelRect src;
        int w = 0, h = 0;
        SDL_Texture* scaled = nullptr;  // null: the runs index the texture itself (at src)
        int blendMode = -1;
        std::vector<PictureRun> runs;
        uint64_t lastUse = 0;
    };
    std::vector<Copy> copies;
    uint64_t uses = 0;
    bool failed = false;  // no target textures here: the picture is drawn whole
    TextureParts() = default;
    TextureParts(const TextureParts&) = delete;
    TextureParts& operator=(const TextureParts&) = delete;
    ~TextureParts();
};

}  // namespace rov
