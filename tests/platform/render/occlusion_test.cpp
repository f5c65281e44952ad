// Opaque ground hides what is drawn before it: the renderer clips earlier world renderers to the
// rows above the band that opaque renderers cover together, and the frame cache still keeps
// whole frames.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "render_fixture.h"

using namespace rov;
using rov::testing_render::RenderTest;

namespace {
const Color kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1), kRed(1, 0, 0, 1);

MeshRef Quad(Vector2 min, Vector2 max) {
    auto m = std::make_shared<Mesh>();
    m->SetVertices(std::vector<Vector2>{{min.x, min.y}, {min.x, max.y}, {max.x, min.y}, {max.x, max.y}});
    m->SetUVs({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
    m->SetTriangles({0, 1, 3, 3, 2, 0});
    return m;
}

MaterialRef Plain(Color c, TextureRef tex = nullptr) {
    auto m = std::make_shared<Material>();
    m->color = c;
    m->mainTexture = std::move(tex);
    return m;
}

MeshRenderer* AddMesh(MeshRef mesh, MaterialRef mat, int order) {
    auto* go = GameObject::Create("mesh");
    go->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetMaterial(std::move(mat));
    r->sortingOrder = order;
    return r;
}

// Ground from x0 to x1 drawn up to `drawnTop`, claiming to cover up to `claimedTop`.
MeshRenderer* AddGround(float x0, float x1, float drawnTop, float claimedTop, Color c = kGreen) {
    MeshRef m = Quad({x0, -20}, {x1, drawnTop});
    m->SetSolidBox({x0, -20, x1 - x0, claimedTop + 20});
    return AddMesh(m, Plain(c), 10);
}
}  // namespace

TEST(CoveredFromRow, BoxesAlongTheBottomEdge) {
    struct Case {
        const char* name;
        std::vector<Rect> boxes;
        std::optional<float> row;
    };
    const Case cases[] = {
        {"one box over the width", {{-5, 60, 210, 50}}, 60.0f},
        {"two boxes that meet: the higher top is the band", {{-5, 60, 105, 50}, {100, 70, 105, 40}}, 70.0f},
        {"given out of order", {{100, 70, 105, 40}, {-5, 60, 105, 50}}, 70.0f},
        {"a one-pixel gap", {{-5, 60, 104, 50}, {100, 70, 105, 40}}, std::nullopt},
        {"short of the right edge", {{-5, 60, 200, 50}}, std::nullopt},
        {"not reaching the bottom", {{-5, 60, 210, 39}}, std::nullopt},
        {"a box above the screen top", {{-5, -30, 210, 200}}, 0.0f},
        {"a box inside another adds nothing", {{-5, 60, 210, 50}, {50, 20, 10, 90}}, 60.0f},
        {"nothing", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<Rect> boxes = c.boxes;
        EXPECT_EQ(CoveredFromRow(boxes, 200, 100), c.row) << c.name;
    }
}

TEST_F(RenderTest, OnlyOpaqueUnturnedMeshesPromiseTheirSolidBox) {
    TextureRef opaque = Solid(4, 4, kBlue);
    TextureRef seeThrough = Solid(4, 4, Color(0, 0, 1, 0.5f));
    struct Case {
        const char* name;
        MaterialRef material;
        std::vector<Color> vertexColors;
        float turn;
        bool promised;
    };
    const Case cases[] = {
        {"plain colour", Plain(kGreen), {}, 0, true},
        {"opaque texture", Plain(Color(1, 1, 1, 1), opaque), {}, 0, true},
        {"see-through texture", Plain(Color(1, 1, 1, 1), seeThrough), {}, 0, false},
        {"see-through tint", Plain(Color(0, 1, 0, 0.9f)), {}, 0, false},
        {"one see-through vertex", Plain(kGreen), {kGreen, kGreen, Color(0, 1, 0, 0.5f), kGreen}, 0, false},
        {"turned object", Plain(kGreen), {}, 30, false},
    };
    for (const Case& c : cases) {
        MeshRef m = Quad({-1, -1}, {1, 1});
        if (!c.vertexColors.empty()) m->SetColors(c.vertexColors);
        m->SetSolidBox({-1, -1, 2, 2});
        MeshRenderer* r = AddMesh(m, c.material, 0);
        r->transform()->localPosition = {3, 2, 0};
        r->transform()->localScale = {2, 1, 1};
        r->transform()->localRotation = c.turn;
        auto box = r->OpaqueWorldBox();
        ASSERT_EQ(box.has_value(), c.promised) << c.name;
        if (box) {
            EXPECT_FLOAT_EQ(box->x, 1) << c.name;
            EXPECT_FLOAT_EQ(box->y, 1) << c.name;
            EXPECT_FLOAT_EQ(box->width, 4) << c.name;
            EXPECT_FLOAT_EQ(box->height, 2) << c.name;
        }
        DestroyImmediate(r->gameObject());
    }
    // Editing the mesh drops the box: its maker has to say it again.
    MeshRef m = Quad({-1, -1}, {1, 1});
    m->SetSolidBox({-1, -1, 2, 2});
    MeshRenderer* r = AddMesh(m, Plain(kGreen), 0);
    m->SetVertices(std::vector<Vector2>{{-1, -1}, {-1, 0}, {1, -1}, {1, 0}});
    EXPECT_FALSE(r->OpaqueWorldBox());
}

// A backdrop drawn first, then ground. With occlusion forced on (the software renderer has it
// off by default) the pixels must be those of a frame drawn in full; a ground that claims more
// than it draws shows where the backdrop was cut.
class OcclusionTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        std::vector<uint32_t> checker(16 * 16);
        for (int i = 0; i < 256; ++i) checker[size_t(i)] = ((i / 16 + i) % 2) ? 0xff8040ffu : 0x2040a0ffu;
        TextureRef tex = renderer->graphics().CreateTexture(16, 16, checker, "checker", false);
        backdrop = AddMesh(Quad({-11, -6}, {11, 6}), Plain(Color(1, 1, 1, 1), tex), 0);
    }
    Bitmap Frame(Renderer::Occlusion mode) {
        renderer->SetOcclusion(mode);
        Draw();
        return frame;
    }
    bool Shows(int x, int y, Color c) { return rov::testing_render::Near(Pixel(x, y), c); }
    MeshRenderer* backdrop = nullptr;
};

TEST_F(OcclusionTest, HonestGroundGivesTheSamePixels) {
    AddGround(-11, 0, -1.3f, -1.3f);
    AddGround(0, 11, -2.7f, -2.7f, kRed);
    Bitmap full = Frame(Renderer::Occlusion::Off);
    Bitmap cut = Frame(Renderer::Occlusion::Always);
    EXPECT_EQ(full.pixels(), cut.pixels());
}

TEST_F(OcclusionTest, EarlierRenderersStopAboveTheCoveredBand) {
    // Claims cover from y = 0 (row 50) but draws only up to y = -3 (row 80).
    AddGround(-11, 11, -3, 0);
    Frame(Renderer::Occlusion::Off);
    EXPECT_FALSE(Shows(100, 65, kBackground)) << "the backdrop shows in full";
    Frame(Renderer::Occlusion::Always);
    EXPECT_COLOR(Pixel(100, 65), kBackground);
    EXPECT_FALSE(Shows(100, 45, kBackground)) << "above the band (and its slack) the backdrop stays";
    // The software renderer leaves it off unless asked.
    Frame(Renderer::Occlusion::GpuOnly);
    EXPECT_FALSE(Shows(100, 65, kBackground));
}

TEST_F(OcclusionTest, NoBandWithoutFullCoverOrAfterTheGround) {
    // Two claiming grounds with a gap between them: no band, nothing is cut.
    AddGround(-11, -1, -3, 0);
    AddGround(1, 11, -3, 0);
    // A sprite drawn after the ground, inside the band, is not cut either.
    AddSprite({-6, -2}, SolidSprite(10, 10, kBlue), 20);
    Frame(Renderer::Occlusion::Always);
    EXPECT_FALSE(Shows(150, 65, kBackground));
    EXPECT_COLOR(Pixel(40, 70), kBlue);
}

namespace {
// A world renderer whose one picture goes through the frame cache, as a backdrop canvas does.
class CachedPicture : public WorldRenderer, public DeferredDrawer {
    ROV_COMPONENT(CachedPicture)
  public:
    TextureRef texture;
    // After the picture, a mark that changes every frame: the held-back picture is put on
    // screen there, while this renderer draws (as a backdrop's moving layers do).
    void DrawWorld(Graphics& g, const ViewTransform&) override {
        if (g.TrackDraw(42, this, 0)) Paint(g, 0);
        if (g.TrackDraw(1000 + uint64_t(frame_++), this, 1)) Paint(g, 1);
    }
    void DrawDeferred(Graphics& g, int item) override { Paint(g, item); }

  private:
    void Paint(Graphics& g, int item) {
        if (item == 0)
            g.DrawTexture(*texture, nullptr, {0, 0, float(g.width()), float(g.height())});
        else
            g.FillRect({2, 2, 4, 4}, Color(1, 0, 1, 1));
    }
    int frame_ = 0;
};
}  // namespace

TEST_F(OcclusionTest, TheFrameCacheKeepsWhatTheGroundHidLastFrame) {
    backdrop->gameObject()->SetActive(false);  // the cached picture must be the first draw
    auto* go = GameObject::Create("picture");
    auto* picture = go->AddComponent<CachedPicture>();
    picture->sortingOrder = -5;
    std::vector<uint32_t> stripes(size_t(W * H));
    for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = (i / W) % 3 ? 0x30c0d0ffu : 0xd0d030ffu;
    picture->texture = renderer->graphics().CreateTexture(W, H, stripes, "stripes", false);
    MeshRenderer* ground = AddGround(-11, 11, 0, 0);
    // Frames with the ground high: the cache is made while the lower half is hidden.
    for (int i = 0; i < 3; ++i) Frame(Renderer::Occlusion::Always);
    ASSERT_GT(renderer->graphics().cachedItems(), 0) << "the picture came from the cache";
    // The ground drops: what it hid must come back from the cache, whole.
    ground->transform()->localPosition = {0, -4, 0};
    Bitmap cut = Frame(Renderer::Occlusion::Always);
    EXPECT_GT(renderer->graphics().cachedItems(), 0);
    renderer->graphics().SetFrameCacheEnabled(false);
    Bitmap full = Frame(Renderer::Occlusion::Off);
    EXPECT_EQ(cut.pixels(), full.pixels());
}
