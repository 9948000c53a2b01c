#pragma once
// Component classes registered under the names the engine's relation tables
// and primitives use (the real classes are not built here), a probe that
// records what happens to it, and a fixture that starts the engine core.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/Texture2D.h"

// "Collider" (abstract) and its listed kinds, plus a subclass not listed.
class FakeCollider : public Brume::Component
{
public:
    using Brume::Component::Component;
    void ResetToDefaults() override { ++resets; }
    void AfterLoad(AfterLoadMode mode) override { afterLoads.push_back(mode); }
    int resets = 0;
    std::vector<int> afterLoads;
    BRUME_DECLARE_OBJECT_CLASS
};
typedef Brume::Component ComponentBase;
#define FAKE_COMPONENT(Class, Base)                                                                                    \
    class Class : public Base                                                                                          \
    {                                                                                                                  \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
        BRUME_DECLARE_OBJECT_CLASS                                                                                     \
    };
FAKE_COMPONENT(FakeBoxCollider, FakeCollider)
FAKE_COMPONENT(FakeSphereCollider, FakeCollider)
FAKE_COMPONENT(FakeCapsuleCollider, FakeCollider)
FAKE_COMPONENT(FakeMeshCollider, FakeCollider)
FAKE_COMPONENT(FakeBoxColliderChild, FakeBoxCollider)
FAKE_COMPONENT(FakeRigidbody2D, ComponentBase)
FAKE_COMPONENT(FakeEffector2D, ComponentBase)
FAKE_COMPONENT(FakeAreaEffector2D, FakeEffector2D)
FAKE_COMPONENT(FakePointEffector2D, FakeEffector2D)
FAKE_COMPONENT(FakeRenderer, ComponentBase)
FAKE_COMPONENT(FakeMeshRenderer, FakeRenderer)
FAKE_COMPONENT(FakeSkinnedMeshRenderer, FakeRenderer)
FAKE_COMPONENT(FakeSpriteRenderer, FakeRenderer)
FAKE_COMPONENT(FakeMeshFilter, ComponentBase)
FAKE_COMPONENT(FakeAudioSource, ComponentBase)
FAKE_COMPONENT(FakeFlareLayer, ComponentBase)

// "Camera" is abstract here, with concrete "CameraA" and "CameraB".
class FakeCamera : public Brume::Component
{
public:
    using Brume::Component::Component;
    bool SupportsEnabled() const override { return true; }
    bool GetEnabled() const override { return enabled; }
    void SetEnabled(bool value) override { enabled = value; }
    bool enabled = true;
    BRUME_DECLARE_OBJECT_CLASS
};
FAKE_COMPONENT(FakeCameraA, FakeCamera)
FAKE_COMPONENT(FakeCameraB, FakeCamera)

// Records its destruction (label and thread) and runs a test's action when
// deactivated or before destruction.
class ProbeComponent : public Brume::Component
{
public:
    using Brume::Component::Component;
    ~ProbeComponent() override;
    void Deactivate(int mode) override;
    void BeforeDestroyComponent() override;
    std::string label;
    void (*onDeactivate)(ProbeComponent&) = nullptr;
    void (*onBeforeDestroy)(ProbeComponent&) = nullptr;
    BRUME_DECLARE_OBJECT_CLASS
};

struct ProbeDeath
{
    std::string label;
    std::thread::id thread;
    bool behaviourManagers; // whether the behaviour managers still existed
};
// Guarded: probes may die on the deletion worker.
std::vector<ProbeDeath> TakeProbeDeaths();

// Assets named by built-in resource classes (class ids 43, 28, 21, 128, 48).
class FakeAsset : public NamedObject
{
public:
    using NamedObject::NamedObject;
    BRUME_DECLARE_OBJECT_CLASS
};
FAKE_COMPONENT(FakeMaterial, FakeAsset)
FAKE_COMPONENT(FakeFont, FakeAsset)
FAKE_COMPONENT(FakeShader, FakeAsset)
#undef FAKE_COMPONENT
// The engine's own 2D texture class answers to "Texture2D" (class 28).
using FakeTexture2D = Texture2D;

template<typename T>
T* NewObject()
{
    return static_cast<T*>(Object::Produce(TypeOf<T>(), TypeOf<T>(), 0, kMemBaseObject, kCreateObjectDefault));
}
inline Object* NewObjectWithId(const TypeRecord* type, int32_t instanceID)
{
    return Object::Produce(type, type, instanceID, kMemBaseObject, kCreateObjectDefault);
}

// A game object with a transform, under `parent` when given; active.
GameObject* MakeGameObject(const char* name, GameObject* parent = nullptr);
ProbeComponent* AddProbe(GameObject& go, const char* label);
bool IsLive(int32_t instanceID);

// Starts the engine core once per suite, as the player does.
class EngineTest : public testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // Waits until every queued deletion has run (restarts the worker).
    static void FlushDeletions();
};
