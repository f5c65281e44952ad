#pragma once
// The engine's 2D physics world: one b2World per Engine, gravity (0, -9.81), stepped on every
// fixed step (8 velocity / 3 position iterations). Each step: build what woke up since the last
// step, push material changes and transforms that game code moved (teleports) into the bodies,
// step Box2D, write body poses back to the transforms, then deliver contact callbacks.
//
// Contacts are reported per collider pair (however many Box2D fixtures and contacts lie under
// it): OnCollisionEnter2D on the step the pair starts touching, OnCollisionStay2D on every later
// step while it touches, OnCollisionExit2D once when it stops; triggers get OnTriggerEnter2D and
// OnTriggerExit2D. Each report goes to the enabled components of the collider's object and of
// its Rigidbody2D's object (once if they are the same). Reports are queued while Box2D runs and
// delivered after it, so callbacks may destroy, deactivate or create objects freely; reports
// of a collider that is destroyed (or marked for destruction) before delivery are dropped, and a
// pair ended by switching one side off is reported as an Exit to the side still active.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/physics/physics_types.h"

struct b2BodyDef;
struct b2Vec2;

namespace rov {

class Joint2D;
class PhysicsWorld;

// A Box2D body and the transform it follows. Owned by the world; a Rigidbody2D holds one, and a
// collider without a Rigidbody2D above it holds its own static one.
struct BodySlot {
    b2Body* body = nullptr;
    Transform* transform = nullptr;
    Rigidbody2D* rb = nullptr;            // null for a collider's own static body
    Collider2D* ownerCollider = nullptr;  // set for a collider's own static body
    Vector2 syncedPos;                    // the transform pose last written or read
    float syncedRot = 0.0f;
    size_t index = 0;  // position in the world's slot list
    // MovePosition / MoveRotation targets for the next step.
    bool hasMove = false, hasMoveRot = false;
    Vector2 movePos;
    float moveRot = 0.0f;  // degrees
    Vector2 keepVel;
    float keepAngVel = 0.0f;
    // Where the body's frame sits in its transform's frame: zero, except for a far-away static
    // shape (long ground lines), whose body is put at its first point so Box2D works on small
    // numbers.
    Vector2 frame;
    PhysicsWorld* world = nullptr;
    // A nested transform's local poses up its parent chain when syncedPos was last read from it:
    // while every one still holds, the world pose is syncedPos and need not be worked out again.
    struct ChainLink {
        const Transform* t;
        Vector3 pos;
        float rot;
        Vector3 scale;
    };
    static constexpr int kChainLinks = 8;
    ChainLink chain[kChainLinks];
    int chainLinks = 0;  // 0: nothing noted (root transforms, deeper chains): read every time
    bool chainTooDeep = false;  // nested deeper than kChainLinks: nothing noted
    // Whether the transform is, as noted, a body's transform or below one; worked out again when
    // the chain is noted anew or bodies come or go (underGen is the world's bodyGen_ it was for).
    bool underBody = true;
    unsigned underGen = 0;
};

class PhysicsWorld : public System {
  public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The current Engine's world, created and registered on first use.
    static PhysicsWorld& Get();
    // The current Engine's world if one exists (never creates one).
    static PhysicsWorld* Find();

    void OnFixedStep(float dt) override;

    // Builds bodies, fixtures and joints of components that became active since the last step.
    void Flush();
    // Flush, then push every transform moved by game code into its body.
    void SyncTransforms();

    Vector2 gravity() const;
    void SetGravity(Vector2 g);
    int velocityIterations = 8;
    int positionIterations = 3;
    // Wall time spent inside b2World::Step, summed (benchmarks compare a frame with it).
    double stepSeconds = 0.0;

    b2World* b2world() { return world_.get(); }

    // Box2D works in single precision near its origin: far from it contacts get slow and coarse.
    // So Box2D's frame follows an anchor body (the player's car): once the anchor is more than
    // `originShiftDistance` units from the frame's origin, every body is moved back by a whole
    // number of units (b2World::ShiftOrigin, exact) and the shift is added to `origin()`. Game
    // code never sees this: positions in and out of the physics layer stay world coordinates.
    // 0 switches shifting off.
    static inline float defaultOriginShiftDistance = 2048.0f;
    float originShiftDistance = defaultOriginShiftDistance;
    void SetOriginAnchor(Rigidbody2D* rb);
    // World position of Box2D's origin, and how many shifts brought it there.
    Vector2 origin() const { return {static_cast<float>(originX_), static_cast<float>(originY_)}; }
    int originShifts() const { return originShifts_; }
    // Moves Box2D's origin to world point `to` (whole units).
    void ShiftOriginTo(double toX, double toY);
    // World coordinates to Box2D's and back.
    b2Vec2 ToBox(Vector2 world) const;
    Vector2 FromBox(const b2Vec2& box) const;
    // Box2D pose of a slot whose transform is at `pos`, `rot` degrees.
    b2Vec2 BoxPosition(const BodySlot* slot, Vector2 pos, float rot) const;
    int bodyCount() const { return static_cast<int>(slots_.size()); }
    // Collider pairs touching as of the last delivered step.
    int touchingPairCount() const;

    // ---- used by the physics components ------------------------------------------------------
    BodySlot* CreateSlot(const b2BodyDef& def, Transform* t, Rigidbody2D* rb, Collider2D* owner);
    void DestroySlot(BodySlot* slot);
    void Queue(Rigidbody2D* rb);
    void Queue(Collider2D* c);
    void Queue(Joint2D* j);
    void RegisterCollider(Collider2D* c);
    void UnregisterCollider(Collider2D* c);
    // Drops every pending contact report and ignore entry of a collider that is going away.
    void ForgetCollider(Collider2D* c);
    void SetIgnore(Collider2D* a, Collider2D* b, bool ignore);
    bool IsIgnored(const Collider2D* a, const Collider2D* b) const;
    bool IsTouching(const Collider2D* a, const Collider2D* b) const;
    // A static body at the origin for joints without a connected body.
    b2Body* groundBody();
    // Re-reads a slot's transform pose as the synced one (after the component moved both).
    static void MarkSynced(BodySlot* slot);
    static void TeleportToTransform(BodySlot* slot);
    // Wakes everything touching the body: Box2D leaves a sleeping body hanging in the air when
    // the ground under it moves, switches off or goes away.
    static void WakeTouching(b2Body* body);

  private:
    class Listener;
    class Filter;
    class Destruction;
    struct Pair;
    struct Delivery;
    struct PairKeyHash {
        size_t operator()(const std::pair<const Collider2D*, const Collider2D*>& k) const noexcept;
    };
    using PairKey = std::pair<const Collider2D*, const Collider2D*>;
    static PairKey KeyOf(const Collider2D* a, const Collider2D* b) {
        return a < b ? PairKey{a, b} : PairKey{b, a};
    }

    void PollMaterials();
    void PushTeleports();
    void PreStepMoves(float dt);
    void WriteBack(float dt);
    void DispatchContacts();
    void Deliver(const Delivery& d);
    Pair* FindPair(const Collider2D* a, const Collider2D* b);
    void RemovePairAt(size_t i);

    std::unique_ptr<b2World> world_;
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<Filter> filter_;
    std::unique_ptr<Destruction> destruction_;
    std::vector<std::unique_ptr<BodySlot>> slots_;
    std::vector<Collider2D*> colliders_;
    std::vector<Ref<Rigidbody2D>> pendingBodies_;
    std::vector<Ref<Collider2D>> pendingColliders_;
    std::vector<Ref<Joint2D>> pendingJoints_;
    std::vector<std::shared_ptr<Pair>> pairs_;
    std::vector<std::shared_ptr<Pair>> pairPool_, retiring_;
    void Recycle(std::shared_ptr<Pair> pair);
    std::vector<Delivery> deliveries_;
    std::vector<Ref<Component>> receivers_;
    Collision2D collision_;
    bool delivering_ = false;
    std::unordered_map<PairKey, Pair*, PairKeyHash> pairIndex_;
    std::vector<std::unordered_map<PairKey, Pair*, PairKeyHash>::node_type> indexNodes_;
    std::unordered_map<PairKey, int, PairKeyHash> ignored_;
    std::vector<BodySlot*> scratchSlots_;
    struct WriteOrder {
        int depth;
        size_t seq;
        BodySlot* slot;
    };
    std::vector<WriteOrder> writeOrder_;
    std::vector<const Transform*> writtenScratch_;  // the transforms a write-back wrote
    std::vector<const Transform*> bodyTransforms_;  // of every slot with a body, as of bodyGen_
    unsigned bodyGen_ = 1, bodyTransformsGen_ = 0;
    b2Body* ground_ = nullptr;
    bool flushing_ = false;
    double originX_ = 0.0, originY_ = 0.0;
    int originShifts_ = 0;
    Ref<Rigidbody2D> originAnchor_;
    void MaybeShiftOrigin();
};

// Scene-wide physics settings and queries, on the current Engine's world.
class Physics2D {
  public:
    static Vector2 gravity();
    static void SetGravity(Vector2 g);
    // Makes the two colliders pass through each other (or collide again when `ignore` is false).
    static void IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore = true);
    static bool GetIgnoreCollision(const Collider2D* a, const Collider2D* b);
    // Nearest collider along the ray (direction need not be normalised); layerMask selects by
    // the colliders' object layers.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = 1e6f, int layerMask = ~0);
    // A collider whose shape contains the point (edges never do), or null.
    static Collider2D* OverlapPoint(Vector2 point, int layerMask = ~0);
    static void SyncTransforms();
    // Whether ray and point queries see trigger colliders.
    static inline bool queriesHitTriggers = true;
    // The material of colliders that have none and sit on a body without one.
    static inline float defaultFriction = 0.4f;
    static inline float defaultBounciness = 0.0f;
};

}  // namespace rov
