/*
 * Keeps the ground ahead of the camera built while the level runs. Setup turns the fields, which
 * must be filled by then, into one Settings record and builds both the terrain and the prefab
 * manager from it. Update then starts a pass whenever extensionRunning is clear. A pass measures
 * the view, extends and trims the ground with its placed objects, and leaves the flag set until
 * PassTimer clears it.
 */
#include "track/terrain_displayer.h"

#include <stdexcept>

#include "platform/render/camera.h"
#include "terrain/prefab_rule.h"

namespace rov {

Settings TerrainDisplayer::MakeSettings() {
    Settings s;
    s.Rules = Rules;
    s.LoopFromRule = LoopFromRule;
    s.PrefabRules = PrefabRules;
    s.MainMaterial = MainMaterial;
    s.MainMaterialXTiling = MainMaterialXTiling;
    s.MainMaterialYTiling = MainMaterialYTiling;
    s.MainMaterialRotation = MainMaterialRotation;
    s.TopMaterial = TopMaterial;
    s.TopMaterialXTiling = TopMaterialXTiling;
    s.TopMaterialYTiling = TopMaterialYTiling;
    s.TopMaterialRotation = TopMaterialRotation;
    s.DrawTopMeshCollider = DrawTopMeshCollider;
    s.DrawTopMeshRenderer = DrawTopMeshRenderer;
    s.DetailMaterial = DetailMaterial;
    s.DetailMaterialXTiling = DetailMaterialXTiling;
    s.DetailMaterialYTiling = DetailMaterialYTiling;
    s.DetailMaterialRotation = DetailMaterialRotation;
    s.DrawDetailMeshRenderer = DrawDetailMeshRenderer;
    s.MainPlaneHeight = MainPlaneHeight;
    s.TopPlaneHeight = TopPlaneHeight;
    s.DetailPlaneHeight = DetailPlaneHeight;
    s.CornerMeshWidth = CornerMeshWidth;
    s.MainPlaneFollowTerrainCurve = MainPlaneFollowTerrainCurve;
    s.DetailPlaneFollowTerrainCurve = DetailPlaneFollowTerrainCurve;
    // The position is read at this moment, so the object must already stand in its final place
    // when Setup runs; BuildStartBank lines its bank up with the same point.
    OriginalStartPoint = transform()->position();
    s.OriginalStartPoint = OriginalStartPoint;
    s.DetailPlaneOffset = {0.0f, 0.1f, -0.2f};
    s.ParentObjectName = gameObject()->name;
    s.terrainDisplayer = Ref<TerrainDisplayer>(this);
    return s;
}

void TerrainDisplayer::Setup() {
    // An empty rule list leaves everything untouched, so a later call can still do the work; once
    // a terrain manager exists, further calls do nothing.
    if (Rules.empty() || terrainManager) return;
    Settings s = MakeSettings();
    try {
        terrainManager = std::make_shared<TerrainManager>(s);
        prefabManager = std::make_shared<PrefabManager>(s);
    } catch (const std::exception& e) {
        // A level without usable rules keeps its scene but builds no ground.
        Log::Error("TerrainDisplayer '{}': no terrain: {}", gameObject()->name, e.what());
        // The first manager may exist when the second one throws. Dropping both keeps the pair all
        // or nothing, and GenerateTerrainBetween then returns at once.
        terrainManager.reset();
        prefabManager.reset();
        return;
    }
    Cleanup();
}

void TerrainDisplayer::Cleanup() {
    if (terrainManager) terrainManager->RemoveTerrainObjectEditor();
    if (prefabManager) prefabManager->RemovePrefabObjectEditor();
    for (auto& rule : PrefabRules) {
        if (!rule) continue;
        rule->CurrentLocation = Vector3{};
        rule->LastPrefabLocation = Vector3{};
    }
}

void TerrainDisplayer::Start() {
    // Shapes here are drawn by the 2D renderer, so there is nothing to pre-compile at level start.
    MainCamera = Ref<Camera>(Camera::main());
}

void TerrainDisplayer::Update() {
    if (!extensionRunning) GenerateTerrainRoutine(kLead);
}

void TerrainDisplayer::GenerateTerrainRoutine(float leadAmount) {
    extensionRunning = true;
    GenerateTerrain(leadAmount);
    // The wait, as `co_await Seconds{kPassInterval}` right after the pass would wait; the pass
    // timer clears extensionRunning when it is over.
    passUntil_ = static_cast<double>(Time::time) + kPassInterval;
    passFrame_ = Time::frameCount;
    if (!timerRunning_) StartCoroutine(PassTimer());
}

Routine TerrainDisplayer::PassTimer() {
    // Stopped with the object switched off, as a pass's own wait would be: the flag then stays
    // set, and no pass starts again.
    struct Running {
        // The routine's frame may be torn down after the displayer is gone, so the shared life
        // record is asked before d is touched.
        TerrainDisplayer* d;
        std::shared_ptr<ObjectLife> life;
        ~Running() {
            if (life->target) d->timerRunning_ = false;
        }
    } running{this, life()};
    timerRunning_ = true;
    for (;;) {
        co_await Until{[this] {
            // The frame test makes the wait last at least one frame, and the small margin absorbs
            // rounding. A pass at time 3.0 lets the next begin once time reaches about 3.2.
            return extensionRunning && Time::frameCount > passFrame_ && Time::time >= passUntil_ - 1e-6;
        }};
        extensionRunning = false;
    }
}

void TerrainDisplayer::GenerateTerrain(float leadAmount) {
    Camera* cam = MainCamera.get();
    if (!cam) {
        cam = Camera::main();
        MainCamera = Ref<Camera>(cam);
    }
    if (!cam) return;
    const float depth = -cam->transform()->position().z;
    const float right = cam->ViewportToWorldPoint({1.0f, 0.0f, depth}).x;
    const float beginX = cam->ViewportToWorldPoint({0.0f, 0.0f, depth}).x;
    GenerateTerrainBetween(beginX, right, leadAmount);
}

void TerrainDisplayer::GenerateTerrainBetween(float beginX, float right, float leadAmount) {
    TerrainManager* tm = terrainManager.get();
    PrefabManager* pm = prefabManager.get();
    if (!tm || !pm) return;
    // With right = 100 and a lead of 40 the target is 140. Ground reaching only 120 is extended,
    // and the loop repeats while a round falls short of 140 but still gains ground.
    while (tm->VertexGen && tm->VertexGen->CurrentTerrainRule) {
        const float farthest = tm->GetFarthestX();
        if (!(right + leadAmount > farthest)) break;
        tm->Generate(right + leadAmount);
        pm->PlacePrefabs(*tm);
        tm->Cleanup(beginX - leadAmount);
        pm->Cleanup(beginX - leadAmount);
        // Some rules make no ground while still current; stop instead of spinning on them.
        if (!(tm->GetFarthestX() > farthest)) break;
    }
    currentX = tm->GetFarthestX();
    const bool ended = !tm->VertexGen || !tm->VertexGen->CurrentTerrainRule;
    if (ended && !tm->Pool.TerrainPieces.empty()) {
        // Once no rule is left the loop above no longer runs, so trimming goes on here, up to the
        // view's left edge itself, without the lead.
        tm->Cleanup(beginX);
        pm->Cleanup(beginX);
    }
}

}  // namespace rov
