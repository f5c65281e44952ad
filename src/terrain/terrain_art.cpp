/*
 * Paints the ground textures of a terrain look in code and wraps them in materials fitted to the
 * level's planes. A look becomes a recipe of colours, shape kinds and a seed. The painters first
 * colour every pixel from noise fields, then scatter shapes such as stones, pits or blades with a
 * generator seeded from the same recipe. The material step takes those images, or flat colours
 * when there is no texture cache, and works out scales and offsets that cancel the pixel-based
 * tilings already in the mesh coordinates. The plane sizes, tilings and curve flags must therefore
 * be in the settings before a look is applied.
 */
#include "terrain/terrain_art.h"

#include <cmath>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/render/renderer.h"

namespace rov::terrain_art {

namespace {

// Sizes are in pixels, and so are the radii and row margins used below, while the numbers of
// scattered shapes are fixed. Halving this to 256 would leave 120 pebbles on a quarter of the
// area, four times as dense.
constexpr int kFrontSize = 512;
constexpr int kBandW = 256, kBandH = 64;
constexpr int kDetailTile = 128;
constexpr int kTopW = 256, kTopH = 64;
constexpr float kTau = 6.28318530718f;

enum class FrontFeature { Pebbles, Roots, Blocks, Strata, Craters };
enum class BandEdge { Tufts, Crust, Drips, Soft };
enum class TopFeature { Blades, Tracks, Gravel, Ripples, Sparkle, Pits };

// LookOf fills this by position, so the field order here and the order of its lists must change
// together. Most neighbours are plain colours, and swapping two of them would still compile. The
// seed is the base for the noise fields, which add small offsets to it, and for the shape
// generators, which multiply it.
struct Look {
    uint64_t seed;
    Color frontLow, frontHigh, frontAccent, frontDark;
    FrontFeature front;
    Color bandTop, bandBottom, bandEdge;
    BandEdge band;
    Color topBack, topFront, topMark;
    TopFeature top;
};

Look LookOf(TerrainLook l) {
    switch (l) {
        case TerrainLook::Grass:
            return {11,
                    Color::RGB(0x6f4424),
                    Color::RGB(0x9a6334),
                    Color::RGB(0xb9956c),
                    Color::RGB(0x4a2c15),
                    FrontFeature::Pebbles,
                    Color::RGB(0x86d640),
                    Color::RGB(0x3f9a2a),
                    Color::RGB(0x2b6a1d),
                    BandEdge::Tufts,
                    Color::RGB(0x5fb136),
                    Color::RGB(0x8fdc4c),
                    Color::RGB(0xb4ec74),
                    TopFeature::Blades};
        case TerrainLook::Dirt:
            return {23,
                    Color::RGB(0x643520),
                    Color::RGB(0x8e5230),
                    Color::RGB(0xa8784e),
                    Color::RGB(0x3e1f10),
                    FrontFeature::Roots,
                    Color::RGB(0xa8754a),
                    Color::RGB(0x74472a),
                    Color::RGB(0x4d2e19),
                    BandEdge::Crust,
                    Color::RGB(0xa37850),
                    Color::RGB(0xc69a68),
                    Color::RGB(0x7c5636),
                    TopFeature::Tracks};
        case TerrainLook::Rock:
            return {37,
                    Color::RGB(0x565d69),
                    Color::RGB(0x7f8793),
                    Color::RGB(0x959ca7),
                    Color::RGB(0x353a42),
                    FrontFeature::Blocks,
                    Color::RGB(0x7d9a52),
                    Color::RGB(0x4e6536),
                    Color::RGB(0x33442a),
                    BandEdge::Tufts,
                    Color::RGB(0x868a92),
                    Color::RGB(0xa9adb3),
                    Color::RGB(0x5f636a),
                    TopFeature::Gravel};
        case TerrainLook::Sand:
            return {41,
                    Color::RGB(0xc47f42),
                    Color::RGB(0xe3aa68),
                    Color::RGB(0xeec48b),
                    Color::RGB(0x975d30),
                    FrontFeature::Strata,
                    Color::RGB(0xf4d596),
                    Color::RGB(0xd9a962),
                    Color::RGB(0xb07c43),
                    BandEdge::Crust,
                    Color::RGB(0xe2b872),
                    Color::RGB(0xf6d99a),
                    Color::RGB(0xcfa35f),
                    TopFeature::Ripples};
        case TerrainLook::Snow:
            return {53,
                    Color::RGB(0x596e84),
                    Color::RGB(0x8398ad),
                    Color::RGB(0xe9f2fb),
                    Color::RGB(0x3b4a5b),
                    FrontFeature::Blocks,
                    Color::RGB(0xffffff),
                    Color::RGB(0xdbe8f5),
                    Color::RGB(0xa7c0da),
                    BandEdge::Drips,
                    Color::RGB(0xdce8f4),
                    Color::RGB(0xffffff),
                    Color::RGB(0xbcd3ea),
                    TopFeature::Sparkle};
        case TerrainLook::MoonDust:
            return {67,
                    Color::RGB(0x45484f),
                    Color::RGB(0x6b6f78),
                    Color::RGB(0x8a8e97),
                    Color::RGB(0x2c2e33),
                    FrontFeature::Craters,
                    Color::RGB(0xa3a7ae),
                    Color::RGB(0x7d818a),
                    Color::RGB(0x5a5e66),
                    BandEdge::Soft,
                    Color::RGB(0x9da1a8),
                    Color::RGB(0xc6c9ce),
                    Color::RGB(0x7f838b),
                    TopFeature::Pits};
    }
    // Reached only by a value outside the enum, such as a bad cast from an integer; it then gets
    // the grass recipe.
    return LookOf(TerrainLook::Grass);
}

// Scales brightness and leaves alpha alone. Nothing is clamped here, so a factor above 1 can push
// a light colour's channels past 1.
Color Mul(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// The result is read row by row, as y * w + x. cx and cy are the cells across and down, so unequal
// numbers stretch the pattern. Callers give each field of one image its own seed, so that the
// fields do not simply repeat one another.
std::vector<float> Noise(int w, int h, int cx, int cy, int octaves, float persistence, uint64_t seed) {
    art::NoiseParams p;
    p.cellsX = cx, p.cellsY = cy, p.octaves = octaves, p.persistence = persistence, p.seed = seed;
    return art::ValueNoise(w, h, p);
}

// Draws `draw(offset)` at the offsets that make a shape near an edge reappear at the opposite
// edge, so the image still tiles.
template <typename F>
void Wrapped(const Bitmap& img, Vector2 c, float reach, bool wrapY, F draw) {
    // At width 256, a shape at x = 254 with reach 5 is drawn there and again at x = -2, whose
    // right part fills the columns the first copy lost; the copy at x = 510 is skipped. The reach
    // must cover everything the callback draws, or a needed copy is dropped and a seam shows. With
    // wrapY off, shapes are simply cut at the top and bottom, for strips whose two long edges
    // differ.
    const float w = static_cast<float>(img.width()), h = static_cast<float>(img.height());
    for (int ox = -1; ox <= 1; ++ox)
        for (int oy = wrapY ? -1 : 0; oy <= (wrapY ? 1 : 0); ++oy) {
            const Vector2 p{c.x + ox * w, c.y + oy * h};
            if (p.x + reach < 0 || p.x - reach > w || p.y + reach < 0 || p.y - reach > h) continue;
            draw(p);
        }
}

// A stone: a soft shadow below, a body lit from the top left, a small highlight.
void Stone(Bitmap& img, Vector2 c, Vector2 r, const Look& lk, float shade) {
    // The margin of 3 has to hold the shadow, which reaches 1.4 * r.y below the centre: for radii
    // 10 and 8 that is 11.2, inside the reach of 13.
    Wrapped(img, c, std::max(r.x, r.y) + 3, true, [&](Vector2 p) {
        art::FillEllipse(img, {p.x + 0.6f, p.y + r.y * 0.35f}, {r.x * 1.05f, r.y * 1.05f},
                         lk.frontDark.WithAlpha(0.55f));
        art::FillEllipse(
            img, p, r,
            Paint::Radial({p.x - r.x * 0.35f, p.y - r.y * 0.4f}, std::max(r.x, r.y) * 1.4f,
                          Mul(lk.frontAccent, 1.1f * shade), Mul(lk.frontAccent, 0.72f * shade)));
        art::FillEllipse(img, {p.x - r.x * 0.35f, p.y - r.y * 0.4f}, {r.x * 0.3f, r.y * 0.22f},
                         Color(1, 1, 1, 0.28f));
    });
}

// The wrap is centred on the start point, so the reach is the whole length of the line. Each copy
// moves both ends by the same offset, which keeps pieces joined end to end across an edge.
void Crack(Bitmap& img, Vector2 a, Vector2 b, float thickness, Color c) {
    Wrapped(img, a, (b - a).magnitude() + thickness + 2, true,
            [&](Vector2 p) { art::DrawLine(img, p, p + (b - a), thickness, c); });
}

}  // namespace

// These names also form the texture cache keys and material names in MakeMaterials, and
// LookFromName compares against them, so they must stay distinct.
const char* LookName(TerrainLook look) {
    switch (look) {
        case TerrainLook::Grass:
            return "grass";
        case TerrainLook::Dirt:
            return "dirt";
        case TerrainLook::Rock:
            return "rock";
        case TerrainLook::Sand:
            return "sand";
        case TerrainLook::Snow:
            return "snow";
        case TerrainLook::MoonDust:
            return "moondust";
    }
    return "grass";
}

// Matches the exact spelling and case of LookName. An unknown or empty name gives no value, which
// leaves the choice of a fallback to the caller.
std::optional<TerrainLook> LookFromName(const std::string& name) {
    for (TerrainLook l : {TerrainLook::Grass, TerrainLook::Dirt, TerrainLook::Rock, TerrainLook::Sand,
                          TerrainLook::Snow, TerrainLook::MoonDust})
        if (name == LookName(l)) return l;
    return std::nullopt;
}

// Level 1 and any unlisted number get grass. Dirt is never a default, so it has to be asked for
// explicitly.
TerrainLook DefaultLookForLevel(int levelID) {
    switch (levelID) {
        case 2:
            return TerrainLook::Sand;
        case 3:
            return TerrainLook::Snow;
        case 4:
            return TerrainLook::Rock;
        case 5:
            return TerrainLook::MoonDust;
        default:
            return TerrainLook::Grass;
    }
}

// Works in two passes: the pixel loop writes the base colour, then the feature switch draws shapes
// over it. The order matters because the loop sets every pixel and would wipe out shapes drawn
// earlier.
Bitmap FrontTexture(TerrainLook look) {
    const Look lk = LookOf(look);
    const int n = kFrontSize;
    Bitmap img(n, n);
    const auto coarse = Noise(n, n, 5, 5, 5, 0.55f, lk.seed);
    const auto fine = Noise(n, n, 40, 40, 2, 0.5f, lk.seed + 1);
    const auto warp = Noise(n, n, 6, 3, 3, 0.5f, lk.seed + 2);
    const auto patches = Noise(n, n, 2, 2, 2, 0.5f, lk.seed + 3);
    // Rock: facets lit from the top left and cracks along the ridges of a second noise field.
    const bool rock = lk.front == FrontFeature::Blocks;
    // The list stays empty for looks without blocks, so facet() may be called only when rock is
    // true. Its modulo lets the lookup three pixels up and left work at the border: x = 0 reads
    // column 509.
    const auto facets = rock ? Noise(n, n, 7, 7, 3, 0.45f, lk.seed + 4) : std::vector<float>{};
    auto facet = [&](int x, int y) { return facets[size_t((y + n) % n) * n + size_t((x + n) % n)]; };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const size_t i = size_t(y) * n + x;
            float t = coarse[i] * 0.75f + fine[i] * 0.25f;
            if (lk.front == FrontFeature::Strata || lk.front == FrontFeature::Roots) {
                // Layers that repeat a whole number of times per tile, bent by noise.
                const int layers = lk.front == FrontFeature::Strata ? 8 : 5;
                // The layer count must be whole for row 511 to meet row 0: 8 layers are 64 rows
                // each. A rise of 1 in the warp field shifts the pattern by 0.35 of a layer, about
                // 22 rows for strata.
                const float band = 0.5f + 0.5f * std::sin(kTau * (layers * (y + 0.5f) / n + 0.35f * warp[i]));
                const float k = lk.front == FrontFeature::Strata ? 0.5f : 0.22f;
                // Squaring narrows the bright part of each layer, since a half-way 0.5 becomes
                // 0.25. The weights k and 1 - k add up to 1, so the mix stays in 0..1 when the
                // noise does.
                t = t * (1 - k) + band * band * k;
            }
            // Broad darker patches so the repeat is less easy to spot.
            Color c = Mul(Color::Lerp(lk.frontLow, lk.frontHigh, t), 0.9f + 0.14f * patches[i]);
            if (rock) {
                const float f = facet(x, y);
                // Treats the noise as height: ground rising toward the lower right faces the light
                // and brightens, falling ground darkens. A difference of 0.05 over the three
                // pixels already reaches the 0.7 or 1.3 limit.
                const float lit = (f - facet(x - 3, y - 3)) * 6.0f;
                c = Mul(c, Mathf::Clamp(1.0f + lit, 0.7f, 1.3f));
                // The ridge value peaks at 1 where f is 0.5, so cracks follow the noise field's
                // middle contour. Darkening starts for f within 0.47..0.53 and reaches its full 80
                // % within 0.49..0.51.
                const float ridge = 1.0f - std::fabs(2.0f * f - 1.0f);
                if (ridge > 0.94f)
                    c = Color::Lerp(c, lk.frontDark, Mathf::Clamp01((ridge - 0.94f) / 0.04f) * 0.8f);
            }
            img.SetPixel(x, y, c);
        }

    // One generator serves all the shapes of the image, so adding or removing a draw anywhere
    // changes every shape after it.
    Pcg32 rng(lk.seed * 7919u + 3u);
    switch (lk.front) {
        case FrontFeature::Pebbles:
        case FrontFeature::Roots: {
            // Roots go in before the stones so that stones lie over them. Each root is six joined
            // pieces, thinning from 1.6 to 0.7 pixels and stepping 4 to 14 pixels right each time.
            // The point may run past the image: a last piece starting at x = 582 is drawn by the
            // wrap at x = 70.
            if (lk.front == FrontFeature::Roots)
                for (int r = 0; r < 20; ++r) {
                    Vector2 p{rng.Range(0.0f, float(n)), rng.Range(0.0f, float(n))};
                    for (int s = 0; s < 6; ++s) {
                        Vector2 q = p + Vector2{rng.Range(4.0f, 14.0f), rng.Range(-5.0f, 9.0f)};
                        Crack(img, p, q, 1.6f - s * 0.18f, lk.frontDark.WithAlpha(0.55f));
                        p = q;
                    }
                }
            const int count = lk.front == FrontFeature::Pebbles ? 120 : 60;
            for (int k = 0; k < count; ++k) {
                const float r = rng.Range(2.5f, 10.0f);
                Stone(img, {rng.Range(0.0f, float(n)), rng.Range(0.0f, float(n))},
                      {r, r * rng.Range(0.55f, 0.8f)}, lk, rng.Range(0.8f, 1.1f));
            }
            break;
        }
        case FrontFeature::Blocks: {
            // Broken rock: a few boulders set in the face, and on snowy rock, snow caught in it.
            for (int k = 0; k < 26; ++k) {
                const float r = rng.Range(6.0f, 16.0f);
                Stone(img, {rng.Range(0.0f, float(n)), rng.Range(0.0f, float(n))}, {r * 1.3f, r * 0.8f}, lk,
                      rng.Range(0.7f, 0.85f));
            }
            // Rock and snow share this case, and only snow gets the extra patches. They are 1.8 *
            // r wide to each side, which the reach of 2 * r covers.
            if (look == TerrainLook::Snow)
                for (int k = 0; k < 170; ++k) {
                    const Vector2 p{rng.Range(0.0f, float(n)), rng.Range(0.0f, float(n))};
                    const float r = rng.Range(1.5f, 4.0f);
                    Wrapped(img, p, r * 2, true, [&](Vector2 q) {
                        art::FillEllipse(img, q, {r * 1.8f, r}, lk.frontAccent.WithAlpha(0.75f));
                    });
                }
            break;
        }
        case FrontFeature::Strata: {
            for (int k = 0; k < 50; ++k) {
                const float r = rng.Range(2.0f, 5.0f);
                Stone(img, {rng.Range(0.0f, float(n)), rng.Range(0.0f, float(n))}, {r * 1.4f, r * 0.8f}, lk,
                      1.0f);
            }
            break;
        }
        case FrontFeature::Craters: {
            for (int k = 0; k < 44; ++k) {
                const Vector2 p{rng.Range(0.0f, float(n)), rng.Range(0.0f, float(n))};
                const float r = rng.Range(5.0f, 20.0f);
                // The bowl sits 0.12 * r toward the lower right, so it extends 1.12 * r from the
                // crater's centre. At the largest r of 20 that is 22.4, just inside the reach of
                // 23; craters above 25 would need a larger margin.
                Wrapped(img, p, r + 3, true, [&](Vector2 q) {
                    art::FillCircle(img, q, r + 1.5f, Color(1, 1, 1, 0.10f));
                    // The lighter centre of the gradient lies on the lower right and the rim runs
                    // from light at the top left to dark opposite. This is the reverse of a
                    // stone's shading, so the shape reads as a hollow under the same light.
                    art::FillCircle(img, {q.x + r * 0.12f, q.y + r * 0.12f}, r,
                                    Paint::Radial({q.x + r * 0.35f, q.y + r * 0.35f}, r * 1.3f,
                                                  Mul(lk.frontHigh, 0.95f), Mul(lk.frontLow, 0.8f)));
                    art::FillRing(img, q, r - 1.0f, r + 1.2f,
                                  Paint::Linear({q.x - r, q.y - r}, {q.x + r, q.y + r}, Color(1, 1, 1, 0.35f),
                                                lk.frontDark.WithAlpha(0.5f)));
                });
            }
            break;
        }
    }
    return img;
}

// Finds the lower edge for each column first, then fills the rows above it and fades alpha out
// there. Rows below stay transparent, so whatever lies behind the band shows between the tufts or
// drips.
Bitmap DetailBandTexture(TerrainLook look) {
    const Look lk = LookOf(look);
    const int w = kBandW, h = kBandH;
    Bitmap img(w, h, Color::clear());
    const auto grain = Noise(w, h, 32, 4, 3, 0.5f, lk.seed + 10);
    Pcg32 rng(lk.seed * 131u + 7u);

    // The lower edge, in rows from the top, periodic across the width so the band tiles.
    std::vector<float> edge(static_cast<size_t>(w));
    const float base = h * (lk.band == BandEdge::Soft ? 0.62f : 0.5f);
    std::vector<float> phases;
    phases.reserve(4);
    // All four phases are drawn whichever edge is used. The specks below continue with the same
    // generator, so a different number of draws here would move them.
    for (int k = 0; k < 4; ++k) phases.push_back(rng.Range(0.0f, kTau));
    for (int x = 0; x < w; ++x) {
        const float u = (x + 0.5f) / w;
        float e = base;
        switch (lk.band) {
            case BandEdge::Tufts: {
                // Pointed tufts: a sawtooth of 22 teeth with uneven heights.
                const float teeth = 22.0f;
                const float f = u * teeth - std::floor(u * teeth);
                const float tooth = 1.0f - std::fabs(f * 2.0f - 1.0f);
                const float height =
                    0.55f + 0.45f * std::sin(kTau * 3 * u + phases[0]) * std::sin(kTau * 5 * u + phases[1]);
                // The wave factors 3 and 5 and the 22 teeth are whole numbers, which makes the
                // last column meet the first. With 64 rows the gaps sit near row 25, and the tips
                // reach between about row 39 and row 47 as the height varies from 0.1 to 1.
                e = base * 0.78f + tooth * tooth * h * 0.34f * (0.6f + 0.4f * height);
                break;
            }
            case BandEdge::Crust:
                e = base + h * (0.08f * std::sin(kTau * 4 * u + phases[0]) +
                                0.05f * std::sin(kTau * 11 * u + phases[1]) +
                                0.03f * std::sin(kTau * 23 * u + phases[2]));
                break;
            case BandEdge::Drips: {
                // Rounded icicle-like drips hanging from a wavy line.
                e = base * 0.8f + h * 0.04f * std::sin(kTau * 3 * u + phases[0]);
                const float drips = 9.0f;
                const float f = u * drips - std::floor(u * drips);
                // Each drip fills the middle 40 % of its ninth of the width, where f is between
                // 0.3 and 0.7, and d is 0 elsewhere. The square root makes the sides steep at the
                // root; the length varies from about 4 to 20 rows.
                const float d = std::max(0.0f, 1.0f - std::fabs(f - 0.5f) * 5.0f);
                e += h * 0.32f * std::sqrt(d) * (0.6f + 0.4f * std::sin(kTau * 2 * u + phases[1]));
                break;
            }
            case BandEdge::Soft:
                e = base + h * 0.06f * std::sin(kTau * 5 * u + phases[0]);
                break;
        }
        // A limit of 62 keeps the last row clear: its centre at 63.5 lies beyond e + 1 = 63, where
        // the fill loop stops. The edges above stay short of it at the present height, so it
        // matters when their numbers change.
        edge[size_t(x)] = std::min(e, h - 2.0f);
    }

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float e = edge[size_t(x)];
            const float py = y + 0.5f;
            if (py > e + 1.0f) continue;
            // The squared blend keeps the top colour longer: half-way to the edge only a quarter
            // of the bottom colour is mixed in.
            const float t = Mathf::Clamp01(py / std::max(1.0f, e));
            Color c = Color::Lerp(lk.bandTop, lk.bandBottom, t * t);
            const float g = grain[size_t(y) * w + x];
            c = Mul(c, 0.9f + 0.2f * g);
            // A darker rim along the ragged edge, and a bright lip along the very top.
            if (py > e - 2.5f) c = Color::Lerp(c, lk.bandEdge, Mathf::Clamp01((py - (e - 2.5f)) / 2.0f));
            // The white share is 18, 12 and 6 % in rows 0, 1 and 2. Snow's band is already white
            // at the top, so it gets none.
            if (y < 3)
                c = Color::Lerp(c, Color::white(), look == TerrainLook::Snow ? 0.0f : 0.18f * (3 - y) / 3.0f);
            // Both fades reach 0 at e + 1, the same place where the loop skips pixels, so no hard
            // step is left. The soft edge takes six rows to get there, the others a single row.
            const float cover = lk.band == BandEdge::Soft ? Mathf::Clamp01((e + 1.0f - py) / 6.0f)
                                                          : Mathf::Clamp01(e + 0.5f - py + 0.5f);
            c.a = cover;
            img.SetPixel(x, y, c);
        }
    // A few specks in the band so it is not flat.
    for (int k = 0; k < 40; ++k) {
        const float x = rng.Range(0.0f, float(w));
        // The column index is capped in case x comes out as the full width. The range keeps a
        // speck's centre four rows from the top and from the edge of its own column; if an edge
        // were too high for that, the check below drops the speck, after its radii are drawn.
        const float y = rng.Range(4.0f, edge[size_t(std::min(int(x), w - 1))] - 4.0f);
        const Vector2 r{rng.Range(0.8f, 1.8f), rng.Range(0.6f, 1.2f)};
        if (y <= 4.0f) continue;
        Wrapped(img, {x, y}, 3, false, [&](Vector2 p) {
            art::FillEllipse(img, p, r,
                             Mul(lk.bandTop, look == TerrainLook::Snow ? 0.92f : 1.18f).WithAlpha(0.6f));
        });
    }
    return img;
}

// The opaque counterpart of the band, for a detail plane that does not follow the curve. It uses
// the same two band colours but has no edge or top, because it repeats in both directions.
Bitmap DetailTileTexture(TerrainLook look) {
    const Look lk = LookOf(look);
    const int n = kDetailTile;
    const auto a = Noise(n, n, 4, 4, 4, 0.55f, lk.seed + 20);
    const auto b = Noise(n, n, 20, 20, 2, 0.5f, lk.seed + 21);
    Bitmap img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const size_t i = size_t(y) * n + x;
            img.SetPixel(x, y, Color::Lerp(lk.bandBottom, lk.bandTop, a[i] * 0.7f + b[i] * 0.3f));
        }
    return img;
}

// Tiles only along its length. Its shapes wrap sideways but not vertically, since the back and
// front rows are meant to look different.
Bitmap TopTexture(TerrainLook look) {
    const Look lk = LookOf(look);
    const int w = kTopW, h = kTopH;
    Bitmap img(w, h);
    // Streaks run along the strip: few cells along it, many across.
    const auto streak = Noise(w, h, 6, 16, 3, 0.5f, lk.seed + 30);
    const auto fine = Noise(w, h, 48, 12, 2, 0.5f, lk.seed + 31);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            // Row 0 is the back of the strip, the last row its front edge.
            const float depth = 1.0f - (y + 0.5f) / h;
            Color c = Color::Lerp(lk.topFront, lk.topBack, depth * 0.85f);
            // With noise in 0..1 the brightness runs from 0.88 to 1.12, centred on the plain
            // colour, before ripples or tracks change it.
            float k = 0.88f + 0.16f * streak[i] + 0.08f * fine[i];
            if (lk.top == TopFeature::Ripples) {
                const float u = (x + 0.5f) / w;
                // Nine whole waves fit the width, so the ripples tile. The depth term slants them
                // by 0.6 of a wave from front to back, and the streak noise bends them.
                const float r = std::sin(kTau * (9 * u + 0.25f * streak[i] + 0.6f * depth));
                k += 0.07f * r;
            }
            if (lk.top == TopFeature::Tracks) {
                // Two worn wheel tracks along the road.
                for (float centre : {0.32f, 0.68f}) {
                    // d is the distance from the track's middle in half-widths of 0.09, about 6 of
                    // the 64 rows. Darkening is 14 % in the middle, near rows 43 and 20, and falls
                    // smoothly to 0 at d = 1.
                    const float d = std::fabs(depth - centre) / 0.09f;
                    if (d < 1) k -= 0.14f * (1 - d * d);
                }
            }
            img.SetPixel(x, y, Mul(c, k));
        }

    Pcg32 rng(lk.seed * 977u + 11u);
    switch (lk.top) {
        case TopFeature::Blades:
            for (int k = 0; k < 260; ++k) {
                const Vector2 p{rng.Range(0.0f, float(w)), rng.Range(2.0f, float(h - 2))};
                const float len = rng.Range(2.0f, 5.0f);
                // Rows count downward, so the negative length points the blade toward the back of
                // the strip. Tips that pass row 0 are cut off.
                const Vector2 q = p + Vector2{rng.Range(-1.5f, 1.5f), -len};
                const bool light = rng.Below(3) != 0;
                Wrapped(img, p, len + 2, false, [&](Vector2 s) {
                    art::DrawLine(img, s, s + (q - p), 1.0f,
                                  (light ? lk.topMark : Mul(lk.topBack, 0.8f)).WithAlpha(0.7f));
                });
            }
            break;
        case TopFeature::Gravel:
        case TopFeature::Pits:
        case TopFeature::Sparkle:
        case TopFeature::Tracks:
        case TopFeature::Ripples: {
            const int count = lk.top == TopFeature::Gravel ? 320 : lk.top == TopFeature::Sparkle ? 90 : 120;
            for (int k = 0; k < count; ++k) {
                const Vector2 p{rng.Range(0.0f, float(w)), rng.Range(2.0f, float(h - 2))};
                const float r = lk.top == TopFeature::Pits ? rng.Range(1.0f, 3.2f) : rng.Range(0.6f, 1.8f);
                // This draw is made even for pits, which do not use c, and for sparkle, which
                // replaces it on the next line. Skipping it there would shift all later positions
                // of those looks.
                Color c = rng.Below(2) ? lk.topMark : Mul(lk.topFront, 1.12f);
                if (lk.top == TopFeature::Sparkle) c = rng.Below(3) ? Color::white() : lk.topMark;
                Wrapped(img, p, r + 2, false, [&](Vector2 s) {
                    if (lk.top == TopFeature::Pits) {
                        // The reach of r + 2 is tight here: the largest pit, r = 3.2, is 5.12 wide
                        // to each side against 5.2. The pale ellipse lower down is the lit front
                        // wall.
                        art::FillEllipse(img, s, {r * 1.6f, r}, Mul(lk.topBack, 0.8f).WithAlpha(0.8f));
                        art::FillEllipse(img, {s.x, s.y + r * 0.5f}, {r * 1.6f, r * 0.45f},
                                         Color(1, 1, 1, 0.25f));
                    } else {
                        art::FillEllipse(img, s, {r * 1.4f, r}, c.WithAlpha(0.75f));
                    }
                });
            }
            break;
        }
    }
    // The front edge catches the light: a thin bright line where the strip meets the face.
    for (int x = 0; x < w; ++x) {
        // Done after the scattered shapes so that none of them covers the line.
        img.SetPixel(x, h - 1, Color::Lerp(img.GetPixel(x, h - 1), Color::white(), 0.25f));
        img.SetPixel(x, h - 2, Color::Lerp(img.GetPixel(x, h - 2), Color::white(), 0.12f));
    }
    return img;
}

namespace {

// Keeps a tiling of zero, or one that is not a number, from spoiling the divisions below by using
// 1 instead. Negative tilings pass through unchanged.
float Safe(float t) {
    return std::fabs(t) > 1e-6f ? t : 1.0f;
}

// With a texture the material colour is white, so the image is not tinted; without one the
// fallback colour stands in for it.
MaterialRef NewMaterial(const std::string& name, TextureRef tex, Color fallback, int queue) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->mainTexture = std::move(tex);
    m->color = m->mainTexture ? Color::white() : fallback;
    m->wrapRepeat = true;
    m->renderQueue = queue;
    return m;
}

}  // namespace

TerrainMaterials MakeMaterials(TerrainLook look, const Settings& s, TextureCache* cache) {
    const Look lk = LookOf(look);
    const std::string prefix = std::string("terrain/") + LookName(look) + "/";
    // The flag picks both the image and its key. The separate keys matter because one look can be
    // used with either setting. Tilings are left out of the keys, since they affect the material's
    // scale and not the pixels.
    const bool band = s.DetailPlaneFollowTerrainCurve;
    TextureRef front, detail, top;
    if (cache) {
        front = cache->GetOrCreate(prefix + "front", [&] { return FrontTexture(look); });
        detail = band ? cache->GetOrCreate(prefix + "band", [&] { return DetailBandTexture(look); })
                      : cache->GetOrCreate(prefix + "detail", [&] { return DetailTileTexture(look); });
        top = cache->GetOrCreate(prefix + "top", [&] { return TopTexture(look); });
    }
    // Without a texture the size counts as 1 by 1, which keeps the divisions by px below valid.
    auto size = [](const TextureRef& t) {
        return t ? Vector2{float(t->width), float(t->height)} : Vector2{1, 1};
    };
    TerrainMaterials out;

    // Front: planar u = x*Tx/W and v = y*Ty/H; following the curve, v runs 1 at the edge to
    // -height*Ty/H at the bottom, which is spread over height/tile repeats ending on a whole
    // repeat at the edge.
    {
        const Vector2 px = size(front);
        out.main = NewMaterial(prefix + "front", front, Color::Lerp(lk.frontLow, lk.frontHigh, 0.5f), 1);
        // Multiplying the mesh's x * Tx / W by W / (Tx * tile) leaves x / tile, so the image
        // repeats every kFrontTileWorld metres whatever the tiling is.
        out.main->mainTextureScale.x = px.x / (Safe(s.MainMaterialXTiling) * kFrontTileWorld);
        if (s.MainPlaneFollowTerrainCurve) {
            const float span = 1.0f + s.MainPlaneHeight * Safe(s.MainMaterialYTiling) / px.y;
            // For a height of 20, tiling 1 and 512 rows, span is 1.039. If four tiles fit the
            // height, k is 3.85 and the offset 0.15: the edge lands on 4 and the bottom on 0. The
            // minimum of 1 shows the whole image even on a plane lower than one tile.
            const float k = std::max(1.0f, s.MainPlaneHeight / kFrontTileWorld) / span;
            out.main->mainTextureScale.y = k;
            out.main->mainTextureOffset.y = std::ceil(k) - k;
        } else {
            out.main->mainTextureScale.y = px.y / (Safe(s.MainMaterialYTiling) * kFrontTileWorld);
        }
    }
    // Detail: as a band the whole image height spans the band; otherwise planar like the front.
    {
        const Vector2 px = size(detail);
        out.detail = NewMaterial(prefix + (band ? "band" : "detail"), detail, lk.bandBottom, 2);
        out.detail->mainTextureScale.x = px.x / (Safe(s.DetailMaterialXTiling) * kDetailTileWorld);
        if (band) {
            // At height 0.8, tiling 1 and 64 rows, v runs from 1 to -0.0125; k = 0.988 and the
            // offset 0.012 map that to exactly 1 and 0. Without them the bottom would pass 0 and
            // the repeat would show the image's opposite edge there.
            const float k = 1.0f / (1.0f + s.DetailPlaneHeight * Safe(s.DetailMaterialYTiling) / px.y);
            out.detail->mainTextureScale.y = k;
            out.detail->mainTextureOffset.y = 1.0f - k;
        } else {
            out.detail->mainTextureScale.y = px.y / (Safe(s.DetailMaterialYTiling) * kDetailTileWorld);
        }
    }
    // Top: u = running length*Tx/W, v = z*Ty/H; the image height spans the strip's depth.
    {
        const Vector2 px = size(top);
        out.top = NewMaterial(prefix + "top", top, Color::Lerp(lk.topBack, lk.topFront, 0.5f), 0);
        out.top->mainTextureScale.x = px.x / (Safe(s.TopMaterialXTiling) * kTopTileWorld);
        // A strip with almost no depth is treated as 1 m deep to avoid dividing by zero.
        const float depth = s.TopPlaneHeight > 1e-4f ? s.TopPlaneHeight : 1.0f;
        out.top->mainTextureScale.y = px.y / (Safe(s.TopMaterialYTiling) * depth);
        // Measures depth from the first key vertex instead of the world origin: with z starting at
        // 3 and a depth of 1.5, z = 3 gives 0 and z = 4.5 gives 1.
        out.top->mainTextureOffset.y = -s.OriginalStartPoint.z / depth;
    }
    return out;
}

// Replaces just the three materials. Their scales are computed once from the current settings, so
// a later change to a plane height, tiling or curve flag needs another call. With no current
// renderer the materials carry flat colours.
void ApplyLook(Settings& settings, TerrainLook look) {
    Renderer* r = Renderer::Current();
    TerrainMaterials m = MakeMaterials(look, settings, r ? &r->textures() : nullptr);
    settings.MainMaterial = m.main;
    settings.DetailMaterial = m.detail;
    settings.TopMaterial = m.top;
}

}  // namespace rov::terrain_art
