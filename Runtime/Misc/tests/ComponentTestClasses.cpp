#include "Runtime/Misc/tests/ComponentTestClasses.h"

#include <mutex>

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
std::mutex g_DeathLock;
std::vector<ProbeDeath> g_Deaths;
}

ProbeComponent::~ProbeComponent()
{
    const bool managers = BehaviourManagersExist();
    std::lock_guard<std::mutex> lock(g_DeathLock);
    g_Deaths.push_back(ProbeDeath{label, std::this_thread::get_id(), managers});
}

void ProbeComponent::Deactivate(int)
{
    if (onDeactivate != nullptr)
        onDeactivate(*this);
}

void ProbeComponent::BeforeDestroyComponent()
{
    if (onBeforeDestroy != nullptr)
        onBeforeDestroy(*this);
}

std::vector<ProbeDeath> TakeProbeDeaths()
{
    std::lock_guard<std::mutex> lock(g_DeathLock);
    std::vector<ProbeDeath> out;
    out.swap(g_Deaths);
    return out;
}

GameObject* MakeGameObject(const char* name, GameObject* parent)
{
    GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
    if (parent != nullptr)
        go->QueryTransform()->ChangeParent(parent->QueryTransform(), Transform::kLocalPositionStays);
    return go;
}

ProbeComponent* AddProbe(GameObject& go, const char* label)
{
    ProbeComponent* probe = static_cast<ProbeComponent*>(AddComponent(go, TypeOf<ProbeComponent>(), nullptr, nullptr));
    probe->label = label;
    return probe;
}

bool IsLive(int32_t instanceID)
{
    return instanceID != 0 && ObjectRegistry::Get()->Find(instanceID) != nullptr;
}

void EngineTest::SetUpTestSuite()
{
    VirtualFileSystem::Create();
    GetVirtualFileSystem()->AcquireMemoryFileSystem();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
    InitializeEngineGraphics();
}

void EngineTest::TearDownTestSuite()
{
    CleanupEngine();
    RuntimeInitCallbacks::RunCleanup();
    GetVirtualFileSystem()->ReleaseMemoryFileSystem();
    VirtualFileSystem::Destroy();
}

void EngineTest::FlushDeletions()
{
    StopBatchDeleteThread();
    StartBatchDeleteThread();
}

#define COMPONENT(Class, Base, name, abstract) \
    BRUME_IMPLEMENT_OBJECT_CLASS(Class, &Base::s_TypeRecord, name, "", __LINE__ + 95000, abstract, nullptr, nullptr, nullptr)
COMPONENT(FakeCollider, Brume::Component, "Collider", true)
COMPONENT(FakeBoxCollider, FakeCollider, "BoxCollider", false)
COMPONENT(FakeSphereCollider, FakeCollider, "SphereCollider", false)
COMPONENT(FakeCapsuleCollider, FakeCollider, "CapsuleCollider", false)
COMPONENT(FakeMeshCollider, FakeCollider, "MeshCollider", false)
COMPONENT(FakeBoxColliderChild, FakeBoxCollider, "BoxColliderChild", false)
COMPONENT(FakeRigidbody2D, Brume::Component, "Rigidbody2D", false)
COMPONENT(FakeEffector2D, Brume::Component, "Effector2D", true)
COMPONENT(FakeAreaEffector2D, FakeEffector2D, "AreaEffector2D", false)
COMPONENT(FakePointEffector2D, FakeEffector2D, "PointEffector2D", false)
COMPONENT(FakeRenderer, Brume::Component, "Renderer", true)
COMPONENT(FakeMeshRenderer, FakeRenderer, "MeshRenderer", false)
COMPONENT(FakeSkinnedMeshRenderer, FakeRenderer, "SkinnedMeshRenderer", false)
COMPONENT(FakeSpriteRenderer, FakeRenderer, "SpriteRenderer", false)
COMPONENT(FakeMeshFilter, Brume::Component, "MeshFilter", false)
COMPONENT(FakeAudioSource, Brume::Component, "AudioSource", false)
COMPONENT(FakeFlareLayer, Brume::Component, "FlareLayer", false)
COMPONENT(FakeCamera, Brume::Component, "Camera", true)
COMPONENT(FakeCameraA, FakeCamera, "CameraA", false)
COMPONENT(FakeCameraB, FakeCamera, "CameraB", false)
COMPONENT(ProbeComponent, Brume::Component, "ProbeComponent", false)
COMPONENT(FakeAsset, NamedObject, "FakeAsset", true)
#undef COMPONENT
BRUME_IMPLEMENT_OBJECT_CLASS(FakeMaterial, &FakeAsset::s_TypeRecord, "Material", "", 21, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(FakeFont, &FakeAsset::s_TypeRecord, "Font", "", 128, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(FakeShader, &FakeAsset::s_TypeRecord, "Shader", "", 48, false, nullptr, nullptr, nullptr)
