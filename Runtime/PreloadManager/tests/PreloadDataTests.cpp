#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "serialize/tests/SerializeTestUtility.h"

namespace
{
std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Name, asset count, dependencies, then the one-byte flag; a 3-byte string
// is padded to 4, a 4-byte one is not.
TEST(PreloadData, ReadAndWrittenBackByteForByte)
{
    struct Case
    {
        std::vector<const char*> dependencies;
        bool explicitLayout;
        std::vector<uint8_t> stored;
    };
    const Case cases[] = {
        {{}, true, {0, 0, 0, 0, /**/ 0, 0, 0, 0, /**/ 0, 0, 0, 0, /**/ 1}},
        {{"abc", "abcd"},
         false,
         {0, 0, 0, 0, /**/ 0, 0, 0, 0, /**/ 2, 0, 0, 0, /**/ 3, 0, 0, 0, 'a', 'b', 'c', 0, /**/ 4, 0, 0, 0, 'a', 'b', 'c',
          'd', /**/ 0}},
    };
    for (const Case& c : cases)
    {
        PreloadData* source = NewTestObject<PreloadData>();
        source->m_ExplicitDataLayout = c.explicitLayout;
        for (const char* name : c.dependencies)
            source->m_Dependencies.emplace_back().Create(name, kMemDefault);
        EXPECT_EQ(c.stored, Bytes(WriteStream(*source)));

        dynamic_array<uint8_t> stored(kMemTempAlloc);
        stored.assign(c.stored.begin(), c.stored.end());
        PreloadData* read = NewTestObject<PreloadData>();
        read->m_ExplicitDataLayout = !c.explicitLayout;
        ASSERT_TRUE(ReadStream(*read, stored));
        EXPECT_EQ(c.explicitLayout, read->m_ExplicitDataLayout);
        ASSERT_EQ(c.dependencies.size(), read->m_Dependencies.size());
        for (size_t i = 0; i < c.dependencies.size(); ++i)
            EXPECT_STREQ(c.dependencies[i], read->m_Dependencies[i].c_str());
        EXPECT_EQ(c.stored, Bytes(WriteStream(*read)));

        // Through the type tree as well.
        TypeTree tree;
        MakeTypeTree(*source, "PreloadData", tree);
        PreloadData* tolerant = NewTestObject<PreloadData>();
        ASSERT_TRUE(SafeRead(*tolerant, "PreloadData", tree, stored));
        EXPECT_EQ(c.stored, Bytes(WriteStream(*tolerant)));

        for (PreloadData* made : {source, read, tolerant})
            Object::DestroyAndFree(made);
    }
}

TEST(PreloadData, IsANamedObjectLeftOutOfReferenceWalks)
{
    PreloadData* data = NewTestObject<PreloadData>();
    EXPECT_TRUE(data->Is<NamedObject>());
    EXPECT_EQ(150, PreloadData::s_TypeRecord.classID);
    EXPECT_TRUE(data->ExcludedFromReferenceWalk());
    data->m_Assets.push_back(PPtr<Object>(-20));
    dynamic_array<int32_t> ids(kMemTempAlloc);
    data->GetAssets(ids);
    ASSERT_EQ(1u, ids.size());
    EXPECT_EQ(-20, ids[0]);
    Object::DestroyAndFree(data);
}
}
