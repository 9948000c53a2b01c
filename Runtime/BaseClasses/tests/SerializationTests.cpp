#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Transform/Transform.h"
#include "serialize/GenerateIDFunctor.h"
#include "serialize/ObjectSerialization.h"
#include "serialize/RemapTransfer.h"
#include "serialize/TypeTree.h"

namespace
{
// "level name type size" per node, in pre-order.
std::vector<std::string> Describe(const TypeTree& tree)
{
    std::vector<std::string> out;
    std::vector<TypeTreeIterator> stack{tree.Root()};
    while (!stack.empty())
    {
        TypeTreeIterator it = stack.back();
        stack.pop_back();
        const TypeTreeNode& node = it.GetNode();
        out.push_back(std::to_string(node.level) + " " + it.Name() + " " + it.Type() + " " + std::to_string(node.byteSize));
        std::vector<TypeTreeIterator> children;
        for (TypeTreeIterator c = it.FirstChild(); c; c = c.Next())
            children.push_back(c);
        for (auto c = children.rbegin(); c != children.rend(); ++c)
            stack.push_back(*c);
    }
    return out;
}

TEST(GameObjectSerialization, TypeTreeOfTheFields)
{
    GameObject* go = MakeTestGameObject("go", nullptr, nullptr, false);
    TypeTree tree;
    GenerateTypeTree(*go, tree, 0);
    const std::vector<std::string> expected = {
        "0 Base GameObject -1",
        "1 m_Component vector -1",
        "2 Array Array -1",
        "3 size int 4",
        "3 data ComponentPair 12",
        "4 component PPtr<Component> 12",
        "5 m_FileID int 4",
        "5 m_PathID SInt64 8",
        "1 m_Layer unsigned int 4",
        "1 m_Name string -1",
        "2 Array Array -1",
        "3 size int 4",
        "3 data char 1",
        "1 m_Tag UInt16 2",
        "1 m_IsActive bool 1",
    };
    EXPECT_EQ(expected, Describe(tree));
    EXPECT_EQ(6, tree.Root().GetNode().version);

    // In-memory copies leave the component links out.
    GenerateTypeTree(*go, tree, TransferOptions::InMemoryCopy);
    EXPECT_EQ("1 m_Layer unsigned int 4", Describe(tree)[1]);

    TestComponent* probe = NewTestObject<TestComponent>();
    GenerateTypeTree(*probe, tree, 0);
    EXPECT_EQ((std::vector<std::string>{"0 Base TestComponent 12", "1 m_GameObject PPtr<GameObject> 12",
                                        "2 m_FileID int 4", "2 m_PathID SInt64 8"}),
              Describe(tree));
    Object::DestroyAndFree(probe);
    DestroyTestGameObject(go);
}

TEST(GameObjectSerialization, StreamRoundTripKeepsFieldsAndLinks)
{
    GameObject* go = MakeTestGameObject("Pitcher", nullptr, "arm", false);
    go->SetLayer(9);
    go->SetTag(3);
    go->SetActive(true);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*go, bytes, 0);
    // 4 + 2 x 12 component bytes, layer, name (4 + 7, padded), tag, active.
    EXPECT_EQ(4u + 24u + 4u + 12u + 2u + 1u, bytes.size());

    GameObject* copy = NewTestObject<GameObject>();
    ReadObjectFromVector(*copy, bytes, 0);
    EXPECT_STREQ("Pitcher", copy->GetName());
    EXPECT_EQ(9u, copy->GetLayer());
    EXPECT_EQ(3u, copy->GetTag());
    EXPECT_TRUE(copy->IsSelfActive());
    ASSERT_EQ(2u, copy->GetComponentCount());
    EXPECT_EQ(go->GetComponentAtIndex(0), copy->GetComponentAtIndex(0));
    EXPECT_EQ(go->GetComponentAtIndex(1), copy->GetComponentAtIndex(1));
    EXPECT_EQ(Transform::s_TypeRecord.runtimeTypeIndex, copy->GetComponentTypeIndexAtIndex(0));
    // The copy only lists them; the components still belong to `go`.
    while (copy->GetComponentCount() != 0)
        copy->RemoveComponentAtIndex(0);
    Object::DestroyAndFree(copy);
    DestroyTestGameObject(go);
}

TEST(GameObjectSerialization, ComponentCountsAreBoundedByTheBytesLeft)
{
    // A count that claims more entries than the data holds is refused
    // before anything is allocated, whatever its size.
    struct Case
    {
        const char* what;
        int32_t count;
    };
    static const Case kCases[] = {{"huge", 0x7fffffff}, {"negative", -5}, {"one too many", 2}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.resize(4 + 12, 0);
        std::memcpy(bytes.data(), &c.count, 4);
        GameObject* go = NewTestObject<GameObject>();
        LogCapture log;
        ReadObjectFromVector(*go, bytes, 0);
        EXPECT_GE(log.Count(), 1u);
        EXPECT_EQ(0u, go->GetComponentCount());
        Object::DestroyAndFree(go);
    }
}

TEST(ComponentSerialization, ReferenceToANonGameObjectLeavesItDetached)
{
    TestObject* notAGameObject = NewTestObject<TestObject>();
    GameObject* go = MakeTestGameObject("go", nullptr, "c", false);
    TestComponent* c = static_cast<TestComponent*>(go->GetComponentAtIndex(1));

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*c, bytes, 0);
    ASSERT_EQ(12u, bytes.size());
    TestComponent* reader = NewTestObject<TestComponent>();
    ReadObjectFromVector(*reader, bytes, 0);
    EXPECT_EQ(go, reader->GetGameObjectPtr());

    int32_t wrongID = notAGameObject->GetInstanceID();
    std::memcpy(bytes.data(), &wrongID, 4);
    ReadObjectFromVector(*reader, bytes, 0);
    EXPECT_EQ(nullptr, reader->GetGameObjectPtr());

    Object::DestroyAndFree(reader);
    Object::DestroyAndFree(notAGameObject);
    DestroyTestGameObject(go);
}

// Maps one id to another.
class SwapFunctor : public GenerateIDFunctor
{
public:
    SwapFunctor(int32_t from, int32_t to) : m_From(from), m_To(to) {}
    int32_t GenerateInstanceID(int32_t id, uint32_t) override { return id == m_From ? m_To : id; }

private:
    int32_t m_From, m_To;
};

TEST(GameObjectSerialization, RemapRewritesLinksAndRefreshesTypes)
{
    GameObject* go = MakeTestGameObject("go", nullptr, "old", false);
    TestDerivedComponent* replacement = NewTestObject<TestDerivedComponent>();
    Brume::Component* old = go->GetComponentAtIndex(1);
    SwapFunctor functor(old->GetInstanceID(), replacement->GetInstanceID());

    RemapTransfer readOnly(0, false);
    readOnly.SetGenerateIDFunctor(&functor);
    go->TransferRemap(readOnly);
    EXPECT_EQ(old, go->GetComponentAtIndex(1));

    RemapTransfer writeBack(0, true);
    writeBack.SetGenerateIDFunctor(&functor);
    go->TransferRemap(writeBack);
    EXPECT_EQ(replacement, go->GetComponentAtIndex(1));
    EXPECT_EQ(TestDerivedComponent::s_TypeRecord.runtimeTypeIndex, go->GetComponentTypeIndexAtIndex(1));

    // Put the original back so the fixture tears down cleanly.
    go->TransferRemap(writeBack);
    SwapFunctor back(replacement->GetInstanceID(), old->GetInstanceID());
    RemapTransfer restore(0, true);
    restore.SetGenerateIDFunctor(&back);
    go->TransferRemap(restore);
    Object::DestroyAndFree(replacement);
    DestroyTestGameObject(go);
}
}
