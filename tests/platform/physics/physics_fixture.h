#pragma once
// Shared set-up for the physics tests: one engine per test, stepped in fixed steps of 0.02 s.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/physics/physics.h"

namespace rov::testing {

class PhysicsTest : public ::testing::Test {
  protected:
    Engine engine;

    // One frame of exactly one fixed step.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) engine.Tick(Time::fixedDeltaTime);
    }

    // A flat two-sided edge line along y, from x0 to x1, on its own object.
    GameObject* EdgeGround(float y = 0.0f, float x0 = -50.0f, float x1 = 50.0f, const char* name = "Ground") {
        GameObject* g = GameObject::Create(name);
        g->tag = "Ground";
        g->AddComponent<EdgeCollider2D>()->SetPoints({{x0, y}, {x1, y}});
        return g;
    }

    // A dynamic box of the given size at `pos`.
    GameObject* Box(Vector2 pos, Vector2 size = {1, 1}, const char* name = "Box") {
        GameObject* b = GameObject::Create(name);
        b->transform()->localPosition = pos;
        b->AddComponent<Rigidbody2D>();
        b->AddComponent<BoxCollider2D>()->SetSize(size);
        return b;
    }

    GameObject* Ball(Vector2 pos, float radius = 0.25f, const char* name = "Ball") {
        GameObject* b = GameObject::Create(name);
        b->transform()->localPosition = pos;
        b->AddComponent<Rigidbody2D>();
        b->AddComponent<CircleCollider2D>()->SetRadius(radius);
        return b;
    }
};

// Writes every contact callback it receives as "<id>.<Event>:<other object>" into a shared log.
class ContactLog : public Component {
    ROV_COMPONENT(ContactLog)
  public:
    std::string id;
    std::vector<std::string>* log = nullptr;
    int enters = 0, stays = 0, exits = 0, triggerEnters = 0, triggerExits = 0;
    Collision2D lastEnter;
    void OnCollisionEnter2D(Collision2D& c) override {
        ++enters;
        lastEnter = c;
        Put("Enter", c.gameObject);
    }
    void OnCollisionStay2D(Collision2D& c) override {
        ++stays;
        Put("Stay", c.gameObject);
    }
    void OnCollisionExit2D(Collision2D& c) override {
        ++exits;
        Put("Exit", c.gameObject);
    }
    void OnTriggerEnter2D(Collider2D& other) override {
        ++triggerEnters;
        Put("TriggerEnter", other.gameObject());
    }
    void OnTriggerExit2D(Collider2D& other) override {
        ++triggerExits;
        Put("TriggerExit", other.gameObject());
    }

  private:
    void Put(const char* what, GameObject* other) {
        if (log) log->push_back(id + "." + what + ":" + (other ? other->name : "?"));
    }
};

}  // namespace rov::testing
