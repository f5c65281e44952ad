/*
 * Builds a stretch of generated level ground and places a still camera over it. Level data goes
 * into a Settings, the look is applied on top, and a TerrainManager generates the ground from the
 * result. The camera comes last because its height is read from the generated top edge.
 */
#include "content/terrain_view.h"

#include <cmath>
#include <utility>

#include "platform/render/render.h"
#include "terrain/level_terrain.h"
#include "terrain/terrain_art.h"

namespace rov {

namespace {

constexpr int kLevel = 1;
constexpr float kCameraSize = 7.0f;

// The top edge's height at x (the nearest vertex at or after it), or `fallback`.
float EdgeHeightAt(const TerrainManager& tm, float x, float fallback) {
    // Relies on the vertices running in ascending x, since the first match is returned.
    for (const Vector3& v : tm.AllFrontTopVerticies)
        if (v.x >= x) return v.y;
    return fallback;
}

void AddSky(GameObject* camera, float halfWidth, float halfHeight) {
    Renderer* r = Renderer::Current();
    // Without a renderer there is no texture store, so the scene goes without a sky.
    if (!r) return;
    SpriteRef sky = r->textures().GetSprite("terrainpreview/sky", [] {
        return art::LinearGradient(8, 256, Color::RGB(0x5fb3ea), Color::RGB(0xd6effb));
    });
    if (!sky) return;
    GameObject* go = GameObject::Create("Sky", camera->transform());
    go->transform()->localPosition = {0.0f, 0.0f, 10.0f};
    auto* sr = go->AddComponent<SpriteRenderer>(sky);
    sr->sortingOrder = -100;
    const Vector2 size = sr->spriteSize();
    // Twice the half size would just fill the view; 2.4 leaves a margin, so a 14 unit high view
    // gets a 16.8 unit sky.
    go->transform()->localScale = {halfWidth * 2.4f / size.x, halfHeight * 2.4f / size.y, 1.0f};
}

}  // namespace

void BuildTerrainPreviewScene() {
    BuildTerrainPreviewScene(terrain_art::DefaultLookForLevel(kLevel));
}

void BuildTerrainPreviewScene(TerrainLook look) {
    GameObject* root = GameObject::Create("TerrainPreview");

    Settings s;
    LevelTerrain::LoadLevelOrFallback(kLevel).ApplyTo(s);
    // Set after ApplyTo so that the level's data cannot overwrite it.
    s.OriginalStartPoint = {-20.0f, -10.0f, 0.0f};
    root->transform()->SetPosition(s.OriginalStartPoint);
    s.ParentObjectName = root->name;
    terrain_art::ApplyLook(s, look);

    auto* preview = root->AddComponent<TerrainPreview>();
    if (s.Rules.empty()) return;  // the fallback always has a rule; kept for safety
    auto vg = std::make_unique<VertexGenerator>(s, kLevel);
    preview->manager = std::make_shared<TerrainManager>(s, std::move(vg));
    // The target is an x position, not a length: -20 + 320 builds up to x = 300.
    preview->manager->Generate(s.OriginalStartPoint.x + kTerrainPreviewLength);

    GameObject* camObj = GameObject::Create("Main Camera");
    camObj->tag = "MainCamera";
    auto* cam = camObj->AddComponent<Camera>();
    cam->orthographicSize = kCameraSize;
    cam->backgroundColor = Color::RGB(0x9fd6f4);
    // The ground line a little below the middle of the view, as while driving.
    const float edge = EdgeHeightAt(*preview->manager, kTerrainPreviewCameraX, s.OriginalStartPoint.y);
    camObj->transform()->localPosition = {kTerrainPreviewCameraX, edge + kCameraSize * 0.2f, -10.0f};
    AddSky(camObj, kCameraSize * cam->aspect(), kCameraSize);
}

}  // namespace rov
