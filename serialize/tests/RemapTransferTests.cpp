#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "serialize/IDCollectorFunctor.h"
#include "serialize/ObjectSerialization.h"
#include "serialize/RemapTransfer.h"
#include "serialize/TypeTree.h"
#include "serialize/tests/TransferTestObjects.h"

namespace
{
// Records every reference it is shown and maps it to id + 1000 (0 stays 0).
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        visits.emplace_back(instanceID, metaFlags);
        return instanceID == 0 ? 0 : instanceID + 1000;
    }
    std::vector<std::pair<int32_t, uint32_t>> visits;
};

struct Wrapper
{
    TestData inner;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(inner, "inner", 0x1);
    }
};

std::vector<std::pair<int32_t, uint32_t>> Remap(Wrapper& object, bool writeBack)
{
    RecordingFunctor functor;
    RemapTransfer transfer(0, writeBack);
    transfer.SetGenerateIDFunctor(&functor);
    transfer.TransferRoot(object, "Wrapper");
    EXPECT_EQ(transfer.MetaFlags().Depth(), 1u);
    return functor.visits;
}
} // namespace

TEST(RemapTransfer, VisitsEveryReferenceWithTheFlagsOfItsFields)
{
    Wrapper object;
    object.inner = MakeFilledTestData();
    const std::vector<std::pair<int32_t, uint32_t>> expected = {
        // flags 0x40 on the field, inside a field announced with 0x1
        {42, 0x41},
        {-8, 0x1},
        {0, 0x1},
        {16, 0x1},
    };
    EXPECT_EQ(Remap(object, false), expected);
    // Without write-back nothing changes, whatever the functor returns.
    EXPECT_EQ(object.inner.m_Target.instanceID, 42);
    EXPECT_EQ(object.inner.m_Others[0].instanceID, -8);

    EXPECT_EQ(Remap(object, true), expected);
    EXPECT_EQ(object.inner.m_Target.instanceID, 1042);
    EXPECT_EQ(object.inner.m_Others[0].instanceID, 992);
    EXPECT_EQ(object.inner.m_Others[1].instanceID, 0);
    EXPECT_EQ(object.inner.m_Others[2].instanceID, 1016);
    // Nothing else was touched.
    TestData unchanged = MakeFilledTestData();
    EXPECT_EQ(object.inner.m_Name, unchanged.m_Name);
    EXPECT_TRUE(SameElements(object.inner.m_Values, unchanged.m_Values));
}

class CollectStrongDependenciesTest : public testing::Test
{
protected:
    RefHolder* Make()
    {
        RefHolder* made = NewTestObject<RefHolder>();
        m_Made.push_back(made->GetInstanceID());
        return made;
    }
    void TearDown() override
    {
        for (int32_t id : m_Made)
            DestroyObjectById(id, false);
    }
    std::vector<int32_t> m_Made;
};

TEST_F(CollectStrongDependenciesTest, FollowsOnlyStrongReferences)
{
    RefHolder* root = Make();
    RefHolder* strong = Make();
    RefHolder* plain = Make();
    RefHolder* listed = Make();
    RefHolder* onlyPlainFromStrong = Make();
    root->m_Strong.instanceID = strong->GetInstanceID();
    root->m_Plain.instanceID = plain->GetInstanceID();
    root->m_StrongList.push_back(TestRef{listed->GetInstanceID()});
    // Identifiers that resolve to nothing change nothing.
    root->m_StrongList.push_back(TestRef{0});
    root->m_StrongList.push_back(TestRef{-999998});
    strong->m_Plain.instanceID = onlyPlainFromStrong->GetInstanceID();

    std::set<int32_t> ids;
    CollectStrongDependencies(*root, ids);
    EXPECT_EQ(ids, (std::set<int32_t>{root->GetInstanceID(), strong->GetInstanceID(), listed->GetInstanceID()}));
}

TEST_F(CollectStrongDependenciesTest, CyclesAndLongChainsEnd)
{
    RefHolder* a = Make();
    RefHolder* b = Make();
    a->m_Strong.instanceID = b->GetInstanceID();
    b->m_Strong.instanceID = a->GetInstanceID();
    std::set<int32_t> ids;
    CollectStrongDependencies(*a, ids);
    EXPECT_EQ(ids, (std::set<int32_t>{a->GetInstanceID(), b->GetInstanceID()}));

    // A chain far deeper than a recursive walk could take on a thread stack.
    constexpr int kLength = 20000;
    RefHolder* head = Make();
    RefHolder* previous = head;
    for (int i = 1; i < kLength; ++i)
    {
        RefHolder* next = Make();
        previous->m_Strong.instanceID = next->GetInstanceID();
        previous = next;
    }
    ids.clear();
    CollectStrongDependencies(*head, ids);
    EXPECT_EQ(ids.size(), static_cast<size_t>(kLength));
}

TEST_F(CollectStrongDependenciesTest, GenerateTypeTreeRunsTheObjectsTypeTreeOperation)
{
    RefHolder* object = Make();
    TypeTree tree;
    GenerateTypeTree(*object, tree, 0);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "RefHolder");
    EXPECT_STREQ(root.Name(), "Base");
    TypeTreeIterator strong = root.FindChildByPath("m_Strong.m_FileID");
    ASSERT_FALSE(strong.IsNull());
    EXPECT_EQ(strong.GetNode().metaFlags, 0x40u);
    EXPECT_EQ(root.FirstChild().ByteOffset(), reinterpret_cast<char*>(&object->m_Strong) - reinterpret_cast<char*>(object));
}
