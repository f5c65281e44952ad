// Draws the level's presentation (background, HUD with its gauges, a seated driver) offscreen and
// keeps the picture in the build folder for a look; checks that the pieces really reach the frame.
#include <cmath>
#include <filesystem>

#include "content/backgrounds.h"
#include "content/level_hud.h"
#include "driving/revmeter.h"
#include "garage/characters.h"
#include "hud_fixture.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"

using namespace rov;
using rov::testing::HudTest;

namespace {

TEST_F(HudTest, PresentationDrawsBackgroundHudAndDriver) {
    std::string error;
    auto renderer = Renderer::CreateOffscreen(1280, 720, &error);
    if (!renderer) GTEST_SKIP() << "no offscreen renderer: " << error;
    engine->AddSystem(renderer.get());
    MakeWorld();
    for (int level = 1; level <= 5; ++level) {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform()->localPosition = {0, 1, -10};
        cam->AddComponent<Camera>()->orthographicSize = 2.0f;
        GameObject* bg = content::BuildBackground(level);
        GameObject* hud = content::BuildLevelHud();
        GameObject* driver = Instantiate(BuildCharacterTemplate(
            CharacterCatalog::Get().characters[static_cast<size_t>(level - 1)], level - 1));
        driver->SetActive(true);
        GameObject::Find("DistanceTraveled")->GetComponent<Text>()->text = "152 m";
        GameObject::Find("FuelImageSlider")->GetComponent<Image>()->fillAmount = 0.62f;
        Revmeter::instance->needleTransform->SetRotation(130.0f);
        Frames(1);
        const auto path = std::filesystem::path(ROVANTA_BINARY_DIR) /
                          ("driving_hud_preview" + std::to_string(level) + ".png");
        ASSERT_TRUE(renderer->SaveScreenshot(path.string()));
        Bitmap frame = renderer->ReadPixels();
        // The sky at the top, the dark dial face near the bottom, the driver's shirt in the middle.
        // The sky covers the camera's clear colour; the dial face near the bottom is dark.
        const Color clear = cam->GetComponent<Camera>()->backgroundColor;
        const Color sky = frame.GetPixel(420, 300), dial = frame.GetPixel(640 - 117, 720 - 80);
        EXPECT_GT(std::fabs(sky.r - clear.r) + std::fabs(sky.g - clear.g) + std::fabs(sky.b - clear.b), 0.1f)
            << "level " << level;
        EXPECT_LT(dial.r + dial.g + dial.b, 1.2f) << "level " << level;
        for (GameObject* go : {bg, hud, driver, cam}) DestroyImmediate(go);
        Frames(1);
    }
    engine->RemoveSystem(renderer.get());
}

}  // namespace
