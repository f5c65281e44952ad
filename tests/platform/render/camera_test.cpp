/*
 * Checks that a camera maps the same point consistently between viewport, world, screen and pixel
 * coordinates, and that the main-camera lookup picks the right one. The parameterised test builds
 * one camera per table row, works out the expected world points by hand from size, aspect and
 * rotation, then converts each point there and back. The remaining tests change tags, active flags
 * and enabled flags step by step, so each expectation depends on the state left by the lines
 * before it.
 */
#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/render/camera.h"

using namespace rov;

namespace {

// One table row. The size is half the view's height in world units, the rotation is in degrees,
// and width and height are the target size in pixels.
struct CameraCase {
    const char* name;
    Vector3 position;
    float size;
    int width, height;
    float rotation;
};

class CameraConversions : public ::testing::TestWithParam<CameraCase> {
  protected:
    // googletest builds a new fixture for each row, so no camera from an earlier row is carried
    // over.
    Engine engine;
};

void ExpectNear(Vector3 a, Vector3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST_P(CameraConversions, ViewportCornersAndRoundTrips) {
    const CameraCase& c = GetParam();
    auto* go = GameObject::Create("cam");
    go->transform()->localPosition = c.position;
    go->transform()->localRotation = c.rotation;
    auto* cam = go->AddComponent<Camera>();
    cam->orthographicSize = c.size;
    cam->SetTargetSize(c.width, c.height);

    float aspect = float(c.width) / float(c.height);
    // The tolerance grows with the view, as float error does: size 45 allows 0.045 units, while
    // sizes of 1 or less keep 0.001.
    float tol = 1e-3f * std::max(1.0f, c.size);
    ASSERT_NEAR(cam->aspect(), aspect, 1e-6f);
    // Half extents of the view in the camera's own frame.
    Vector2 half{c.size * aspect, c.size};
    struct Probe {
        Vector3 viewport;
        Vector2 local;  // expected offset from the camera in its own frame
    };
    const Probe probes[] = {{{0.5f, 0.5f, 0}, {0, 0}},
                            {{0, 0, 0}, {-half.x, -half.y}},
                            {{1, 1, 0}, {half.x, half.y}},
                            {{1, 0, 0}, {half.x, -half.y}},
                            {{0.25f, 0.75f, 0}, {-half.x / 2, half.y / 2}}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(::testing::Message() << "viewport " << p.viewport.x << "," << p.viewport.y);
        // The expected offset is laid out in the camera's frame, then turned with it. For
        // origin_wide, half is about (8.89, 5), so viewport (1, 1) should land at world (8.89, 5,
        // 0).
        Vector2 off = p.local.Rotated(c.rotation);
        // At a depth of 10 in front of the camera the point sits at camera z + 10.
        Vector3 world{c.position.x + off.x, c.position.y + off.y, c.position.z + 10};
        ExpectNear(cam->ViewportToWorldPoint({p.viewport.x, p.viewport.y, 10}), world, tol);
        ExpectNear(cam->WorldToViewportPoint(world), {p.viewport.x, p.viewport.y, 10}, 1e-4f);
        Vector3 screen = cam->WorldToScreenPoint(world);
        // Screen coordinates keep y pointing up, unlike pixels: at viewport y 0.75 and height
        // 1080, screen y is 810 and the pixel row is 270.
        ExpectNear(screen, {p.viewport.x * c.width, p.viewport.y * c.height, 10}, 2e-2f);
        ExpectNear(cam->ScreenToWorldPoint(screen), world, tol);
        // Top-left pixels: y flips.
        Vector2 px = cam->WorldToPixel(world);
        EXPECT_NEAR(px.x, p.viewport.x * c.width, 2e-2f);
        EXPECT_NEAR(px.y, (1 - p.viewport.y) * c.height, 2e-2f);
        Vector2 back = cam->PixelToWorld(px);
        EXPECT_NEAR(back.x, world.x, tol);
        EXPECT_NEAR(back.y, world.y, tol);
    }
    // The view transform used for drawing agrees with the camera's own conversions.
    ViewTransform v = ViewTransform::Of(*cam);
    // With tiny_size this point lies outside the view (0.75 below the centre, where half the
    // height is 0.5), so the conversions must extrapolate and not clamp.
    Vector2 w{c.position.x + 1.5f, c.position.y - 0.75f};
    Vector2 a = v.Apply(w), b = cam->WorldToPixel(w);
    EXPECT_NEAR(a.x, b.x, 1e-2f);
    EXPECT_NEAR(a.y, b.y, 1e-2f);
    Vector2 inv = v.Inverse(a);
    EXPECT_NEAR(inv.x, w.x, tol);
    EXPECT_NEAR(inv.y, w.y, tol);
    Rect bounds = cam->ViewBounds();
    // Once the camera is turned, its sides no longer run along the world axes, so twice the half
    // extents is expected only at zero rotation.
    if (c.rotation == 0) {
        EXPECT_NEAR(bounds.width, 2 * half.x, tol);
        EXPECT_NEAR(bounds.height, 2 * half.y, tol);
    }
}

// The lambda turns each row's name into the test name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, CameraConversions,
                         ::testing::Values(CameraCase{"origin_wide", {0, 0, -10}, 5, 1920, 1080, 0},
                                           CameraCase{"moved_square", {37.5f, -4, -10}, 6, 800, 800, 0},
                                           CameraCase{"zoomed_out_tall", {-120, 55, -10}, 45, 720, 1280, 0},
                                           CameraCase{"tiny_size", {3, 3, -5}, 0.5f, 640, 480, 0},
                                           CameraCase{"rotated", {10, 2, -10}, 8, 1280, 720, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CameraMain, PrefersTaggedThenFirstActiveAndEnabled) {
    Engine engine;
    EXPECT_EQ(Camera::main(), nullptr);
    auto* a = GameObject::Create("a")->AddComponent<Camera>();
    auto* b = GameObject::Create("b")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), a);  // no tag: first created
    b->gameObject()->tag = "MainCamera";
    EXPECT_EQ(Camera::main(), b);
    b->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), a);
    // With b inactive and a disabled, no camera qualifies, so the lookup must give null and not
    // fall back to an unusable one.
    a->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    b->gameObject()->SetActive(true);
    EXPECT_EQ(Camera::main(), b);
    // Only the disabled a is left, so a null result also shows that the destroyed camera is no
    // longer found.
    DestroyImmediate(b->gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST(CameraMain, TemplateCopiesAreCamerasToo) {
    Engine engine;
    auto* tmpl = GameObject::Create("template");
    tmpl->AddComponent<Camera>()->orthographicSize = 9;
    tmpl->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);  // inactive templates never draw
    auto* copy = Instantiate(tmpl);
    copy->SetActive(true);
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_EQ(Camera::main()->gameObject(), copy);
    EXPECT_FLOAT_EQ(Camera::main()->orthographicSize, 9);
}
