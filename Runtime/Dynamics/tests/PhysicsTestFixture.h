#pragma once
// The engine started once per suite with a physics manager in its slot, a
// probe component that records the physics messages it receives, and
// helpers that build game objects with colliders and bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

struct ProbeEvent
{
    std::string receiver; // game object name
    std::string message;
    std::string other;    // the other collider's game object, for triggers and collisions
    int side = -1;        // receiving side of a collision record
};

// Records trigger and collision messages; which tracked ones it implements
// is set per instance.
class PhysicsProbe : public Brume::Component
{
public:
    PhysicsProbe(MemLabelId label, ObjectCreationMode mode) : Brume::Component(label, mode) {}
    uint32_t GetImplementedMessageMask() const override { return mask; }
    // Implements the tracked messages given (kCollisionStay etc.).
    void Implement(std::initializer_list<const MessageIdentifier*> messages);

    uint32_t mask = 0;
    // Called from inside a message (may step or destroy).
    void (*onMessage)(PhysicsProbe& probe, const std::string& message, MessageData& data) = nullptr;

    static std::vector<ProbeEvent>& Events();
    BRUME_DECLARE_OBJECT_CLASS
};

class PhysicsTest : public testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    GameObject* Make(const char* name, const Vector3f& position = Vector3f::zero, GameObject* parent = nullptr);
    template<class T>
    T* Add(GameObject& go)
    {
        return static_cast<T*>(AddComponent(go, TypeOf<T>(), nullptr, nullptr));
    }
    // A static box floor whose top is at y = 0.
    GameObject* Floor();
    void Step(int steps, float dt = 0.02f);
    static PhysicsManager& Manager() { return GetPhysicsManager(); }

    std::vector<std::pair<int32_t, GameObject*>> m_Objects; // by id: a test may destroy some
};
