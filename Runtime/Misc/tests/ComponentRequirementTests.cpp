#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/tests/ComponentTestClasses.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class ComponentRelationTest : public EngineTest
{
};

bool Contains(const TypeRecordList& list, const TypeRecord* type)
{
    return std::count(list.begin(), list.end(), type) == 1;
}

TEST_F(ComponentRelationTest, ConflictsOfABaseHoldForItsSubclassesAndUnregisteredPartnersAreLeftOut)
{
    // Collider conflicts with Rigidbody2D, Collider2D and Joint2D; only
    // Rigidbody2D is registered here.
    for (const TypeRecord* type : {TypeOf<FakeCollider>(), TypeOf<FakeBoxCollider>(), TypeOf<FakeBoxColliderChild>()})
    {
        SCOPED_TRACE(type->className);
        const TypeRecordList& conflicts = GetConflictingComponents(type);
        ASSERT_EQ(conflicts.size(), 1u);
        EXPECT_EQ(conflicts[0], TypeOf<FakeRigidbody2D>());
    }
    EXPECT_TRUE(Contains(GetConflictingComponents(TypeOf<FakeRigidbody2D>()), TypeOf<FakeCollider>()));
    // MeshFilter's TextMesh and TilemapRenderer rows name unregistered classes.
    const TypeRecordList& meshFilter = GetConflictingComponents(TypeOf<FakeMeshFilter>());
    ASSERT_EQ(meshFilter.size(), 1u);
    EXPECT_EQ(meshFilter[0], TypeOf<FakeSpriteRenderer>());
}

TEST_F(ComponentRelationTest, AnyTwoEffectorsConflict)
{
    EXPECT_TRUE(Contains(GetConflictingComponents(TypeOf<FakeAreaEffector2D>()), TypeOf<FakeEffector2D>()));
    EXPECT_TRUE(Contains(GetConflictingComponents(TypeOf<FakePointEffector2D>()), TypeOf<FakeEffector2D>()));
    EXPECT_TRUE(TypeOf<FakeAreaEffector2D>()->IsDerivedFrom(TypeOf<FakeEffector2D>()));
}

TEST_F(ComponentRelationTest, MultiplesOnlyForTheExactListedClasses)
{
    static const struct
    {
        const TypeRecord* type;
        bool multiple;
    } kCases[] = {
        {TypeOf<FakeBoxCollider>(), true},
        {TypeOf<FakeAudioSource>(), true},
        {TypeOf<FakeBoxColliderChild>(), false}, // derived from a listed class
        {TypeOf<FakeCollider>(), false},
        {TypeOf<Transform>(), false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.type->className);
        EXPECT_EQ(AllowsMultipleComponents(c.type), c.multiple);
    }
}

TEST_F(ComponentRelationTest, ARequiredClassIsListedOnceAndAbsentEntriesAreEmpty)
{
    // Its own row and the inherited Renderer row both name Transform.
    const TypeRecordList& skinned = GetRequiredComponents(TypeOf<FakeSkinnedMeshRenderer>());
    ASSERT_EQ(skinned.size(), 1u);
    EXPECT_EQ(skinned[0], TypeOf<Transform>());
    EXPECT_TRUE(Contains(GetRequiredComponents(TypeOf<FakeFlareLayer>()), TypeOf<FakeCamera>()));
    EXPECT_TRUE(GetRequiredComponents(TypeOf<FakeAudioSource>()).empty());
}
}
