#pragma once
// Colliders: shapes that become Box2D fixtures. A collider attaches to the nearest Rigidbody2D on
// its own object or a parent; without one it gets a static body of its own that follows its
// transform (moving that transform moves the body). Shapes are taken in the collider object's
// local space, so the object's scale, and its offset and rotation under the body, apply.
// Fixtures are built when the object first becomes active, removed while the collider is
// disabled or its object inactive, and rebuilt when a shape setting changes.
#include <memory>
#include <vector>

#include "platform/core/gameobject.h"
#include "platform/physics/physics_types.h"

class b2Shape;

namespace rov {

struct BodySlot;
class PhysicsWorld;

class Collider2D : public Component {
  public:
    Collider2D() = default;
    Collider2D(const Collider2D& o) : Component(o), def_(o.def_) {}
    ~Collider2D() override;

    // A trigger reports OnTriggerEnter2D/Exit2D instead of colliding.
    bool isTrigger() const { return def_.isTrigger; }
    void SetIsTrigger(bool value);
    // Only matters for a body with useAutoMass, or for how inertia spreads over its colliders.
    float density() const { return def_.density; }
    void SetDensity(float value);
    Vector2 offset() const { return def_.offset; }
    void SetOffset(Vector2 value);
    // Null: the attached body's material, else the default (friction 0.4, bounciness 0).
    const PhysicsMaterial2DPtr& sharedMaterial() const { return def_.material; }
    void SetSharedMaterial(PhysicsMaterial2DPtr material);
    // The friction and bounciness in use now (own material, else the body's, else the default).
    float friction() const;
    float bounciness() const;

    // The Rigidbody2D this collider belongs to (nearest on this object or a parent), or null.
    Rigidbody2D* attachedRigidbody() const;
    // World-space box around the shapes; zero size when the collider has no shape yet.
    Rect bounds() const;
    bool OverlapPoint(Vector2 worldPoint) const;
    // Touching the other collider as of the last physics step.
    bool IsTouching(const Collider2D* other) const;
    // Number of live Box2D fixtures (an edge collider has one per segment).
    int shapeCount() const { return static_cast<int>(live_.fixtures.size()); }
    const std::vector<b2Fixture*>& fixtures() const { return live_.fixtures; }

    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;

    // Gives the fixtures and the collider's own static body back to the world, as destroying the
    // collider would, but keeps the component: it is built afresh the next time it is enabled.
    // For pools that keep a switched-off object for reuse (call it after switching it off).
    void ReleaseBody();

    // ---- used by the physics layer -----------------------------------------------------------
    // Attaches to the right body and builds the fixtures if needed.
    void Resolve(PhysicsWorld& w);
    // The body under these fixtures was destroyed by Box2D.
    void OnFixtureGone(b2Fixture* f);
    void ForgetWorld();
    // Pushes a changed material into the fixtures and their live contacts.
    void RefreshMaterial();
    bool dying() const { return live_.dying; }
    BodySlot* attachedSlot() const { return live_.attached; }
    bool built() const { return live_.attached != nullptr; }
    int ignoreCount = 0;  // pairs ignored through Physics2D::IgnoreCollision (not copied)
    // The body this collider was attached to is being destroyed.
    void OnBodyGone();

  protected:
    // Maps shape points from the collider object's local space into the body's frame and turns
    // shapes into fixtures.
    class ShapeSink {
      public:
        Vector2 Map(Vector2 local) const;
        float MapRadius(float r) const;
        void Add(const b2Shape& shape);
        // Set up by the collider: scale, then rotate, then move.
        Vector2 pos, scale{1, 1};
        float cosR = 1, sinR = 0;
        Collider2D* collider = nullptr;
    };
    virtual void BuildShapes(ShapeSink& sink) const = 0;
    // A point of the shape in the object's own space (where a far-away shape is anchored).
    virtual Vector2 shapeReference() const { return offset(); }
    // Edges carry no mass.
    virtual bool hasArea() const { return true; }
    // Rebuilds the fixtures after a shape setting changed (no-op before they exist).
    void Rebuild();

  private:
    struct Def {
        bool isTrigger = false;
        float density = 1.0f;
        Vector2 offset;
        PhysicsMaterial2DPtr material;
    };
    struct Live {
        PhysicsWorld* world = nullptr;
        BodySlot* attached = nullptr;  // body the fixtures are on
        BodySlot* own = nullptr;       // own static body when no Rigidbody2D is above
        std::vector<b2Fixture*> fixtures;
        float appliedFriction = -1.0f, appliedBounce = -1.0f;
        bool dying = false;
        bool registered = false;
        Live() = default;
        Live(const Live&) {}
        // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): copies nothing, as the copy constructor
        Live& operator=(const Live&) { return *this; }
    };
    friend class PhysicsWorld;
    void BuildFixtures(BodySlot* slot);
    void DestroyFixtures();
    void Teardown();
    void Detach();
    Rigidbody2D* FindBody() const;
    void Requeue();
    void EffectiveValues(float& friction, float& bounciness) const;
    Def def_;
    Live live_;
};

// An axis-aligned box in the object's space, optionally with rounded corners (edgeRadius grows it).
class BoxCollider2D : public Collider2D {
    ROV_COMPONENT(BoxCollider2D)
  public:
    Vector2 size() const { return size_; }
    void SetSize(Vector2 s);
    float edgeRadius() const { return edgeRadius_; }
    void SetEdgeRadius(float r);

  protected:
    void BuildShapes(ShapeSink& sink) const override;

  private:
    Vector2 size_{1, 1};
    float edgeRadius_ = 0.0f;
};

class CircleCollider2D : public Collider2D {
    ROV_COMPONENT(CircleCollider2D)
  public:
    float radius() const { return radius_; }
    void SetRadius(float r);

  protected:
    void BuildShapes(ShapeSink& sink) const override;

  private:
    float radius_ = 0.5f;
};

// A closed polygon; concave outlines and outlines of more than 8 points are split into
// triangles.
class PolygonCollider2D : public Collider2D {
    ROV_COMPONENT(PolygonCollider2D)
  public:
    const std::vector<Vector2>& points() const { return points_; }
    void SetPoints(std::vector<Vector2> points);

  protected:
    void BuildShapes(ShapeSink& sink) const override;
    Vector2 shapeReference() const override { return points_.empty() ? offset() : offset() + points_[0]; }

  private:
    std::vector<Vector2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

// An open line through the points, solid from both sides, so the points may run in either
// direction (left to right is the usual order for ground). Built as two smooth Box2D chains
// laid back to back (2 fixtures), so wheels roll over the joints between segments without
// bumps. Repeated points (closer than 0.005 units) are skipped. Setting the points at run time
// rebuilds the fixtures.
class EdgeCollider2D : public Collider2D {
    ROV_COMPONENT(EdgeCollider2D)
  public:
    const std::vector<Vector2>& points() const { return points_; }
    void SetPoints(std::vector<Vector2> points);
    // The same, copied into the collider's own storage (a line reset often allocates nothing).
    void SetPoints(const Vector2* points, size_t count);
    int pointCount() const { return static_cast<int>(points_.size()); }
    int edgeCount() const { return points_.size() < 2 ? 0 : static_cast<int>(points_.size()) - 1; }
    float edgeRadius() const { return edgeRadius_; }
    void SetEdgeRadius(float r);

  protected:
    void BuildShapes(ShapeSink& sink) const override;
    Vector2 shapeReference() const override { return points_.empty() ? offset() : offset() + points_[0]; }
    bool hasArea() const override { return false; }

  private:
    std::vector<Vector2> points_{{-0.5f, 0.0f}, {0.5f, 0.0f}};
    float edgeRadius_ = 0.0f;
};

}  // namespace rov
