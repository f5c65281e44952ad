// The ground's textures and materials, and the preview scene drawn offscreen.
#include <filesystem>

#include "content/terrain_view.h"
#include "pieces_fixture.h"
#include "terrain/terrain_art.h"

using namespace rov;
using namespace rov::pieces_test;

namespace {

// The order matters: the first test pushes one mean colour per entry and later uses the same index
// to name both looks in a failure. The preview suite also takes its parameters from here, so a
// look left out is tested by neither.
const TerrainLook kLooks[] = {TerrainLook::Grass, TerrainLook::Dirt, TerrainLook::Rock,
                              TerrainLook::Sand,  TerrainLook::Snow, TerrainLook::MoonDust};

// Adds up the absolute differences of all four channels, so thresholds apply to the sum: two
// colours that are 0.1 apart in red, green and blue give 0.3.
float Diff(Color a, Color b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) + std::fabs(a.a - b.a);
}

// Mean difference across the wrap seam (last column to first) against the mean difference
// between neighbouring columns inside the image.
void ExpectTilesAcross(const Bitmap& img, const std::string& what) {
    float seam = 0, inside = 0;
    const int w = img.width(), h = img.height();
    for (int y = 0; y < h; ++y) {
        seam += Diff(img.GetPixel(w - 1, y), img.GetPixel(0, y));
        for (int x = 1; x < w; ++x) inside += Diff(img.GetPixel(x - 1, y), img.GetPixel(x, y));
    }
    // The seam sum has one sample per row, the inner sum w - 1 per row, so each gets its own
    // divisor. An image one column wide would make the second divisor zero.
    seam /= h;
    inside /= float(h * (w - 1));
    // The factor lets the single seam pair be rougher than the average pair, and the constant
    // keeps a nearly flat image from failing on tiny differences. An inner mean of 0.01 allows a
    // seam of 0.06.
    EXPECT_LE(seam, inside * 4.0f + 0.02f) << what << ": visible seam left to right";
}

// Swapping x and y turns the top and bottom rows into the first and last columns, so the
// left-to-right check can also judge the vertical wrap.
Bitmap Transposed(const Bitmap& img) {
    Bitmap t(img.height(), img.width());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) t.SetPixel(y, x, img.GetPixel(x, y));
    return t;
}

// Alpha is averaged along with the colour, which lets the caller test opacity from the same
// result. The bitmap must hold at least one pixel, since the sum is divided by the pixel count.
Color Mean(const Bitmap& img) {
    Color m(0, 0, 0, 0);
    for (uint32_t p : img.pixels()) {
        Color c = UnpackRGBA(p);
        m = {m.r + c.r, m.g + c.g, m.b + c.b, m.a + c.a};
    }
    const float n = float(img.pixels().size());
    return {m.r / n, m.g / n, m.b / n, m.a / n};
}

class ArtTest : public PiecesTest {
  protected:
    void SetUp() override {
        renderer = Renderer::CreateOffscreen(1280, 720);
        ASSERT_NE(renderer, nullptr);
        // The engine is handed a raw pointer while the fixture keeps ownership, so the renderer
        // has to be unregistered before the fixture's members are destroyed.
        engine.AddSystem(renderer.get());
    }
    void TearDown() override {
        engine.RemoveSystem(renderer.get());
        PiecesTest::TearDown();
    }
    std::unique_ptr<Renderer> renderer;
};

}  // namespace

TEST(TerrainArt, EveryLookTilesAndTheLooksDiffer) {
    std::vector<Color> means;
    for (TerrainLook look : kLooks) {
        const std::string name = terrain_art::LookName(look);
        // The lookup yields an optional, so a name that isn't recognised compares unequal and
        // fails here just as a wrong look does.
        EXPECT_EQ(terrain_art::LookFromName(name), look);
        const Bitmap front = terrain_art::FrontTexture(look);
        const Bitmap tile = terrain_art::DetailTileTexture(look);
        ExpectTilesAcross(front, name + " front");
        ExpectTilesAcross(Transposed(front), name + " front, top to bottom");
        ExpectTilesAcross(tile, name + " detail");
        ExpectTilesAcross(Transposed(tile), name + " detail, top to bottom");
        // The top and band textures are checked from left to right only. Neither is expected to
        // wrap vertically: the material test below fits one image across the full height of its
        // plane, and the band also fades out downwards.
        ExpectTilesAcross(terrain_art::TopTexture(look), name + " top");
        const Bitmap band = terrain_art::DetailBandTexture(look);
        ExpectTilesAcross(band, name + " band");
        // The band is solid at the terrain edge and gone at its lower end.
        for (int x = 0; x < band.width(); x += 16) {
            EXPECT_GT(band.GetPixel(x, 0).a, 0.99f) << name << " band top, column " << x;
            EXPECT_LT(band.GetPixel(x, band.height() - 1).a, 0.01f) << name << " band bottom, column " << x;
        }
        EXPECT_GT(Mean(front).a, 0.99f) << name;
        means.push_back(Mean(front));
    }
    // Starting j at i + 1 compares each pair once and no look with itself: 15 pairs for six looks.
    for (size_t i = 0; i < means.size(); ++i)
        for (size_t j = i + 1; j < means.size(); ++j)
            EXPECT_GT(Diff(means[i], means[j]), 0.05f)
                << terrain_art::LookName(kLooks[i]) << " vs " << terrain_art::LookName(kLooks[j]);
    EXPECT_FALSE(terrain_art::LookFromName("lava").has_value());
    EXPECT_EQ(terrain_art::DefaultLookForLevel(3), TerrainLook::Snow);
    EXPECT_EQ(terrain_art::DefaultLookForLevel(5), TerrainLook::MoonDust);
    EXPECT_EQ(terrain_art::DefaultLookForLevel(9), TerrainLook::Grass);
}

namespace {
struct ScaleCase {
    const char* name;
    bool detailFollows;
    float xTiling, yTiling;
    float depthZ;  // the terrain's start depth
};
class MaterialScale : public ArtTest, public ::testing::WithParamInterface<ScaleCase> {};
}  // namespace

// Texture coordinates as the terrain makes them, then the material's scale and offset: one
// repeat must cover the world size the art was drawn for, whatever the pixel size and tiling.
TEST_P(MaterialScale, OneRepeatCoversItsWorldSize) {
    const ScaleCase& c = GetParam();
    Settings s = BaseSettings({ZigZag()}, {0, 0, c.depthZ});
    s.DetailPlaneFollowTerrainCurve = c.detailFollows;
    // All three planes get the same tiling, so a material that reads another plane's setting would
    // go unnoticed here.
    s.MainMaterialXTiling = s.DetailMaterialXTiling = s.TopMaterialXTiling = c.xTiling;
    s.MainMaterialYTiling = s.DetailMaterialYTiling = s.TopMaterialYTiling = c.yTiling;
    auto m = terrain_art::MakeMaterials(TerrainLook::Sand, s, &renderer->textures());
    ASSERT_TRUE(m.main->mainTexture && m.detail->mainTexture && m.top->mainTexture);
    // Applies a material's scale and offset to a raw coordinate. A result of 1 is one full repeat
    // of the texture, and 0 is its start.
    auto effective = [](const Material& mat, Vector2 uv) {
        return Vector2{uv.x * mat.mainTextureScale.x + mat.mainTextureOffset.x,
                       uv.y * mat.mainTextureScale.y + mat.mainTextureOffset.y};
    };
    auto px = [](const Material& mat) {
        return Vector2{float(mat.mainTexture->width), float(mat.mainTexture->height)};
    };

    const Vector2 f = px(*m.main);
    const float tile = terrain_art::kFrontTileWorld;
    // The raw coordinate is world size times tiling over pixel size, and the material must cancel
    // both factors. For a 512 pixel texture, a tile of 8 units and a tiling of 2, the coordinate
    // is 0.03125, so the scale has to be 32.
    EXPECT_NEAR(effective(*m.main, {tile * c.xTiling / f.x, 0}).x, 1.0f, 1e-4f);
    EXPECT_NEAR(effective(*m.main, {0, tile * c.yTiling / f.y}).y, 1.0f, 1e-4f);

    const Vector2 d = px(*m.detail);
    const float band = terrain_art::kDetailTileWorld;
    EXPECT_NEAR(effective(*m.detail, {band * c.xTiling / d.x, 0}).x, 1.0f, 1e-4f);
    // Vertically the scale must shrink the whole span to 1 and the offset must lift its lower end
    // to 0. If the lower edge lies at -0.25, the span is 1.25, which needs a scale of 0.8 and an
    // offset of 0.2.
    if (c.detailFollows) {  // upper edge v = 1, lower edge v = -height*Ty/H: the whole image
        EXPECT_NEAR(effective(*m.detail, {0, 1}).y, 1.0f, 1e-4f);
        EXPECT_NEAR(effective(*m.detail, {0, -s.DetailPlaneHeight * c.yTiling / d.y}).y, 0.0f, 1e-4f);
    }

    const Vector2 t = px(*m.top);
    EXPECT_NEAR(effective(*m.top, {terrain_art::kTopTileWorld * c.xTiling / t.x, 0}).x, 1.0f, 1e-4f);
    // The raw coordinate follows world depth, so at a start depth of 2 the front edge isn't at 0
    // and the offset has to remove it. Cases with depth 0 can't reveal a missing offset.
    EXPECT_NEAR(effective(*m.top, {0, c.depthZ * c.yTiling / t.y}).y, 0.0f, 1e-4f);  // front edge
    EXPECT_NEAR(effective(*m.top, {0, (c.depthZ + s.TopPlaneHeight) * c.yTiling / t.y}).y, 1.0f, 1e-4f);

    EXPECT_EQ(m.main->renderQueue, RenderQueue::FrontPlane);
    EXPECT_EQ(m.detail->renderQueue, RenderQueue::DetailPlane);
}

// The second case uses unequal tilings and a nonzero depth, so swapped axes or a forgotten depth
// show up. The names become part of the test names, hence letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Mappings, MaterialScale,
                         ::testing::Values(ScaleCase{"band_plain", true, 1, 1, 0},
                                           ScaleCase{"band_tiled_deeper", true, 3, 0.5f, 2},
                                           ScaleCase{"planar_detail", false, 2, 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArtTest, TexturesAreMadeOncePerLookAndUntexturedWithoutARenderer) {
    Settings a = BaseSettings({ZigZag()});
    // Copied before any look is applied, so b can't simply share the Rock materials that a
    // receives.
    Settings b = a;
    terrain_art::ApplyLook(a, TerrainLook::Rock);
    const size_t cached = renderer->textures().size();
    terrain_art::ApplyLook(b, TerrainLook::Rock);
    // An unchanged cache size shows that the second look added no texture; the pointer comparisons
    // then show that both settings use the same ones.
    EXPECT_EQ(renderer->textures().size(), cached);
    EXPECT_EQ(a.MainMaterial->mainTexture, b.MainMaterial->mainTexture);
    EXPECT_EQ(a.TopMaterial->mainTexture, b.TopMaterial->mainTexture);

    auto bare = terrain_art::MakeMaterials(TerrainLook::Rock, a, nullptr);
    EXPECT_EQ(bare.main->mainTexture, nullptr);
    EXPECT_NE(bare.main->color, Color::white());  // still reads as ground
}

namespace {
class Preview : public ArtTest, public ::testing::WithParamInterface<TerrainLook> {};
}  // namespace

// Drawn offscreen (the picture is kept in the build tree for a look): sky above the road strip,
// the strip, then the band and the textured face of the ground.
TEST_P(Preview, ShowsSkyAboveTheRoadAndTexturedGroundBelow) {
    const TerrainLook look = GetParam();
    // Level 1's default look is built through the call without an argument, so that path is
    // covered too and must give the same kind of picture.
    if (look == terrain_art::DefaultLookForLevel(1))
        BuildTerrainPreviewScene();
    else
        BuildTerrainPreviewScene(look);
    auto* preview = FindObjectOfType<TerrainPreview>();
    ASSERT_TRUE(preview && preview->manager);
    const TerrainManager& tm = *preview->manager;
    EXPECT_GE(tm.GetFarthestX(), -20.0f + kTerrainPreviewLength);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    // Must match the size of the offscreen renderer, because WorldToPixel results are used
    // directly as indices into the frame read back from it.
    cam->SetTargetSize(1280, 720);
    renderer->DrawFrame();
    const Bitmap frame = renderer->ReadPixels();
    const std::string dir = std::string(ROVANTA_BINARY_DIR) + "/test_scratch/terrain_pieces";
    std::filesystem::create_directories(dir);
    // Saved ahead of the colour checks, so the picture is there to look at when one of them fails.
    renderer->SaveScreenshot(dir + "/preview_" + terrain_art::LookName(look) + ".png");

    // Takes the height of the first top vertex at or right of the camera's x. The list runs from
    // left to right, so the search can stop there; the samples below are measured from this
    // height.
    float edge = 0;
    for (const Vector3& v : tm.AllFrontTopVerticies)
        if (v.x >= kTerrainPreviewCameraX) {
            edge = v.y;
            break;
        }
    auto at = [&](float worldY) {
        const Vector2 p = cam->WorldToPixel({kTerrainPreviewCameraX, worldY});
        return frame.GetPixel(int(p.x), int(p.y));
    };
    const Color sky = at(edge + 4.0f), strip = at(edge + 0.25f), face = at(edge - 3.0f);
    EXPECT_GT(sky.b, sky.r + 0.15f) << "sky";
    EXPECT_GT(Diff(strip, sky), 0.2f) << "road strip";
    EXPECT_GT(Diff(face, sky), 0.2f) << "ground face";
    float spread = 0;  // textured, not one flat colour
    // Samples the column from 2.1 to 7.9 units below the edge and keeps the largest difference
    // from the face colour. A single flat colour would leave this at 0.
    for (int k = 1; k < 60; ++k) spread = std::max(spread, Diff(at(edge - 2.0f - k * 0.1f), face));
    EXPECT_GT(spread, 0.06f);
    if (look == TerrainLook::Grass) {
        EXPECT_GT(strip.g, std::max(strip.r, strip.b)) << "grass";
        EXPECT_GT(face.r, face.b + 0.1f) << "soil";
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, Preview, ::testing::ValuesIn(kLooks),
                         [](const auto& info) { return std::string(terrain_art::LookName(info.param)); });
