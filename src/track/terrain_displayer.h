#pragma once
// The level's track: builds the terrain generator's settings from its own fields, then at most
// five times a second extends the ground 40 units past the view's right edge and trims what lies
// more than 40 units behind its left edge.
#include <memory>
#include <vector>

#include "platform/core/core.h"
#include "platform/render/mesh.h"
#include "terrain/prefab_manager.h"
#include "terrain/settings.h"
#include "terrain/terrain_manager.h"

namespace rov {

class Camera;

class TerrainDisplayer : public Component {
    ROV_COMPONENT(TerrainDisplayer)
  public:
    static constexpr float kLead = 40.0f;
    static constexpr float kPassInterval = 0.2f;

    float PreviewLength = 0.0f;
    TerrainRuleList Rules;
    int LoopFromRule = 0;  // see Settings
    std::vector<std::shared_ptr<PrefabRule>> PrefabRules;
    MaterialRef MainMaterial;
    float MainMaterialXTiling = 1.0f, MainMaterialYTiling = 1.0f, MainMaterialRotation = 0.0f;
    float MainPlaneHeight = 20.0f;
    bool MainPlaneFollowTerrainCurve = false;
    MaterialRef TopMaterial;
    float TopMaterialXTiling = 1.0f, TopMaterialYTiling = 1.0f, TopMaterialRotation = 0.0f;
    bool DrawTopMeshCollider = true;
    bool DrawTopMeshRenderer = true;
    float TopPlaneHeight = 1.5f;
    MaterialRef DetailMaterial;
    float DetailMaterialXTiling = 1.0f, DetailMaterialYTiling = 1.0f, DetailMaterialRotation = 0.0f;
    bool DrawDetailMeshRenderer = true;
    float DetailPlaneHeight = 0.8f;
    bool DetailPlaneFollowTerrainCurve = false;
    Vector3 DetailPlaneOffset{};  // not passed on: the generator always uses its own offset
    float CornerMeshWidth = 0.2f;
    Vector3 OriginalStartPoint{};
    float currentX = 0.0f;
    bool extensionRunning = false;
    // Shared: the displayer may be copied, the generator state is the level's one.
    std::shared_ptr<TerrainManager> terrainManager;
    std::shared_ptr<PrefabManager> prefabManager;
    Ref<Camera> MainCamera;

    // Set-up happens on Awake when the rules are already there; a builder that fills the fields
    // after adding the component calls Setup() itself. It runs once.
    void Awake() override { Setup(); }
    void Start() override;
    void Update() override;

    void Setup();
    void Cleanup();
    // One pass, then kPassInterval seconds of waiting (scaled time, at least one frame) before
    // Update may start the next; the waiting is done by the pass timer below.
    void GenerateTerrainRoutine(float leadAmount);
    void GenerateTerrain(float leadAmount);
    // The same pass for given view edges (what GenerateTerrain measures from the camera).
    void GenerateTerrainBetween(float beginX, float right, float leadAmount);
    // The generator's record as Setup built it (tests, tools).
    Settings MakeSettings();

  private:
    // The wait after a pass runs in one long-lived routine instead of a new one per pass (a
    // routine costs two allocations to start); it ends the wait in the routine step of the same
    // frame as a routine per pass would.
    Routine PassTimer();
    double passUntil_ = 0.0;
    int passFrame_ = 0;
    bool timerRunning_ = false;
};

}  // namespace rov
