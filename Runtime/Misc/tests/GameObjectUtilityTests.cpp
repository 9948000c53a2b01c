#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/tests/ComponentTestClasses.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class GameObjectUtilityTest : public EngineTest
{
protected:
    void TearDown() override
    {
        for (size_t i = 0; i < m_Made.size(); ++i)
            if (IsLive(m_Ids[i]))
                DestroyObjectImmediate(m_Made[i]);
        FlushDeletions();
        TakeProbeDeaths();
    }
    GameObject* Make(const char* name, GameObject* parent = nullptr)
    {
        GameObject* go = MakeGameObject(name, parent);
        if (parent == nullptr)
        {
            m_Made.push_back(go);
            m_Ids.push_back(go->GetInstanceID());
        }
        return go;
    }
    std::vector<GameObject*> m_Made;
    std::vector<int32_t> m_Ids;
};

std::vector<std::string> ClassNames(GameObject& go)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
        names.push_back(go.GetComponentAtIndex(i)->GetClassName());
    return names;
}

// --- adding ------------------------------------------------------------------------------

TEST_F(GameObjectUtilityTest, RequiredComponentsAreAddedFirstAndTheRequestedOneReturned)
{
    GameObject* go = CreateGameObjectWithComponents("Empty", nullptr);
    m_Made.push_back(go);
    m_Ids.push_back(go->GetInstanceID());
    core::string error;
    Brume::Component* added = AddComponent(*go, TypeOf<FakeMeshFilter>(), nullptr, &error);
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->Is<FakeMeshFilter>());
    EXPECT_EQ(ClassNames(*go), (std::vector<std::string>{"Transform", "MeshFilter"}));
    EXPECT_EQ(error, "");
}

TEST_F(GameObjectUtilityTest, RefusalsLeaveTheGameObjectUnchanged)
{
    GameObject* go = Make("Go");
    AddComponent(*go, TypeOf<FakeBoxCollider>(), nullptr, nullptr);
    AddComponent(*go, TypeOf<FakeMeshFilter>(), nullptr, nullptr);
    GameObject* effectors = Make("Effectors");
    ASSERT_NE(AddComponent(*effectors, TypeOf<FakeAreaEffector2D>(), nullptr, nullptr), nullptr);
    static const struct
    {
        const TypeRecord* type;
        const char* message;
    } kCases[] = {
        {TypeOf<FakeRigidbody2D>(), "Can't add component 'Rigidbody2D' to Go because it conflicts with the existing 'BoxCollider' derived component!"},
        {TypeOf<FakeMeshFilter>(), "Can't add component 'MeshFilter' to Go because such a component is already added to the game object!"},
        {TypeOf<Transform>(), "Can't add a Transform component because one is already added."},
        {TypeOf<FakeRenderer>(), "Cannot add component of type 'Renderer' because it is abstract. Add component of type that is derived from 'Renderer' instead."},
        {TypeOf<GameObject>(), "Can't add component because 'GameObject' is not derived from Component."},
        // Its requirement Camera is abstract.
        {TypeOf<FakeFlareLayer>(), "Adding component failed. Add required component of type 'CameraA' or 'CameraB' to the game object 'Go' first."},
    };
    const size_t before = go->GetComponentCount();
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.type->className);
        core::string error;
        EXPECT_EQ(AddComponent(*go, c.type, nullptr, &error), nullptr);
        EXPECT_STREQ(error.c_str(), c.message);
        EXPECT_EQ(go->GetComponentCount(), before);
    }
    core::string error;
    EXPECT_EQ(AddComponent(*effectors, TypeOf<FakePointEffector2D>(), nullptr, &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add component 'PointEffector2D' to Effectors because it conflicts with the existing 'AreaEffector2D' derived component!");
    // Listed as allowed more than once.
    EXPECT_NE(AddComponent(*go, TypeOf<FakeBoxCollider>(), nullptr, nullptr), nullptr);
}

TEST_F(GameObjectUtilityTest, ATransformSubclassReplacesTheTransform)
{
    GameObject* parent = Make("Parent");
    GameObject* go = Make("Go", parent);
    AddComponent(*go, TypeOf<FakeMeshFilter>(), nullptr, nullptr);
    Brume::Component* rect = AddComponent(*go, TypeOf<RectTransform>(), nullptr, nullptr);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(go->QueryTransform(), rect);
    EXPECT_EQ(ClassNames(*go), (std::vector<std::string>{"RectTransform", "MeshFilter"}));
    EXPECT_EQ(go->QueryTransform()->GetParent(), parent->QueryTransform());
}

TEST_F(GameObjectUtilityTest, NothingIsAddedToAGameObjectBeingDestroyed)
{
    GameObject* go = Make("Go");
    ProbeComponent* probe = AddProbe(*go, "p");
    static core::string s_Error;
    static Brume::Component* s_Added;
    probe->onBeforeDestroy = [](ProbeComponent& self) {
        s_Added = AddComponent(self.GetGameObject(), TypeOf<FakeAudioSource>(), nullptr, &s_Error);
    };
    DestroyObjectImmediate(go);
    EXPECT_EQ(s_Added, nullptr);
    EXPECT_EQ(s_Error, "Can't add component to object that is being destroyed.");
}

TEST_F(GameObjectUtilityTest, AddComponentByName)
{
    GameObject* go = Make("Go");
    core::string error;
    Brume::Component* box = AddComponentByName(*go, "BrumeEngine.BoxCollider", &error);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->Is<FakeBoxCollider>());
    EXPECT_EQ(AddComponentByName(*go, "NoSuchClass", &error), nullptr);
    EXPECT_EQ(error, "Can't add component because class 'NoSuchClass' doesn't exist!");
    EXPECT_EQ(AddComponentByName(*go, "BrumeEngine.GameObject", &error), nullptr);
    EXPECT_EQ(error, "Can't add component because 'GameObject' is not derived from Component.");
}

// --- removing ----------------------------------------------------------------------------

TEST_F(GameObjectUtilityTest, ARequiredComponentIsRemovableOnlyWhenTwoOfItsKindExist)
{
    GameObject* go = Make("Go");
    FakeCameraA* camera = NewObject<FakeCameraA>();
    go->AddComponentInternal(camera);
    ASSERT_NE(AddComponent(*go, TypeOf<FakeFlareLayer>(), nullptr, nullptr), nullptr);
    core::string error;
    EXPECT_FALSE(CanRemoveComponent(*camera, &error));
    EXPECT_EQ(error, "Can't remove CameraA because FlareLayer depends on it");
    {
        LogCapture log;
        DestroyObjectImmediate(camera);
        EXPECT_EQ(log.Count("Can't remove CameraA because FlareLayer depends on it"), 1u);
    }
    EXPECT_EQ(go->GetComponentIndex(camera), 1);

    FakeCameraA* second = NewObject<FakeCameraA>();
    go->AddComponentInternal(second);
    EXPECT_TRUE(CanRemoveComponent(*camera, &error));
    EXPECT_EQ(error, "");
    const int32_t id = camera->GetInstanceID();
    DestroyObjectImmediate(camera);
    EXPECT_FALSE(IsLive(id));
    EXPECT_EQ(go->GetComponentCount(), 3u);
}

// --- destruction ---------------------------------------------------------------------------

TEST_F(GameObjectUtilityTest, DestroyRefusals)
{
    GameObject* go = Make("Go");
    Brume::Component* box = AddComponent(*go, TypeOf<FakeBoxCollider>(), nullptr, nullptr);
    Object* transform = go->QueryTransform();
    struct Case
    {
        const char* name;
        Object* object;
        bool skipDependencyCheck;
        uint32_t disallowed;
        const char* message;
    };
    const Case kCases[] = {
        {"component in a callback", box, false, 1,
         "Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead."},
        {"game object in a callback", go, false, 1,
         "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead."},
        {"transform", transform, false, 0,
         "Can't destroy Transform component of 'Go'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the transform component is not allowed."},
        {"transform, no dependency check", transform, true, 0,
         "Can't destroy Transform component of 'Go'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the Transform component is not allowed."},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const uint32_t saved = ExchangeDisallowedCallFlags(c.disallowed);
        DestroyObjectImmediate(c.object, c.skipDependencyCheck);
        ExchangeDisallowedCallFlags(saved);
        ASSERT_EQ(log.Messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(log.Records()[0].instanceID, c.object->GetInstanceID());
        EXPECT_EQ(go->GetComponentCount(), 2u);
    }

    go->SetHideFlags(1u << 6); // flags-word bit 19
    LogCapture log;
    EXPECT_FALSE(CheckDestroyAllowed(*go));
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Destroying object \"Go\" is not allowed at this time."});
    go->SetHideFlags(0);
    EXPECT_TRUE(CheckDestroyAllowed(*go));
}

TEST_F(GameObjectUtilityTest, AHierarchyGoesInOneBatchChildrenFirst)
{
    static std::vector<int32_t> s_Records;
    s_Records.clear();
    SetBatchDeleteRecordHook([](int32_t count) { s_Records.push_back(count); });
    GameObject* root = Make("Root");
    GameObject* left = Make("Left", root);
    GameObject* right = Make("Right", root);
    GameObject* leaf = Make("Leaf", left);
    AddProbe(*root, "root");
    AddProbe(*left, "left");
    AddProbe(*right, "right");
    AddProbe(*leaf, "leaf");
    const int32_t ids[] = {root->GetInstanceID(), left->GetInstanceID(), right->GetInstanceID(), leaf->GetInstanceID()};
    DestroyObjectImmediate(root);
    for (int32_t id : ids)
        EXPECT_FALSE(IsLive(id));
    FlushDeletions();
    SetBatchDeleteRecordHook(nullptr);
    // Four game objects with a transform and a probe each.
    EXPECT_EQ(s_Records, std::vector<int32_t>{12});
    std::vector<std::string> order;
    for (const ProbeDeath& death : TakeProbeDeaths())
    {
        order.push_back(death.label);
        EXPECT_NE(death.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"right", "leaf", "left", "root"}));
}

TEST_F(GameObjectUtilityTest, OnlyTheTopOfADestroyedSubtreeIsDetached)
{
    GameObject* root = Make("Root");
    GameObject* child = Make("Child", root);
    GameObject* grandchild = Make("Grandchild", child);
    Make("Sibling", root);
    const int32_t grandchildId = grandchild->GetInstanceID();
    DestroyObjectImmediate(child);
    EXPECT_FALSE(IsLive(grandchildId));
    ASSERT_EQ(root->QueryTransform()->GetChildrenCount(), 1u);
    EXPECT_STREQ(root->QueryTransform()->GetChild(0).GetName(), "Sibling");
}

TEST_F(GameObjectUtilityTest, DestroyingFromInsideItsOwnDeactivationIsRefused)
{
    GameObject* go = Make("Go");
    ProbeComponent* probe = AddProbe(*go, "self");
    probe->onDeactivate = [](ProbeComponent& self) { DestroyObjectImmediate(self.GetGameObjectPtr()); };
    LogCapture log;
    go->Deactivate(0);
    EXPECT_EQ(log.Count("Cannot destroy GameObject while it is being activated or deactivated."), 1u);
    EXPECT_TRUE(IsLive(go->GetInstanceID()));
    EXPECT_EQ(go->GetComponentCount(), 2u);
}

TEST_F(GameObjectUtilityTest, ASiblingIsNotDestroyedWhileTheParentDeactivatesItsChildren)
{
    GameObject* parent = Make("Parent");
    GameObject* first = Make("First", parent);
    GameObject* second = Make("Second", parent);
    static GameObject* s_Second;
    s_Second = second;
    ProbeComponent* probe = AddProbe(*first, "first");
    probe->onDeactivate = [](ProbeComponent&) { DestroyObjectImmediate(s_Second); };
    LogCapture log;
    parent->Deactivate(0);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Cannot destroy GameObject while it's parent is being activated or deactivated."});
    EXPECT_TRUE(IsLive(second->GetInstanceID()));
    probe->onDeactivate = nullptr;
}

// A descendant being deactivated used to be skipped while its parent and
// children were deleted, leaving it with a freed parent.
TEST_F(GameObjectUtilityTest, AHierarchyWithABusyDescendantIsNotDestroyed)
{
    GameObject* root = Make("Root");
    GameObject* child = Make("Child", root);
    GameObject* grandchild = Make("Grandchild", child);
    ProbeComponent* probe = AddProbe(*child, "child");
    static GameObject* s_Root;
    s_Root = root;
    probe->onDeactivate = [](ProbeComponent&) { DestroyObjectImmediate(s_Root); };
    LogCapture log;
    child->Deactivate(0);
    ASSERT_EQ(log.Count("Cannot destroy GameObject while it is being activated or deactivated."), 1u);
    EXPECT_EQ(log.Records()[0].instanceID, child->GetInstanceID());
    for (GameObject* go : {root, child, grandchild})
    {
        EXPECT_TRUE(IsLive(go->GetInstanceID()));
        EXPECT_FALSE(go->IsDestroying());
    }
    EXPECT_EQ(child->QueryTransform()->GetParent(), root->QueryTransform());
    probe->onDeactivate = nullptr;
}

TEST_F(GameObjectUtilityTest, DeepHierarchiesAreWalkedWithoutRecursion)
{
    constexpr int kDepth = 3000;
    GameObject* root = Make("Root");
    GameObject* tip = root;
    for (int i = 0; i < kDepth; ++i)
    {
        tip = MakeGameObject("Node", tip);
        AddComponent(*tip, TypeOf<FakeAudioSource>(), nullptr, nullptr);
    }
    dynamic_array<Brume::Component*> found(kMemTempAlloc);
    GetAllComponentsInHierarchy(*root, TypeOf<FakeAudioSource>(), found);
    EXPECT_EQ(found.size(), static_cast<size_t>(kDepth));
    EXPECT_EQ(found.back()->GetGameObjectPtr(), tip);
    const int32_t tipId = tip->GetInstanceID();
    DestroyObjectImmediate(root);
    EXPECT_FALSE(IsLive(tipId));
}

// --- creation and queries ----------------------------------------------------------------

TEST_F(GameObjectUtilityTest, AnUnknownComponentNameIsLoggedAndTheOthersAdded)
{
    LogCapture log;
    GameObject* go = CreateGameObjectWithComponents("Made", "MeshFilter", "Nope", "BoxCollider", nullptr);
    m_Made.push_back(go);
    m_Ids.push_back(go->GetInstanceID());
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Can't add component because class 'Nope' doesn't exist!"});
    EXPECT_EQ(ClassNames(*go), (std::vector<std::string>{"Transform", "MeshFilter", "BoxCollider"}));
    EXPECT_STREQ(go->GetName(), "Made");
    EXPECT_TRUE(go->IsActiveInHierarchy());
}

TEST_F(GameObjectUtilityTest, Primitives)
{
    const size_t before = ObjectRegistry::Get()->GetObjectCount();
    EXPECT_EQ(CreatePrimitive(6), nullptr);
    EXPECT_EQ(CreatePrimitive(-1), nullptr);
    EXPECT_EQ(ObjectRegistry::Get()->GetObjectCount(), before);

    // The cube mesh as if loaded from the resource file.
    Object* mesh = NewObjectWithId(TypeOf<Mesh>(), GetBuiltinResourceManager().FindInstanceID(TypeOf<Mesh>(), "Cube.fbx"));
    LogCapture log;
    GameObject* cube = CreatePrimitive(kPrimitiveCube);
    ASSERT_NE(cube, nullptr);
    m_Made.push_back(cube);
    m_Ids.push_back(cube->GetInstanceID());
    EXPECT_EQ(log.Messages(), std::vector<std::string>{});
    EXPECT_STREQ(cube->GetName(), "Cube");
    EXPECT_EQ(ClassNames(*cube), (std::vector<std::string>{"Transform", "MeshFilter", "BoxCollider", "MeshRenderer"}));
    // Reset again after the mesh was set, then loaded with mode 0.
    FakeCollider* box = cube->QueryComponent<FakeCollider>();
    EXPECT_EQ(box->resets, 2);
    EXPECT_EQ(box->afterLoads.back(), kAfterLoadDefault);
    Object::DestroyAndFree(mesh);

    GameObject* sphere = CreatePrimitive(kPrimitiveSphere);
    m_Made.push_back(sphere);
    m_Ids.push_back(sphere->GetInstanceID());
    EXPECT_EQ(log.Count("The resource New-Sphere.fbx could not be loaded from the resource file!"), 1u);
    EXPECT_EQ(sphere->QueryComponent<FakeCollider>()->resets, 1);
    EXPECT_TRUE(sphere->QueryComponent<FakeSphereCollider>() != nullptr);
}

TEST_F(GameObjectUtilityTest, FindMainCameraSkipsADisabledCamera)
{
    GameObject* first = Make("First");
    GameObject* second = Make("Second");
    FakeCamera* disabled = static_cast<FakeCamera*>(AddComponent(*first, TypeOf<FakeCameraA>(), nullptr, nullptr));
    Brume::Component* enabled = AddComponent(*second, TypeOf<FakeCameraB>(), nullptr, nullptr);
    disabled->enabled = false;
    EXPECT_EQ(FindMainCamera(), nullptr);
    first->SetTag(5);
    second->SetTag(5);
    dynamic_array<GameObject*> tagged(kMemTempAlloc);
    FindGameObjectsWithTag(5, tagged);
    EXPECT_EQ(tagged.size(), 2u);
    EXPECT_EQ(FindMainCamera(), enabled);
    disabled->enabled = true;
    EXPECT_NE(FindMainCamera(), nullptr);
}

TEST_F(GameObjectUtilityTest, QueriesAndText)
{
    GameObject* root = Make("Root");
    GameObject* child = Make("Child", root);
    GameObject* leaf = Make("Leaf", child);
    Brume::Component* rootBox = AddComponent(*root, TypeOf<FakeBoxCollider>(), nullptr, nullptr);
    Brume::Component* leafBox = AddComponent(*leaf, TypeOf<FakeBoxCollider>(), nullptr, nullptr);
    child->SetActive(false);

    dynamic_array<Brume::Component*> found(kMemTempAlloc);
    GetComponentsInHierarchy(*root, false, TypeOf<FakeCollider>(), found);
    EXPECT_EQ(found.size(), 1u);
    found.clear();
    GetAllComponentsInHierarchy(*root, TypeOf<FakeCollider>(), found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], rootBox);
    EXPECT_EQ(found[1], leafBox);
    EXPECT_EQ(GetComponentInParent(*leaf, TypeOf<FakeCollider>()), leafBox);
    EXPECT_EQ(GetComponentInParent(*child, TypeOf<FakeCollider>()), rootBox);
    EXPECT_EQ(GetComponentWithScriptClass(*root, TypeOf<FakeBoxCollider>(), nullptr), rootBox);
    EXPECT_EQ(GetTransformOf(leafBox), leaf->QueryTransform());

    EXPECT_EQ(GetHierarchyPath(leafBox), "Root/Child/Leaf");
    EXPECT_EQ(GetSceneHierarchyPathText(leaf), "Scene hierarchy path \"Root/Child/Leaf\"");
    FakeTexture2D* texture = NewObject<FakeTexture2D>();
    texture->SetName("T");
    EXPECT_EQ(ObjectToString(texture), "T (BrumeEngine.Texture2D)");
    EXPECT_EQ(ObjectToString(nullptr), "null");
    EXPECT_EQ(GetSceneHierarchyPathText(texture), "");
    Object::DestroyAndFree(texture);
}
}
