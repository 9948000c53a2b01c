#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Transform/Transform.h"
#include "serialize/TransferKinds.h"

// A component with data and references of each kind cloning treats apart.
class CloneProbe : public Brume::Component
{
public:
    using Brume::Component::Component;
    int32_t value = 0;
    PPtr<GameObject> target;
    PPtr<Object> asset;
    int childrenChanged = 0;
    int afterLoads = 0;
    void AfterLoad(AfterLoadMode mode) override
    {
        if (mode == kAfterLoadCreated)
            ++afterLoads;
    }
    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS
};

// An asset: a named object with data and no game object.
class CloneAsset : public NamedObject
{
public:
    using NamedObject::NamedObject;
    float shininess = 0;
    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS
};

template<class TransferFunction>
void CloneProbe::Transfer(TransferFunction& transfer)
{
    Brume::Component::Transfer(transfer);
    TRANSFER(value);
    TRANSFER(target);
    TRANSFER(asset);
}
IMPLEMENT_OBJECT_SERIALIZE(CloneProbe)

template<class TransferFunction>
void CloneAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    TRANSFER(shininess);
}
IMPLEMENT_OBJECT_SERIALIZE(CloneAsset)

namespace
{
void OnChildrenChanged(Brume::Component* receiver, int, MessageData&)
{
    ++static_cast<CloneProbe*>(receiver)->childrenChanged;
}

void InitCloneProbe()
{
    MessageHandlerRegistry::RegisterHandler(&CloneProbe::s_TypeRecord, kTransformChildrenChanged, OnChildrenChanged, nullptr);
}
}

BRUME_IMPLEMENT_OBJECT_CLASS(CloneProbe, &Brume::Component::s_TypeRecord, "CloneProbe", "", 90300, false, InitCloneProbe, nullptr,
                             nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(CloneAsset, &NamedObject::s_TypeRecord, "CloneAsset", "", 90301, false, nullptr, nullptr, nullptr)

namespace
{
// A game object with a transform and a probe, under `parent`.
GameObject* MakeProbed(const char* name, GameObject* parent = nullptr, int32_t value = 0)
{
    GameObject* go = MakeTestGameObject(name, parent, nullptr, false);
    CloneProbe* probe = NewTestObject<CloneProbe>();
    probe->value = value;
    go->AddComponentInternal(probe);
    go->Activate();
    return go;
}

CloneProbe* ProbeOf(GameObject* go)
{
    return go->QueryComponent<CloneProbe>();
}

GameObject* ChildObject(GameObject* go, size_t i)
{
    return go->QueryTransform()->GetChild(i).GetGameObjectPtr();
}

// Record slots, parents, counts and owners agree with the object links.
std::string CheckRecord(Transform& root)
{
    TransformHierarchy* h = root.GetHierarchy();
    std::vector<Transform*> order, stack{&root};
    while (!stack.empty())
    {
        Transform* t = stack.back();
        stack.pop_back();
        order.push_back(t);
        for (size_t i = t->GetChildrenCount(); i-- > 0;)
            stack.push_back(&t->GetChild(i));
    }
    int32_t s = static_cast<int32_t>(root.GetHierarchyIndex());
    for (Transform* t : order)
    {
        if (s == -1 || h->transforms[s] != t || t->GetHierarchy() != h || t->GetHierarchyIndex() != uint32_t(s))
            return std::string("slot of ") + t->GetName();
        const int32_t parent = t->GetParent() != nullptr ? int32_t(t->GetParent()->GetHierarchyIndex()) : -1;
        if (t != &root && h->parentIndices[s] != parent)
            return std::string("parent of ") + t->GetName();
        if (h->deepChildCount[s] != uint32_t(t->CountSubtree()))
            return std::string("count of ") + t->GetName();
        s = h->next[s];
    }
    return "";
}

bool Near(const Vector3f& a, const Vector3f& b)
{
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

TEST(CloneObject, NamesAndSubtree)
{
    GameObject* player = MakeProbed("Player", nullptr, 7);
    GameObject* arm = MakeProbed("Arm", player, 8);
    MakeProbed("Hand", arm);
    arm->QueryTransform()->SetLocalPosition(Vector3f(1, 2, 3));

    Object* result = CloneObject(*player);
    ASSERT_NE(nullptr, result);
    ASSERT_TRUE(result->Is<GameObject>());
    GameObject* copy = static_cast<GameObject*>(result);
    EXPECT_NE(player, copy);
    EXPECT_STREQ("Player(Clone)", copy->GetName());
    ASSERT_EQ(1u, copy->QueryTransform()->GetChildrenCount());
    GameObject* armCopy = ChildObject(copy, 0);
    EXPECT_STREQ("Arm", armCopy->GetName());
    EXPECT_NE(arm, armCopy);
    EXPECT_STREQ("Hand", ChildObject(armCopy, 0)->GetName());
    EXPECT_EQ(Vector3f(1, 2, 3), armCopy->QueryTransform()->GetLocalPosition());
    EXPECT_EQ(7, ProbeOf(copy)->value);
    EXPECT_EQ(8, ProbeOf(armCopy)->value);
    EXPECT_EQ(1, ProbeOf(armCopy)->afterLoads);
    EXPECT_EQ(nullptr, copy->QueryTransform()->GetParent());
    EXPECT_EQ("", CheckRecord(*copy->QueryTransform()));
    EXPECT_EQ("", CheckRecord(*player->QueryTransform())); // the source is untouched
    DestroyTestGameObject(copy);
    DestroyTestGameObject(player);
}

TEST(CloneObject, ComponentReturnsItsCopyWithTheWholeSubtree)
{
    GameObject* root = MakeProbed("Root");
    GameObject* arm = MakeProbed("Arm", root, 3);
    MakeProbed("Hand", arm);

    Object* result = CloneObject(*ProbeOf(arm));
    ASSERT_NE(nullptr, result);
    ASSERT_TRUE(result->Is<CloneProbe>());
    CloneProbe* copy = static_cast<CloneProbe*>(result);
    EXPECT_NE(ProbeOf(arm), copy);
    EXPECT_EQ(3, copy->value);
    GameObject* armCopy = copy->GetGameObjectPtr();
    ASSERT_NE(nullptr, armCopy);
    EXPECT_STREQ("Arm(Clone)", armCopy->GetName());
    EXPECT_EQ(nullptr, armCopy->QueryTransform()->GetParent());
    ASSERT_EQ(1u, armCopy->QueryTransform()->GetChildrenCount());
    EXPECT_STREQ("Hand", ChildObject(armCopy, 0)->GetName());
    DestroyTestGameObject(armCopy);
    DestroyTestGameObject(root);
}

TEST(CloneObject, ReferencesInsideGoToCopiesOutsideStay)
{
    CloneAsset* material = NewTestObject<CloneAsset>();
    GameObject* other = MakeProbed("Other");
    GameObject* root = MakeProbed("Root");
    GameObject* child = MakeProbed("Child", root);
    ProbeOf(child)->target = PPtr<GameObject>(root);
    ProbeOf(child)->asset = PPtr<Object>(material);
    ProbeOf(root)->target = PPtr<GameObject>(other);

    GameObject* copy = static_cast<GameObject*>(CloneObject(*root));
    CloneProbe* childProbe = ProbeOf(ChildObject(copy, 0));
    EXPECT_EQ(copy, childProbe->target.Get());
    EXPECT_EQ(material, childProbe->asset.Get());
    EXPECT_EQ(other, ProbeOf(copy)->target.Get());
    // The source keeps its own references.
    EXPECT_EQ(root, ProbeOf(child)->target.Get());
    DestroyTestGameObject(copy);
    DestroyTestGameObject(root);
    DestroyTestGameObject(other);
    Object::DestroyAndFree(material);
}

TEST(CloneObject, AssetGivesOneNamedCopyWithItsData)
{
    CloneAsset* material = NewTestObject<CloneAsset>();
    material->SetName("Grass");
    material->shininess = 0.25f;
    Object* result = CloneObject(*material);
    ASSERT_NE(nullptr, result);
    ASSERT_TRUE(result->Is<CloneAsset>());
    EXPECT_NE(material, result);
    EXPECT_STREQ("Grass(Clone)", result->GetName());
    EXPECT_EQ(0.25f, static_cast<CloneAsset*>(result)->shininess);
    EXPECT_STREQ("Grass", material->GetName());
    Object::DestroyAndFree(result);
    Object::DestroyAndFree(material);
}

TEST(CloneObject, UnderAParentNotifiesOnceAndKeepsWorldPose)
{
    GameObject* parent = MakeProbed("Parent");
    Transform* p = parent->QueryTransform();
    p->SetLocalPosition(Vector3f(10, 0, 0));
    p->SetLocalRotation(Quaternionf(0, 0.70710677f, 0, 0.70710677f));
    p->SetLocalScale(Vector3f(2, 2, 2));
    GameObject* source = MakeProbed("Ball");
    source->QueryTransform()->SetLocalPosition(Vector3f(1, 2, 3));
    MakeProbed("Seam", source)->QueryTransform()->SetLocalPosition(Vector3f(0, 1, 0));

    GameObject* copy = static_cast<GameObject*>(CloneObject(*source, p, true));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(1, ProbeOf(parent)->childrenChanged);
    EXPECT_EQ(p, copy->QueryTransform()->GetParent());
    ASSERT_EQ(1u, p->GetChildrenCount());
    EXPECT_TRUE(Near(Vector3f(1, 2, 3), copy->QueryTransform()->GetWorldPosition()));
    EXPECT_TRUE(Near(Vector3f(1, 2, 3), source->QueryTransform()->GetWorldPosition()));
    EXPECT_TRUE(Near(Vector3f(1, 1, 1), copy->QueryTransform()->GetWorldScaleApprox()));
    EXPECT_TRUE(Near(Vector3f(1, 3, 3), copy->QueryTransform()->GetChild(0).GetWorldPosition()));
    EXPECT_EQ("", CheckRecord(*p));

    // Without world space the local values are kept under the parent.
    GameObject* local = static_cast<GameObject*>(CloneObject(*source, p, false));
    EXPECT_EQ(2, ProbeOf(parent)->childrenChanged);
    EXPECT_EQ(Vector3f(1, 2, 3), local->QueryTransform()->GetLocalPosition());
    EXPECT_EQ("", CheckRecord(*p));
    DestroyTestGameObject(parent);
    DestroyTestGameObject(source);
}

TEST(CloneObject, UnderAParentInTheSameTree)
{
    // The source's slots live in the record that grows for the copy.
    GameObject* root = MakeProbed("Root");
    GameObject* a = MakeProbed("A", root);
    MakeProbed("A1", a);
    MakeProbed("B", root);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        GameObject* copy = static_cast<GameObject*>(CloneObject(*a, a->QueryTransform(), false));
        ASSERT_NE(nullptr, copy);
        EXPECT_EQ(a->QueryTransform(), copy->QueryTransform()->GetParent());
        EXPECT_EQ("", CheckRecord(*root->QueryTransform()));
    }
    EXPECT_EQ(4u, a->QueryTransform()->GetChildrenCount());
    DestroyTestGameObject(root);
}

TEST(CloneObject, InstantiateAtAWorldPose)
{
    GameObject* source = MakeProbed("Bat");
    const Quaternionf turn(0, 0, 0.70710677f, 0.70710677f);
    GameObject* copy = static_cast<GameObject*>(InstantiateObject(*source, Vector3f(4, 5, 6), turn));
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ("Bat(Clone)", copy->GetName());
    EXPECT_EQ(Vector3f(4, 5, 6), copy->QueryTransform()->GetWorldPosition());
    EXPECT_EQ(Vector3f::zero, source->QueryTransform()->GetWorldPosition());
    DestroyTestGameObject(copy);
    DestroyTestGameObject(source);
}

TEST(TempRemapTable, SortedLookup)
{
    // Objects with ids in another order than they are added.
    std::vector<Object*> sources, copies;
    for (int i = 0; i < 5; ++i)
    {
        sources.push_back(NewTestObject<TestObject>());
        copies.push_back(NewTestObject<TestObject>());
    }
    TempRemapTable table;
    for (int i : {3, 0, 4, 1})
        table.Add(*sources[i], *copies[i]);
    table.Sort();
    RemapFunctorTempRemapTable functor(table);
    for (int i : {0, 1, 3, 4})
        EXPECT_EQ(copies[i]->GetInstanceID(), functor.GenerateInstanceID(sources[i]->GetInstanceID(), 0));
    EXPECT_EQ(sources[2]->GetInstanceID(), functor.GenerateInstanceID(sources[2]->GetInstanceID(), 0));
    EXPECT_EQ(0, functor.GenerateInstanceID(0, 0));
    EXPECT_EQ(0, table.Find(sources[2]->GetInstanceID()));
    for (size_t i = 0; i < sources.size(); ++i)
    {
        Object::DestroyAndFree(sources[i]);
        Object::DestroyAndFree(copies[i]);
    }
}
}
