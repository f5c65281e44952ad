#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include "render_fixture.h"

using namespace rov;
using rov::testing_render::RenderTest;

namespace {
const Color kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1), kWhite(1, 1, 1, 1);

MeshRef Quad(Vector2 min, Vector2 max, Vector2 uvMax = {1, 1}) {
    auto m = std::make_shared<Mesh>();
    m->SetVertices(std::vector<Vector2>{{min.x, min.y}, {min.x, max.y}, {max.x, min.y}, {max.x, max.y}});
    m->SetUVs({{0, 0}, {0, uvMax.y}, {uvMax.x, 0}, {uvMax.x, uvMax.y}});
    // The terrain's winding: (i, i+1, i+3) and (i+3, i+2, i).
    m->SetTriangles({0, 1, 3, 3, 2, 0});
    return m;
}

MeshRenderer* AddMesh(MeshRef mesh, MaterialRef mat, Vector2 at = {0, 0}, int order = 0) {
    auto* go = GameObject::Create("mesh");
    go->transform()->localPosition = at;
    go->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetMaterial(std::move(mat));
    r->sortingOrder = order;
    return r;
}

MaterialRef Plain(Color c) {
    auto m = std::make_shared<Material>();
    m->color = c;
    return m;
}
}  // namespace

TEST_F(RenderTest, SpriteLandsOnItsPixels) {
    // 20x20 pixels at 10 per unit: a 2x2 unit square centred on (3, 1) -> pixels x 120..139, y 30..49.
    AddSprite({3, 1}, SolidSprite(20, 20, kRed));
    Draw();
    EXPECT_COLOR(Pixel(130, 40), kRed);
    EXPECT_COLOR(Pixel(120, 30), kRed);
    EXPECT_COLOR(Pixel(139, 49), kRed);
    EXPECT_COLOR(Pixel(118, 40), kBackground);
    EXPECT_COLOR(Pixel(141, 40), kBackground);
    EXPECT_COLOR(Pixel(130, 28), kBackground);
    EXPECT_COLOR(Pixel(130, 51), kBackground);
}

TEST_F(RenderTest, SpritePivotScaleRotationAndFlip) {
    // A 40x10 bar (4x1 units) with its pivot at the left end, at the origin.
    auto bar = SolidSprite(40, 10, kGreen);
    bar->pivot = {0, 0.5f};
    auto* r = AddSprite({0, 0}, bar);
    Draw();
    EXPECT_COLOR(Pixel(130, 50), kGreen);  // extends to the right of the pivot
    EXPECT_COLOR(Pixel(70, 50), kBackground);

    r->flipX = true;  // mirrored about the pivot
    Draw();
    EXPECT_COLOR(Pixel(70, 50), kGreen);
    EXPECT_COLOR(Pixel(130, 50), kBackground);

    r->flipX = false;
    r->transform()->localRotation = 90;  // counter-clockwise: the bar points up
    Draw();
    EXPECT_COLOR(Pixel(100, 20), kGreen);
    EXPECT_COLOR(Pixel(100, 80), kBackground);
    EXPECT_COLOR(Pixel(130, 50), kBackground);

    r->transform()->localRotation = 0;
    r->transform()->localScale = {0.5f, 3, 1};  // 2 units long, 3 units thick
    Draw();
    EXPECT_COLOR(Pixel(115, 50), kGreen);
    EXPECT_COLOR(Pixel(125, 50), kBackground);
    EXPECT_COLOR(Pixel(110, 36), kGreen);
}

TEST_F(RenderTest, CameraMoveShiftsTheWorld) {
    AddSprite({0, 0}, SolidSprite(10, 10, kRed));
    camera->transform()->localPosition = {5, 2, -10};  // world origin now 50 px left, 20 px down
    Draw();
    EXPECT_COLOR(Pixel(50, 70), kRed);
    EXPECT_COLOR(Pixel(100, 50), kBackground);
    camera->orthographicSize = 10;  // 5 px per unit
    Draw();
    EXPECT_COLOR(Pixel(75, 60), kRed);
}

TEST_F(RenderTest, MeshLandsOnItsPixels) {
    // Unit coordinates -2..0 by -1..1 relative to an object at (4, 0): pixels x 120..139, y 40..59.
    AddMesh(Quad({-2, -1}, {0, 1}), Plain(kGreen), {4, 0});
    Draw();
    EXPECT_COLOR(Pixel(130, 50), kGreen);
    EXPECT_COLOR(Pixel(121, 41), kGreen);
    EXPECT_COLOR(Pixel(138, 58), kGreen);
    EXPECT_COLOR(Pixel(117, 50), kBackground);
    EXPECT_COLOR(Pixel(142, 50), kBackground);
    EXPECT_COLOR(Pixel(130, 37), kBackground);
}

TEST_F(RenderTest, MeshEditsAndMaterialChangesShowOnTheNextFrame) {
    auto mesh = Quad({-1, -1}, {1, 1});
    auto* r = AddMesh(mesh, Plain(kGreen));
    Draw();
    EXPECT_COLOR(Pixel(100, 50), kGreen);
    // Move the mesh's vertices: cached geometry must not keep the old shape.
    mesh->SetVertices(std::vector<Vector2>{{5, -1}, {5, 1}, {7, -1}, {7, 1}});
    Draw();
    EXPECT_COLOR(Pixel(100, 50), kBackground);
    EXPECT_COLOR(Pixel(160, 50), kGreen);
    r->material()->color = kBlue;
    Draw();
    EXPECT_COLOR(Pixel(160, 50), kBlue);
}

TEST_F(RenderTest, OwnMaterialLeavesTheSharedOneAlone) {
    auto shared = Plain(kGreen);
    auto* a = AddMesh(Quad({-6, -1}, {-4, 1}), shared);
    AddMesh(Quad({4, -1}, {6, 1}), shared);
    a->material()->color = kRed;
    Draw();
    EXPECT_COLOR(Pixel(50, 50), kRed);
    EXPECT_COLOR(Pixel(150, 50), kGreen);
    EXPECT_COLOR(shared->color, kGreen);
}

TEST_F(RenderTest, BadTriangleIndicesAreSkippedNotFatal) {
    LogCapture log;
    auto mesh = Quad({-1, -1}, {1, 1});
    mesh->SetTriangles({0, 1, 3, 3, 2, 99});  // second triangle names a missing vertex
    AddMesh(mesh, Plain(kGreen));
    Draw();
    EXPECT_COLOR(Pixel(95, 45), kGreen);        // upper-left half: the good triangle (0,1,3)
    EXPECT_COLOR(Pixel(108, 58), kBackground);  // lower-right half: skipped
    EXPECT_EQ(log.Count("missing vertices"), 1);
}

TEST_F(RenderTest, SortingOrderThenQueueThenCreationDecidesWhatIsOnTop) {
    auto* red = AddSprite({0, 0}, SolidSprite(20, 20, kRed), 1);
    auto* green = AddSprite({0, 0}, SolidSprite(20, 20, kGreen), 0);
    Draw();
    EXPECT_COLOR(Pixel(100, 50), kRed);  // higher order on top although created first
    green->sortingOrder = 2;
    Draw();
    EXPECT_COLOR(Pixel(100, 50), kGreen);
    // Equal orders: the later one is on top.
    red->sortingOrder = 2;
    Draw();
    EXPECT_COLOR(Pixel(100, 50), kGreen);
    // Equal orders: the material's render queue decides before creation order.
    auto low = Plain(kBlue);
    low->renderQueue = 2;
    auto high = Plain(kWhite);
    high->renderQueue = 1;
    AddMesh(Quad({-1, -1}, {1, 1}), low, {0, 0}, 5);
    AddMesh(Quad({-1, -1}, {1, 1}), high, {0, 0}, 5);
    Draw();
    EXPECT_COLOR(Pixel(100, 50), kBlue);
}

TEST_F(RenderTest, InactiveDisabledAndDestroyedRenderersDoNotDraw) {
    auto* a = AddSprite({-5, 0}, SolidSprite(10, 10, kRed));
    auto* b = AddSprite({0, 0}, SolidSprite(10, 10, kRed));
    auto* c = AddSprite({5, 0}, SolidSprite(10, 10, kRed));
    a->gameObject()->SetActive(false);
    b->SetEnabled(false);
    DestroyImmediate(c->gameObject());
    Draw();
    EXPECT_COLOR(Pixel(50, 50), kBackground);
    EXPECT_COLOR(Pixel(100, 50), kBackground);
    EXPECT_COLOR(Pixel(150, 50), kBackground);
}

TEST_F(RenderTest, OffscreenRenderersAreCulledVisibleOnesAreNot) {
    AddSprite({50, 0}, SolidSprite(10, 10, kRed));
    // A big sprite whose centre is off screen but whose edge reaches in must still draw.
    AddSprite({-14, 0}, SolidSprite(100, 20, kGreen));
    Draw();
    EXPECT_GE(renderer->lastDrawCalls(), 2);  // clear + green
    EXPECT_LE(renderer->lastDrawCalls(), 2);
    EXPECT_COLOR(Pixel(5, 50), kGreen);
}

// A 32x32 texture whose left half is red and right half blue, the bottom half darker. (The
// software rasteriser maps UV 1 to the last texel's left edge, so tiny textures would skew.)
TextureRef Stripes(Graphics& g) {
    const int n = 32;
    std::vector<uint32_t> px(size_t(n * n));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            Color c = x < n / 2 ? Color(1, 0, 0, 1) : Color(0, 0, 1, 1);
            if (y >= n / 2) c = {c.r * 0.5f, c.g, c.b * 0.5f, 1};
            px[size_t(y * n + x)] = PackRGBA(c);
        }
    return g.CreateTexture(n, n, px, "stripes", false);
}

struct TilingCase {
    const char* name;
    Vector2 uvMax;
    Vector2 scale;
    Vector2 offset;
};
class TiledMaterial : public RenderTest, public ::testing::WithParamInterface<TilingCase> {};

TEST_P(TiledMaterial, TextureRepeatsAcrossTheMesh) {
    const TilingCase& c = GetParam();
    auto mat = std::make_shared<Material>();
    mat->mainTexture = Stripes(renderer->graphics());
    mat->mainTextureScale = c.scale;
    mat->mainTextureOffset = c.offset;
    // 8 x 4 units = 80 x 40 pixels, from pixel x 60 to 140 and y 30 to 70; two tiles across.
    auto* r = AddMesh(Quad({-4, -2}, {4, 2}, c.uvMax), mat);
    Draw();
    // Along a row in the upper half: red, blue, red, blue, 20 pixels each.
    const Color red(1, 0, 0, 1), blue(0, 0, 1, 1);
    int y = 40;
    EXPECT_COLOR(Pixel(65, y), red);
    EXPECT_COLOR(Pixel(85, y), blue);
    EXPECT_COLOR(Pixel(105, y), red);
    EXPECT_COLOR(Pixel(125, y), blue);
    // Lower half of the mesh shows the texture's bottom rows: v = 0 is the texture's bottom.
    EXPECT_COLOR(Pixel(65, 60), Color(0.5f, 0, 0, 1));
    EXPECT_COLOR(Pixel(55, y), kBackground);
    EXPECT_GT(r->drawnTriangleCount(), 2u);  // cut along the tile edge
}

INSTANTIATE_TEST_SUITE_P(Table, TiledMaterial,
                         ::testing::Values(TilingCase{"uv_beyond_one", {2, 1}, {1, 1}, {0, 0}},
                                           TilingCase{"tiling_scale", {1, 1}, {2, 1}, {0, 0}},
                                           TilingCase{"whole_tile_offset", {2, 1}, {1, 1}, {3, -1}},
                                           TilingCase{"negative_uvs", {2, 1}, {1, 1}, {-7, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, ClampedMaterialStretchesTheEdgeInsteadOfRepeating) {
    auto mat = std::make_shared<Material>();
    mat->mainTexture = Stripes(renderer->graphics());
    mat->wrapRepeat = false;
    AddMesh(Quad({-4, -2}, {4, 2}, {2, 1}), mat);
    Draw();
    EXPECT_COLOR(Pixel(65, 40), Color(1, 0, 0, 1));
    EXPECT_COLOR(Pixel(105, 40), Color(0, 0, 1, 1));  // past u = 1: the right edge, not red again
    EXPECT_COLOR(Pixel(135, 40), Color(0, 0, 1, 1));
}

namespace {
class Overlay : public ScreenLayer {
    ROV_COMPONENT(Overlay)
  public:
    Color color = Color::white();
    Rect rect{0, 0, 10, 10};
    void DrawScreen(Graphics& g) override {
        g.FillRect(rect, color);
        g.SetClip(Rect{0, 0, 1, 1});  // must not leak into the next layer
    }
};
}  // namespace

TEST_F(RenderTest, ScreenLayersDrawOverTheWorldInOrder) {
    AddSprite({0, 0}, SolidSprite(200, 100, kRed, 10), 1000);
    auto* top = GameObject::Create("top")->AddComponent<Overlay>();
    top->color = kBlue;
    top->sortingOrder = 5;
    top->rect = {90, 40, 20, 20};
    auto* below = GameObject::Create("below")->AddComponent<Overlay>();
    below->color = kGreen;
    below->sortingOrder = 1;
    below->rect = {80, 30, 40, 40};
    Draw();
    EXPECT_COLOR(Pixel(100, 50), kBlue);
    EXPECT_COLOR(Pixel(82, 32), kGreen);
    EXPECT_COLOR(Pixel(10, 10), kRed);
    below->gameObject()->SetActive(false);
    Draw();
    EXPECT_COLOR(Pixel(82, 32), kRed);
}

TEST_F(RenderTest, HeadlessDrawsOnlyWhenAskedAndSavesAValidPng) {
    engine.Tick(1.0 / 60);
    EXPECT_EQ(renderer->framesDrawn(), 0);
    camera->backgroundColor = Color::RGB(0x3366CC);
    auto dir = std::filesystem::temp_directory_path() / ("rov_render_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "shot.png").string();
    renderer->RequestCapture(path);
    engine.Tick(1.0 / 60);
    EXPECT_EQ(renderer->framesDrawn(), 1);
    EXPECT_FALSE(renderer->captureRequested());
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    EXPECT_EQ(s->w, W);
    EXPECT_EQ(s->h, H);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_NE(rgba, nullptr);
    const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + 7 * rgba->pitch + 9 * 4;
    EXPECT_EQ(p[0], 0x33);
    EXPECT_EQ(p[1], 0x66);
    EXPECT_EQ(p[2], 0xCC);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    engine.Tick(1.0 / 60);
    EXPECT_EQ(renderer->framesDrawn(), 1);  // the request was for one frame

    // No temporary file is left next to the screenshot.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    std::filesystem::remove_all(dir);
}

TEST_F(RenderTest, ScreenshotIntoAMissingFolderFailsWithOneLine) {
    LogCapture log;
    EXPECT_FALSE(renderer->SaveScreenshot("/nonexistent-dir-xyz/shot.png"));
    EXPECT_EQ(log.Count("screenshot /nonexistent-dir-xyz/shot.png not saved"), 1);
}

TEST(RendererLifetime, TexturesOutlivingTheRendererAreReleasedSafely) {
    Engine engine;
    auto r = Renderer::CreateOffscreen(32, 32);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Renderer::Current(), r.get());
    TextureRef t = r->graphics().CreateTexture(2, 2, std::vector<uint32_t>(4, 0xFF0000FFu), "kept");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->handle, nullptr);
    r.reset();
    EXPECT_EQ(t->handle, nullptr);  // freed with the renderer; the later release is a no-op
    EXPECT_EQ(Renderer::Current(), nullptr);
}

TEST(RendererCreation, BadSizesAreRefusedWithAReason) {
    std::string err;
    EXPECT_EQ(Renderer::CreateOffscreen(0, 100, &err), nullptr);
    EXPECT_NE(err.find("0x100"), std::string::npos);
    err.clear();
    EXPECT_EQ(Renderer::CreateWindowed("x", -5, 10, &err), nullptr);
    EXPECT_FALSE(err.empty());
}

TEST(RendererCreation, NoDisplaySuggestsHeadless) {
    const char* old = SDL_getenv("SDL_VIDEODRIVER");
    std::string saved = old ? old : "";
    SDL_setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    LogCapture log;
    std::string err;
    EXPECT_EQ(Renderer::CreateWindowed("x", 320, 200, &err), nullptr);
    EXPECT_NE(err.find("cannot open a window (no display?): try --headless"), std::string::npos) << err;
    EXPECT_EQ(log.Count("try --headless"), 1);
    if (old)
        SDL_setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        ::unsetenv("SDL_VIDEODRIVER");
}

TEST_F(RenderTest, ScreenGeometryWithUVsBeyondOneRepeats) {
    auto tex = Stripes(renderer->graphics());
    const Color w = Color::white();
    // 80 pixels wide, u from 0 to 2: red, blue, red, blue in 20-pixel bands.
    renderer->graphics().Clear(kBackground);
    renderer->graphics().DrawGeometry(
        tex.get(),
        {{{60, 30}, w, {0, 0}}, {{140, 30}, w, {2, 0}}, {{140, 50}, w, {2, 0.4f}}, {{60, 50}, w, {0, 0.4f}}},
        {0, 1, 2, 2, 3, 0});
    frame = renderer->ReadPixels();
    EXPECT_COLOR(Pixel(65, 40), Color(1, 0, 0, 1));
    EXPECT_COLOR(Pixel(85, 40), Color(0, 0, 1, 1));
    EXPECT_COLOR(Pixel(105, 40), Color(1, 0, 0, 1));
    EXPECT_COLOR(Pixel(125, 40), Color(0, 0, 1, 1));
}
