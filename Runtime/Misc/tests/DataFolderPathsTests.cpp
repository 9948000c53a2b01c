#include <gtest/gtest.h>

#include <string>

#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Misc/DataFolderPaths.h"
#include "Runtime/Misc/StreamedResource.h"
#include "serialize/tests/SerializeTestUtility.h"

namespace
{
class DataFolderPaths : public testing::Test
{
protected:
    void SetUp() override { VirtualFileSystem::Create(); }
    void TearDown() override { VirtualFileSystem::Destroy(); }
};

TEST_F(DataFolderPaths, WellKnownFolders)
{
    const std::string data = GetAppDataPath().c_str();
    ASSERT_GE(data.size(), 5u);
    EXPECT_EQ("/Data", data.substr(data.size() - 5));
    // Exactly one separator between the data folder and "Raw".
    EXPECT_EQ(data + "/Raw", std::string(GetStreamingAssetsPath().c_str()));
    EXPECT_EQ(std::string::npos, std::string(GetStreamingAssetsPath().c_str()).find("//"));
    const core::string persistent = GetPersistentDataPathApplicationSpecific();
    ASSERT_FALSE(persistent.empty());
    EXPECT_TRUE(IsDirectoryCreated(persistent.c_str()));
    EXPECT_TRUE(IsDirectoryCreated(GetTemporaryCachePath().c_str()));
    EXPECT_STREQ("Shared", GetSharedFolderName().c_str());
}

TEST(StreamedResource, EqualityAndRoundTrip)
{
    StreamedResource a;
    a.m_Source = "sharedassets0.resource";
    a.m_Offset = 0x100000000ull;
    a.m_Size = 77;
    StreamedResource b = a;
    EXPECT_TRUE(a == b);
    b.m_Size = 78;
    EXPECT_FALSE(a == b);
    b = a;
    b.m_Offset = 1;
    EXPECT_FALSE(a == b);

    dynamic_array<uint8_t> bytes = WriteStream(a);
    // Length, 22 characters padded to 24, two 64-bit values.
    EXPECT_EQ(4u + 24u + 16u, bytes.size());
    StreamedResource read;
    ASSERT_TRUE(ReadStream(read, bytes));
    EXPECT_TRUE(read == a);

    TypeTree tree;
    MakeTypeTree(a, "StreamedResource", tree);
    StreamedResource tolerant;
    ASSERT_TRUE(SafeRead(tolerant, "StreamedResource", tree, bytes));
    EXPECT_TRUE(tolerant == a);
}
}
