// The vehicles' drawings: bodies per look and paint, wheels, and a dev driver. Drawn once on the
// CPU with the art toolkit and cached as textures by name.
#include <cmath>
#include <string>

#include "garage/vehicle_art.h"
#include "platform/render/art.h"
#include "platform/render/renderer.h"
#include "platform/render/texture_cache.h"

namespace rov {
namespace {

// Turns a vehicle's spec into its geometry and its pictures. ShapeOf scales the look's cabin
// outline to the body and derives seat, head, roof and engine points from it; that shape is then
// passed to MakeVehicleArt, which registers one body sprite per skin and two wheel sprites.
// DrawBody paints a body in layers through a Page, which maps body units to pixels, so later
// shapes cover earlier ones and the order of calls is part of the drawing. Sprites go through the
// current renderer's texture cache under a name, and without a renderer the results stay empty.
struct CabinLook {
    // Corners above the main box: x in units at the reference length 2.3 (scaled to the body),
    // y as a share of the cabin height. Counter-clockwise from the rear foot.
    std::vector<Vector2> corners;
    // Unlike the x values, this is not scaled with the body, so a longer vehicle gets a longer
    // cabin of the same height.
    float height;  // cabin height in units
    float seatX;   // reference units, like the corners
    bool openTop;
};

// Corner order matters to the callers: index 0 is the rear foot, where the pickup's bed ends, and
// indices 1 and 2 are the front foot and front roof corner, which the trekker's windshield uses.
// Each outline needs a corner at y = 1, because ShapeOf finds the roof from those. A name not
// listed gets the last row's proportions, but DrawBody adds the trekker's details only on an exact
// match.
CabinLook LookOf(const std::string& look) {
    if (look == "pickup") return {{{-0.22f, 0}, {0.6f, 0}, {0.42f, 1}, {-0.22f, 1}}, 0.62f, 0.12f, false};
    if (look == "buggy") return {{{-0.6f, 0}, {0.34f, 0}, {0.06f, 1}, {-0.48f, 1}}, 0.62f, -0.2f, true};
    if (look == "rally")
        return {{{-0.98f, 0}, {0.52f, 0}, {0.16f, 1}, {-0.62f, 1}, {-0.92f, 0.45f}}, 0.52f, -0.2f, false};
    if (look == "volt")
        return {{{-0.78f, 0}, {0.62f, 0}, {0.36f, 0.8f}, {-0.06f, 1}, {-0.62f, 0.8f}}, 0.62f, -0.12f, false};
    if (look == "monster") return {{{-0.48f, 0}, {0.48f, 0}, {0.3f, 1}, {-0.48f, 1}}, 0.6f, -0.1f, false};
    if (look == "bolt") return {{{-0.85f, 0}, {0.74f, 0}, {0.04f, 1}, {-0.58f, 1}}, 0.46f, -0.22f, false};
    if (look == "racer") return {{{-0.74f, 0}, {0.58f, 0}, {0.1f, 1}, {-0.52f, 1}}, 0.48f, -0.2f, false};
    return {{{-0.58f, 0}, {0.38f, 0}, {0.16f, 1}, {-0.58f, 1}}, 0.64f, -0.2f, true};  // trekker
}

Color Lighter(Color c, float t) {
    return Color::Lerp(c, Color::white(), t);
}
Color Darker(Color c, float t) {
    return Color::Lerp(c, Color::black(), t);
}

// Unit coordinates (y up, body frame) onto the pixels of one image (y down).
struct Page {
    // The image, minX and maxY must be set before anything is drawn: minX is the unit x of the
    // left edge and maxY the unit y of the top edge.
    rov::Bitmap img;
    float minX = 0, maxY = 0, ppu = kArtPixelsPerUnit;
    // With minX -0.25 and maxY 0.72 at 160 pixels per unit, the body origin lands on pixel (40,
    // 115.2). The y term is subtracted from maxY because pixel rows grow downwards.
    Vector2 P(Vector2 u) const { return {(u.x - minX) * ppu, (maxY - u.y) * ppu}; }
    // For lengths such as radii and line widths, which scale but must not be shifted or flipped.
    float S(float u) const { return u * ppu; }
    std::vector<Vector2> P(const std::vector<Vector2>& pts) const {
        std::vector<Vector2> out;
        out.reserve(pts.size());
        for (Vector2 p : pts) out.push_back(P(p));
        return out;
    }
    // A box given by two corners in units.
    Rect Box(Vector2 a, Vector2 b) const {
        // The y flip swaps which corner is on top, so the minimum and absolute difference are
        // taken after the mapping. Callers may give the two corners in any order.
        Vector2 pa = P(a), pb = P(b);
        return {std::min(pa.x, pb.x), std::min(pa.y, pb.y), std::fabs(pb.x - pa.x), std::fabs(pb.y - pa.y)};
    }
};

// Signed distance from p to a box with centre c and half extents `half`: negative inside, zero on
// the edge, positive outside. For half (2, 1), the centre gives q = (-2, -1) and so -1, the
// distance to the nearest side; the point (5, 5) gives q = (3, 4) and so 5, the distance to the
// corner.
float BoxDistance(Vector2 p, Vector2 c, Vector2 half) {
    float qx = std::fabs(p.x - c.x) - half.x, qy = std::fabs(p.y - c.y) - half.y;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f);
}

// The polygon shrunk towards the middle of its box by `inset` units on every side.
std::vector<Vector2> Inset(const std::vector<Vector2>& pts, float inset) {
    Rect b = art::BoundsOfPoints(pts);
    Vector2 c = b.center();
    // Scaling about the box centre moves the box's sides by exactly `inset`, while a slanted edge
    // moves by a different amount. A width of 1.0 with inset 0.075 gives 0.85. A box too narrow
    // for the inset is halved instead, which also keeps the factor from turning negative and
    // avoids dividing by a zero width.
    float sx = b.width > 2 * inset ? (b.width - 2 * inset) / b.width : 0.5f;
    float sy = b.height > 2 * inset ? (b.height - 2 * inset) / b.height : 0.5f;
    std::vector<Vector2> out;
    out.reserve(pts.size());
    for (Vector2 p : pts) out.push_back({c.x + (p.x - c.x) * sx, c.y + (p.y - c.y) * sy});
    return out;
}

// Replaces (not blends) the pixels inside the polygon with `glass`, anti-aliased at the edge.
void CutWindow(Page& pg, const std::vector<Vector2>& window, Color glass) {
    // The mask has the same size as the page, so index i means the same pixel in both, and the
    // alpha of the white polygon serves as the coverage.
    rov::Bitmap mask(pg.img.width(), pg.img.height());
    art::FillPolygon(mask, pg.P(window), Color::white());
    std::vector<uint32_t>& px = pg.img.pixels();
    const std::vector<uint32_t>& mk = mask.pixels();
    for (size_t i = 0; i < px.size(); ++i) {
        const float a = UnpackRGBA(mk[i]).a;
        if (a <= 0.0f) continue;
        // Coverage 1 leaves exactly the glass colour, its low alpha included, where a normal fill
        // would leave the opaque shell below. Coverage 0.5 on the rim lands halfway between paint
        // and glass.
        px[i] = PackRGBA(Color::Lerp(UnpackRGBA(px[i]), glass, a));
    }
}

// The outline is one unit high and half a unit wide around its centre, so `size` is the height:
// 0.5 gives a bolt 0.5 high and 0.25 wide. The points are in body units with y up and are flipped
// only by P.
void Lightning(Page& pg, Vector2 at, float size, Color c) {
    std::vector<Vector2> bolt = {{0.05f, 0.5f},  {-0.25f, -0.05f}, {-0.02f, -0.05f},
                                 {-0.1f, -0.5f}, {0.25f, 0.1f},    {0.02f, 0.1f}};
    for (Vector2& p : bolt) p = at + p * size;
    art::FillPolygon(pg.img, pg.P(bolt), c);
}

// Tyre, rim and hub are full discs, so they must be drawn from the largest to the smallest.
void SpareWheel(Page& pg, Vector2 at, float r) {
    art::FillCircle(pg.img, pg.P(at), pg.S(r), Color::RGB(0x1E1E1E));
    art::FillCircle(pg.img, pg.P(at), pg.S(r * 0.55f), Color::RGB(0x8A8F96));
    art::FillCircle(pg.img, pg.P(at), pg.S(r * 0.18f), Color::RGB(0x3A3D42));
}

// Paints everything but the wheels, which are sprites of their own. The order is cabin, lower
// body, wheel wells, lights and bumpers, details by look, then the exhaust. Parts may stick out of
// the main box, but only within the margin that MakeVehicleArt leaves around it; the trekker's
// spare wheel reaches furthest back, 0.22 beyond the rear edge.
void DrawBody(Page& pg, const VehicleSpec& v, const VehicleShape& s, Color paint) {
    const float hL = v.body.x / 2, hH = v.body.y / 2, top = s.top;
    const Color ink = Color::RGB(0x1F2328);
    const Color trim = v.trim;
    const Color glass = Color::RGB(0xBFE6FF, 0.32f);
    const float outline = pg.S(0.025f);
    const bool round = v.look == "volt";

    // Roof and cage behind the body so the lower body's top edge stays crisp.
    std::vector<Vector2> cabin = s.cabin;
    if (!s.openTop) {
        // The full outline in ink and the slightly smaller shell on top leave a dark rim without a
        // separate stroke.
        art::FillPolygon(pg.img, pg.P(cabin), ink);
        std::vector<Vector2> shell = Inset(cabin, 0.02f);
        art::FillPolygon(
            pg.img, pg.P(shell),
            Paint::Linear(pg.P({0, top + s.cabinHeight}), pg.P({0, top}), Lighter(paint, 0.25f), paint));
        std::vector<Vector2> window = Inset(cabin, 0.075f);
        // Keeps a strip of door below the glass. A cabin higher than 0.15 already has its sill at
        // top + 0.075 from the inset, so the clamp takes effect only for a lower cabin or a
        // smaller inset.
        for (Vector2& p : window) p.y = std::max(p.y, top + 0.05f);
        // Cut the window out so the driver shows through a light tint.
        CutWindow(pg, window, glass);
        Rect wb = art::BoundsOfPoints(window);
        art::DrawLine(pg.img, pg.P({wb.x + wb.width * 0.55f, wb.y + wb.height * 0.9f}),
                      pg.P({wb.x + wb.width * 0.75f, wb.y + wb.height * 0.15f}), pg.S(0.05f),
                      Color(1, 1, 1, 0.28f));
        // Pillar between the doors, behind the driver's head.
        float pillarX = std::max(wb.x + 0.06f, s.seat.x - 0.24f);
        // The pillar follows the seat but stays at least 0.06 inside the window's rear edge. At
        // body length 2.3 the rally's seat puts it at -0.44, while the pickup's seat would give
        // -0.12 and the window edge moves it to -0.085.
        art::DrawLine(pg.img, pg.P({pillarX, top + 0.02f}),
                      pg.P({pillarX + 0.03f, top + s.cabinHeight - 0.04f}), pg.S(0.05f), Darker(paint, 0.1f));
    } else {
        // Tube cage: every edge but the bottom, with a brace.
        std::vector<Vector2> cage(cabin.begin(), cabin.end());
        for (size_t i = 1; i < cage.size(); ++i)
            art::DrawLine(pg.img, pg.P(cage[i - 1]), pg.P(cage[i]), pg.S(0.07f), ink);
        art::DrawLine(pg.img, pg.P(cage.back()), pg.P(cage.front()), pg.S(0.07f), ink);
        // The trim is a second pass over the finished ink tubes. Drawing ink and trim edge by edge
        // would let the next tube's ink cut across the trim at every joint.
        for (size_t i = 1; i < cage.size(); ++i)
            art::DrawLine(pg.img, pg.P(cage[i - 1]), pg.P(cage[i]), pg.S(0.04f), trim);
        art::DrawLine(pg.img, pg.P(cage.back()), pg.P(cage.front()), pg.S(0.04f), trim);
        if (v.look == "trekker") {
            // Windshield on the front edge of the frame.
            Vector2 a = cabin[1], b = cabin[2];
            // a and b are the front foot and the front roof corner, so this pane depends on the
            // corner order in LookOf.
            std::vector<Vector2> ws = {a + Vector2{-0.05f, 0.02f}, a + Vector2{0.02f, 0.02f},
                                       b + Vector2{0.02f, 0}, b + Vector2{-0.06f, 0}};
            art::FillPolygon(pg.img, pg.P(ws), Color::RGB(0xBFE6FF, 0.45f));
            art::StrokePolygon(pg.img, pg.P(ws), pg.S(0.025f), ink);
        }
    }

    // Lower body.
    Rect body = pg.Box({-hL, top}, {hL, -hH});
    // The volt gets twice the corner radius of the others.
    const float radius = pg.S(round ? 0.2f : 0.1f);
    art::FillRoundedRect(pg.img, body, radius, ink);
    // Values here are already pixels: the outline is 0.025 units, or 4 pixels, on each side.
    // Taking the same amount off the radius, 16 to 12 for most looks, keeps the rim evenly wide
    // around the corners.
    Rect inner{body.x + outline, body.y + outline, body.width - 2 * outline, body.height - 2 * outline};
    art::FillRoundedRect(
        pg.img, inner, std::max(1.0f, radius - outline),
        Paint::Linear(pg.P({0, top}), pg.P({0, -hH}), Lighter(paint, 0.18f), Darker(paint, 0.22f)));
    // Wheel wells: the dark gap around each tyre, inside the body only.
    const Vector2 bodyC = pg.P({0, 0}), bodyHalf{pg.S(hL), pg.S(hH)};
    for (float wx : {v.rearWheelX, v.frontWheelX}) {
        Vector2 c = pg.P({wx, v.wheelY});
        // Leaves 0.07 units, about 11 pixels, of dark gap around the tyre.
        float r = pg.S(v.wheelRadius + 0.07f);
        // The last four arguments limit the fill to the circle's box plus 2 pixels, which leaves
        // room for the soft edge.
        art::FillDistance(
            pg.img,
            [=](float x, float y) {
                // The larger of two signed distances is the overlap of the two shapes, so the
                // circle is cut off where it leaves the body. The added 0.5 pulls the box in by
                // half a pixel, which keeps the soft edge from spilling past the body's outline.
                // The box here has square corners, not the body's rounded ones.
                float dc = std::sqrt((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y)) - r;
                return std::max(dc, BoxDistance({x, y}, bodyC, bodyHalf) + 0.5f);
            },
            Color::RGB(0x15181C), static_cast<int>(c.x - r - 2), static_cast<int>(c.y - r - 2),
            static_cast<int>(c.x + r + 2), static_cast<int>(c.y + r + 2));
    }
    // Shine along the top edge and a door seam.
    art::DrawLine(pg.img, pg.P({-hL + 0.12f, top - 0.05f}), pg.P({hL - 0.12f, top - 0.05f}), pg.S(0.03f),
                  Color(1, 1, 1, 0.35f));
    // Placed relative to the seat rather than the body, so the door stays by the driver in every
    // look.
    art::DrawLine(pg.img, pg.P({s.seat.x + 0.25f, top - 0.06f}), pg.P({s.seat.x + 0.25f, -hH + 0.12f}),
                  pg.S(0.018f), Darker(paint, 0.35f));
    // Lights and bumpers.
    art::FillRoundedRect(pg.img, pg.Box({hL - 0.1f, top - 0.08f}, {hL + 0.01f, top - 0.2f}), pg.S(0.04f),
                         Color::RGB(0xFFF3B0));
    art::FillRoundedRect(pg.img, pg.Box({-hL - 0.01f, top - 0.08f}, {-hL + 0.08f, top - 0.2f}), pg.S(0.03f),
                         Color::RGB(0xE53935));
    const Color bumper =
        v.look == "pickup" || v.look == "monster" ? Color::RGB(0xC9CED6) : Darker(trim, 0.1f);
    // Both bumpers reach 0.06 past the body and 0.16 back over it, mirrored front to rear.
    art::FillRoundedRect(pg.img, pg.Box({hL - 0.16f, -hH + 0.16f}, {hL + 0.06f, -hH + 0.02f}), pg.S(0.05f),
                         bumper);
    art::FillRoundedRect(pg.img, pg.Box({-hL - 0.06f, -hH + 0.16f}, {-hL + 0.16f, -hH + 0.02f}), pg.S(0.05f),
                         bumper);

    // What makes each one itself.
    if (v.look == "trekker") {
        SpareWheel(pg, {-hL - 0.02f, 0.02f}, 0.2f);
        for (int i = 0; i < 3; ++i) {
            float x = hL - 0.2f - i * 0.06f;
            art::DrawLine(pg.img, pg.P({x, top - 0.1f}), pg.P({x, top - 0.26f}), pg.S(0.025f),
                          Darker(paint, 0.5f));
        }
    } else if (v.look == "pickup") {
        // The bed ends 0.04 behind the cabin's rear foot. At length 2.3 the foot is at -0.22, so
        // the bed runs from -1.13 to -0.26 and grows with the body.
        float bedEnd = s.cabin.front().x - 0.04f;
        art::FillRoundedRect(pg.img, pg.Box({-hL + 0.02f, top + 0.14f}, {bedEnd, top - 0.02f}), pg.S(0.03f),
                             ink);
        // Smaller than the ink box by 0.03 at the sides and top, which forms the outline.
        art::FillRoundedRect(pg.img, pg.Box({-hL + 0.05f, top + 0.11f}, {bedEnd - 0.03f, top}), pg.S(0.02f),
                             Lighter(paint, 0.1f));
        art::DrawLine(pg.img, pg.P({-hL + 0.1f, top + 0.05f}), pg.P({bedEnd - 0.08f, top + 0.05f}),
                      pg.S(0.02f), Darker(paint, 0.3f));
    } else if (v.look == "buggy") {
        art::FillRoundedRect(pg.img, pg.Box({-hL + 0.05f, top + 0.22f}, {-hL + 0.5f, top - 0.02f}),
                             pg.S(0.05f), Color::RGB(0x6B7178));
        // The ribs sit at 0.12, 0.25 and 0.38 from the rear edge, inside the block that spans 0.05
        // to 0.5.
        for (int i = 0; i < 3; ++i) {
            float x = -hL + 0.12f + i * 0.13f;
            art::DrawLine(pg.img, pg.P({x, top + 0.18f}), pg.P({x, top + 0.02f}), pg.S(0.02f),
                          Color::RGB(0x3A3F45));
        }
        art::FillPolygon(
            pg.img,
            pg.P(std::vector<Vector2>{{hL - 0.5f, -hH}, {hL + 0.05f, -hH + 0.02f}, {hL - 0.1f, -hH - 0.06f}}),
            Color::RGB(0x9AA1A9));
    } else if (v.look == "rally") {
        art::FillRoundedRect(pg.img, pg.Box({-hL + 0.05f, 0.06f}, {hL - 0.05f, -0.06f}), pg.S(0.02f), trim);
        // White, ink and white discs on one centre make a ringed roundel, again the largest first.
        // It covers the trim stripe drawn just before.
        art::FillCircle(pg.img, pg.P({s.seat.x + 0.02f, -0.02f}), pg.S(0.15f), Color::white());
        art::FillCircle(pg.img, pg.P({s.seat.x + 0.02f, -0.02f}), pg.S(0.12f), ink);
        art::FillCircle(pg.img, pg.P({s.seat.x + 0.02f, -0.02f}), pg.S(0.09f), Color::white());
        // A "4" in the roundel.
        const Vector2 n = {s.seat.x + 0.02f, -0.02f};
        art::DrawLine(pg.img, pg.P(n + Vector2{0.03f, 0.06f}), pg.P(n + Vector2{0.03f, -0.06f}), pg.S(0.022f),
                      ink);
        art::DrawLine(pg.img, pg.P(n + Vector2{0.03f, 0.06f}), pg.P(n + Vector2{-0.04f, -0.02f}),
                      pg.S(0.022f), ink);
        art::DrawLine(pg.img, pg.P(n + Vector2{-0.04f, -0.02f}), pg.P(n + Vector2{0.05f, -0.02f}),
                      pg.S(0.022f), ink);
    } else if (v.look == "volt") {
        // The bolt's rear tip falls at seat + 0.325, just clear of the door seam at seat + 0.25.
        Lightning(pg, {s.seat.x + 0.45f, -0.02f}, 0.5f, Color::RGB(0xFFE14D));
        art::FillCircle(pg.img, pg.P({-hL + 0.3f, top - 0.16f}), pg.S(0.05f), Color::RGB(0x1F2328));
        art::FillCircle(pg.img, pg.P({-hL + 0.3f, top - 0.16f}), pg.S(0.025f), Color::RGB(0x5CFFB0));
    } else if (v.look == "monster") {
        // Flames start 0.28 apart but are up to 0.55 long, so each later one covers part of the
        // tail of the one in front. The colours alternate, with the odd one in the lighter shade.
        for (int i = 0; i < 3; ++i) {
            float x0 = hL - 0.15f - i * 0.28f;
            std::vector<Vector2> flame = {{x0, top - 0.06f},
                                          {x0 - 0.5f, top - 0.12f},
                                          {x0 - 0.25f, top - 0.2f},
                                          {x0 - 0.55f, top - 0.3f},
                                          {x0, -hH + 0.16f}};
            art::FillPolygon(pg.img, pg.P(flame), i % 2 ? Color::RGB(0xFFB000) : Color::RGB(0xFF5A1F));
        }
        // The offsets are -0.27, -0.09, 0.09 and 0.27, which centres the row on the roof.
        for (int i = 0; i < 4; ++i)
            art::FillCircle(pg.img, pg.P({s.roofCenter.x - 0.27f + i * 0.18f, s.roofCenter.y + 0.06f}),
                            pg.S(0.05f), Color::RGB(0xFFE27A));
    } else if (v.look == "bolt") {
        art::DrawLine(pg.img, pg.P({-hL + 0.1f, -0.02f}), pg.P({hL - 0.08f, 0.04f}), pg.S(0.035f), trim);
        // A wide, mostly transparent line over the thin one gives the stripe its glow.
        art::DrawLine(pg.img, pg.P({-hL + 0.1f, -0.02f}), pg.P({hL - 0.08f, 0.04f}), pg.S(0.09f),
                      trim.WithAlpha(0.25f));
        Lightning(pg, {-0.05f, -0.05f}, 0.26f, trim);
    } else if (v.look == "racer") {
        art::FillRoundedRect(pg.img, pg.Box({-hL + 0.05f, top - 0.06f}, {hL - 0.05f, top - 0.14f}),
                             pg.S(0.02f), trim);
        art::FillRoundedRect(pg.img, pg.Box({-hL + 0.05f, top - 0.18f}, {hL - 0.05f, top - 0.24f}),
                             pg.S(0.02f), trim);
        // Wing on two struts.
        art::DrawLine(pg.img, pg.P({-hL + 0.16f, top}), pg.P({-hL + 0.12f, top + 0.22f}), pg.S(0.04f), ink);
        // The wing is an ink slab with a slightly smaller painted slab on it, the same outline
        // method as the body.
        art::FillRoundedRect(pg.img, pg.Box({-hL - 0.04f, top + 0.3f}, {-hL + 0.42f, top + 0.2f}),
                             pg.S(0.03f), ink);
        art::FillRoundedRect(pg.img, pg.Box({-hL - 0.02f, top + 0.28f}, {-hL + 0.4f, top + 0.23f}),
                             pg.S(0.02f), Darker(paint, 0.05f));
        art::FillRoundedRect(pg.img, pg.Box({hL * 0.3f, top + 0.08f}, {hL * 0.3f + 0.35f, top - 0.01f}),
                             pg.S(0.03f), ink);
    }
    // Exhaust pipe on the engines that pop.
    if (v.shouldPop) {
        // Drawn last so that it lies over the rear bumper. Its middle is at -hH + 0.1, the same
        // height as the exhaust point in ShapeOf, so a change to one needs the other.
        art::FillRoundedRect(pg.img, pg.Box({-hL - 0.12f, -hH + 0.15f}, {-hL + 0.08f, -hH + 0.05f}),
                             pg.S(0.04f), Color::RGB(0xB0B7BF));
        art::FillCircle(pg.img, pg.P({-hL - 0.1f, -hH + 0.1f}), pg.S(0.035f), Color::RGB(0x2A2D31));
    }
}

rov::Bitmap WheelImage(float radius, Color rimLight, Color rimDark) {
    const float ppu = kArtPixelsPerUnit;
    // Two spare pixels on each side keep the soft rim from being cut. Radius 0.25 gives 80 + 4 =
    // 84 pixels, with the centre at 42.
    const int size = static_cast<int>(std::ceil(radius * 2 * ppu)) + 4;
    rov::Bitmap img(size, size);
    const Vector2 c{size / 2.0f, size / 2.0f};
    const float r = radius * ppu;
    art::FillCircle(img, c, r, Color::RGB(0x1B1D20));
    // Tread blocks.
    for (int i = 0; i < 18; ++i) {
        // 18 blocks, one every 20 degrees, kept between 0.84 and 0.97 of the radius so that they
        // stay on the tyre.
        float a = i * (2 * Mathf::PI / 18);
        Vector2 d{std::cos(a), std::sin(a)};
        art::DrawLine(img, c + d * (r * 0.84f), c + d * (r * 0.97f), r * 0.1f, Color::RGB(0x30343A));
    }
    // This dark disc is slightly larger than the rim that follows and shows as a ring around it.
    // Spokes and hub then go over the rim.
    art::FillCircle(img, c, r * 0.62f, Color::RGB(0x0F1113));
    art::FillCircle(img, c, r * 0.56f,
                    Paint::Radial(c - Vector2{r * 0.15f, r * 0.15f}, r * 0.7f, rimLight, rimDark));
    for (int i = 0; i < 5; ++i) {
        float a = i * (2 * Mathf::PI / 5) + 0.3f;
        Vector2 d{std::cos(a), std::sin(a)};
        art::DrawLine(img, c + d * (r * 0.16f), c + d * (r * 0.5f), r * 0.12f, Darker(rimDark, 0.35f));
    }
    art::FillCircle(img, c, r * 0.17f, Darker(rimDark, 0.5f));
    art::FillCircle(img, c, r * 0.08f, rimLight);
    art::FillRing(img, c, r * 0.56f, r * 0.6f, Color(1, 1, 1, 0.25f));
    return img;
}

// Returns null without a renderer. The name is the cache key, so two different drawings must not
// share one.
SpriteRef VehicleSprite(const std::string& name, const std::function<rov::Bitmap()>& make, Vector2 pivot) {
    Renderer* renderer = Renderer::Current();
    if (!renderer) return nullptr;
    return renderer->textures().GetSprite(name, make, pivot, kArtPixelsPerUnit);
}

}  // namespace

VehicleShape ShapeOf(const VehicleSpec& model) {
    const CabinLook look = LookOf(model.look);
    // The corner tables are written for a body 2.3 long. A body of 2.76 gives 1.2, which moves the
    // trekker's front foot from 0.38 to 0.456.
    const float scale = model.body.x / 2.3f;
    VehicleShape s;
    s.top = model.body.y / 2.0f;
    s.cabinHeight = look.height;
    s.openTop = look.openTop;
    float minX = 1e9f, maxX = -1e9f, roofMin = 1e9f, roofMax = -1e9f;
    for (Vector2 c : look.corners) {
        Vector2 p{c.x * scale, s.top + c.y * look.height};
        s.cabin.push_back(p);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        // Only corners at full height count as roof; the volt's shoulders at 0.8 do not. If no
        // corner qualified, the two start values would cancel out to a centre of 0.
        if (c.y >= 0.99f) {
            roofMin = std::min(roofMin, p.x);
            roofMax = std::max(roofMax, p.x);
        }
    }
    s.seat = {look.seatX * scale, s.top - 0.02f};
    // A low cabin shrinks the head: 0.46 gives 0.138, while 0.62 would give 0.186 and is held at
    // 0.17. The head's centre is then set so that its top stays 0.06 below the roof.
    s.headRadius = std::min(0.17f, look.height * 0.3f);
    s.head = {s.seat.x + 0.05f, s.top + look.height - s.headRadius - 0.06f};
    // The checker stands a little proud of the roof, so a car landing on its roof touches it first.
    s.roofCenter = {(roofMin + roofMax) / 2.0f, s.top + look.height + 0.01f};
    // The volt has a single roof corner, so its measured width is 0 and the minimum of 0.3
    // applies.
    s.roofSize = {std::max(0.3f, roofMax - roofMin), 0.1f};
    s.engine = {model.body.x * 0.3f, s.top - 0.08f};
    s.exhaust = {-model.body.x / 2.0f - 0.02f, -model.body.y / 2.0f + 0.1f};
    (void)minX;
    (void)maxX;
    return s;
}

// Expects the shape that ShapeOf made from the same model, because canvas, pivot and drawing all
// rest on both. Without a renderer it returns no skins and null wheels.
VehicleArt MakeVehicleArt(const VehicleSpec& model, const VehicleShape& shape) {
    VehicleArt art;
    if (!Renderer::Current()) return art;
    const float hL = model.body.x / 2;
    const float minX = -hL - 0.3f, maxX = hL + 0.3f;
    const float minY = model.wheelY - model.wheelRadius - 0.1f, maxY = shape.top + shape.cabinHeight + 0.4f;
    const int w = static_cast<int>(std::ceil((maxX - minX) * kArtPixelsPerUnit));
    const int h = static_cast<int>(std::ceil((maxY - minY) * kArtPixelsPerUnit));
    // The body's origin as a share of the canvas, measured from the bottom left, so the sprite
    // sits on the body frame. The side margins are equal, so x is 0.5; with minY -0.9 and maxY
    // 1.5, y would be 0.375.
    const Vector2 pivot{(0 - minX) / (maxX - minX), (0 - minY) / (maxY - minY)};
    for (size_t k = 0; k < model.skins.size(); ++k) {
        Color paint = model.skins[k];
        // Painted when first shown: most bodies of most vehicles never are.
        art.skins.push_back(Renderer::Current()->textures().GetLazySprite(
            "vehicle" + std::to_string(model.id) + "_skin" + std::to_string(k), w, h,
            [model, shape, w, h, minX, maxY, paint] {
                // Runs after this function may have returned, hence the captures by value. The
                // page must use the same minX, maxY and size as the pivot above, or the drawing
                // shifts against the body.
                Page pg;
                pg.img = rov::Bitmap(w, h);
                pg.minX = minX;
                pg.maxY = maxY;
                DrawBody(pg, model, shape, paint);
                return pg.img.WithDropShadow({0, 3}, 3, Color(0, 0, 0, 0.25f), 0);
            },
            pivot, kArtPixelsPerUnit));
    }
    // This builder captures by reference, so it is valid only during this call, unlike the lazy
    // bodies. The pivot is the middle of the image, which is also the wheel's centre, so it turns
    // about its axle.
    art.wheel = VehicleSprite(
        "vehicle" + std::to_string(model.id) + "_wheel",
        [&] { return WheelImage(model.wheelRadius, Color::RGB(0xF4F6F8), Color::RGB(0x8E959D)); },
        {0.5f, 0.5f});
    art.wheelAlt = VehicleSprite(
        "vehicle" + std::to_string(model.id) + "_wheelAlt",
        [&] { return WheelImage(model.wheelRadius, Color::RGB(0xFFE38A), Color::RGB(0xB8860B)); },
        {0.5f, 0.5f});
    return art;
}

SpriteRef MakeTestDriverArt(Color suit, Color helmet) {
    // 0.6 x 0.8 units; the seat is at (0.25, 0.08) from the bottom left, the head's centre 0.5 above it.
    return VehicleSprite(
        "testDriver",
        [=] {
            Page pg;
            pg.img = rov::Bitmap(static_cast<int>(0.6f * kArtPixelsPerUnit),
                                 static_cast<int>(0.8f * kArtPixelsPerUnit));
            // These two put the unit origin on the seat and must agree with the pivot below: 0.25
            // from the left of 0.6, and 0.8 - 0.72 = 0.08 from the bottom.
            pg.minX = -0.25f;
            pg.maxY = 0.72f;
            const Color ink = Color::RGB(0x1F2328);
            art::FillRoundedRect(pg.img, pg.Box({-0.14f, 0.36f}, {0.12f, -0.04f}), pg.S(0.08f), ink);
            art::FillRoundedRect(pg.img, pg.Box({-0.12f, 0.34f}, {0.1f, -0.02f}), pg.S(0.07f), suit);
            art::DrawLine(pg.img, pg.P({0.0f, 0.26f}), pg.P({0.24f, 0.12f}), pg.S(0.07f), ink);
            art::DrawLine(pg.img, pg.P({0.0f, 0.26f}), pg.P({0.24f, 0.12f}), pg.S(0.045f),
                          Darker(suit, 0.15f));
            art::FillCircle(pg.img, pg.P({0.26f, 0.12f}), pg.S(0.04f), Color::RGB(0xF1C27D));
            // The 0.05 forward offset matches the head in ShapeOf, but the height is fixed here
            // and does not follow the cabin of a given vehicle.
            const Vector2 head{0.05f, 0.5f};
            art::FillCircle(pg.img, pg.P(head), pg.S(0.17f), ink);
            art::FillCircle(pg.img, pg.P(head), pg.S(0.15f),
                            Paint::Radial(pg.P(head + Vector2{-0.05f, 0.05f}), pg.S(0.2f),
                                          Lighter(helmet, 0.3f), helmet));
            art::FillRoundedRect(pg.img, pg.Box({0.04f, 0.55f}, {0.2f, 0.44f}), pg.S(0.05f),
                                 Color::RGB(0x22313F));
            art::DrawLine(pg.img, pg.P({0.08f, 0.53f}), pg.P({0.16f, 0.53f}), pg.S(0.015f),
                          Color(1, 1, 1, 0.5f));
            return pg.img;
        },
        {0.25f / 0.6f, 0.08f / 0.8f});
}

}  // namespace rov
