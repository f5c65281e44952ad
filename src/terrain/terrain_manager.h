#pragma once
// Turns the outline generator's pieces into visible, drivable terrain: appends pieces until the
// terrain reaches a requested x, bridges slope changes with corner pieces, keeps the ordered
// top-edge vertices for object placement and removes pieces that fell behind.
//
// Caller's pattern (the level's terrain displayer): Generate(right edge + lead), then object
// placement, then Cleanup(left edge - lead).
//
// Pieces that fall behind are not destroyed but parked (their objects switched off, their ground
// line given back to the physics world at the moment destroying them would have) and built
// again in place as new pieces further on, so streaming the terrain allocates nothing once
// enough pieces are parked.
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "terrain/terrain_pool.h"

namespace rov {

class TerrainManager {
  public:
    static constexpr const char* managerName = "Terrain Manager";

    // Builds the generator from the settings (throws std::invalid_argument without rules, as the
    // generator does) and finds or makes the "Terrain Manager" object.
    explicit TerrainManager(Settings settings);
    // The same with a generator of the caller's (tests, tools); it must be built from `settings`.
    TerrainManager(Settings settings, std::unique_ptr<VertexGenerator> vertexGen);
    TerrainManager(const TerrainManager&) = delete;
    TerrainManager& operator=(const TerrainManager&) = delete;
    ~TerrainManager();

    TerrainPool Pool;
    std::unique_ptr<VertexGenerator> VertexGen;
    // Pieces keep a pointer to this record, so the manager never moves.
    Settings settings;
    Ref<GameObject> TerrainObject;
    // Every upper vertex of every front mesh, ordered by piece from left to right.
    std::vector<Vector3> AllFrontTopVerticies;

    // Appends pieces until the far end reaches endX (or the rules end, or a piece cannot be
    // made), then rebuilds AllFrontTopVerticies.
    void Generate(float endX);
    // Takes away every piece whose far end lies left of x (parked for reuse: inside a frame at
    // the frame's end, else at once); with no piece left, destroys the manager object.
    void Cleanup(float x);
    // Parked pieces (and those waiting for the frame's end), and the scene objects among them
    // that a run without parking would have destroyed by now.
    size_t ParkedPieceCount() const;
    size_t ParkedObjectCount() const;
    // The last piece's far end; 0 with no pieces.
    float GetFarthestX() const;
    std::shared_ptr<TerrainPiece> GetLastTerrainPiece() const;
    // Destroys the "Terrain Manager" object when there is one (the displayer rebuilding).
    void RemoveTerrainObjectEditor();

    void InstantiateTerrainObject();
    void UpdateAllFrontTopVerticies();

  private:
    std::shared_ptr<TerrainPiece> GenerateTerrainPiece(const std::shared_ptr<TerrainPiece>& previous,
                                                       Vector3 origin);
    void MoveMeshesForCornerPiece(const TerrainPiece& previous, TerrainPiece& piece, Vector3 origin);
    // A parked piece to build again (brought to the end of the manager's children, where a new
    // one would go), else a new one.
    std::shared_ptr<TerrainPiece> TakePiece();
    void Retire(std::shared_ptr<TerrainPiece> piece);
    void ParkRetired();
    bool warnedStuck_ = false;

    // Parks the pieces left behind during a frame once the frame's work is done (late in the
    // frame, just before the engine would destroy them).
    class Parker : public System {
      public:
        explicit Parker(TerrainManager& tm) : tm_(tm) {}
        void OnLateFrame() override { tm_.ParkRetired(); }

      private:
        TerrainManager& tm_;
    };
    Parker parker_{*this};
    Engine* engine_ = nullptr;
    std::vector<std::shared_ptr<TerrainPiece>> spare_, retiring_;
    std::vector<const MeshPiece*> fronts_;  // UpdateAllFrontTopVerticies' scratch
};

// The object the terrain and placement managers put their objects under: the displayer's own,
// else the object named `settings.ParentObjectName`, else none (scene root).
Transform* TerrainParentTransform(const Settings& settings);

}  // namespace rov
