#include <gtest/gtest.h>

#include "serialize/SharedNameString.h"
#include "serialize/CommonStrings.h"

namespace
{
TEST(SharedNameString, CommonNamesAreSharedWithoutCounting)
{
    SharedNameString name;
    name.Create("Base", kMemString);
    EXPECT_TRUE(name.IsStatic());
    EXPECT_EQ(COMMON_STRING(Base), name.GetText());
    EXPECT_EQ(0, name.GetRefCount());
    // Text already in the table is kept as it is.
    name.Create(COMMON_STRING(GameObject), kMemString);
    EXPECT_EQ(COMMON_STRING(GameObject), name.GetText());
    name.Release();
    EXPECT_EQ(nullptr, name.GetText());
    EXPECT_STREQ("", name.c_str());
}

TEST(SharedNameString, EmptyTextIsTheTablesFinalZero)
{
    SharedNameString name;
    name.Create("", kMemString);
    EXPECT_TRUE(name.IsStatic());
    EXPECT_EQ(CommonStrings::kBuffer + CommonStrings::kBufferSize, name.GetText());
    SharedNameString other;
    other.SetEmpty();
    EXPECT_EQ(name.GetText(), other.GetText());
}

TEST(SharedNameString, HeapNamesAreCountedAndFreedOnce)
{
    SharedNameString a, b;
    a.Create("Pitcher", kMemString);
    b.Create("Pitcher", kMemString);
    // Equal texts, separate copies.
    EXPECT_NE(a.GetText(), b.GetText());
    EXPECT_EQ(1, a.GetRefCount());

    SharedNameString c;
    c.Assign(a);
    EXPECT_EQ(a.GetText(), c.GetText());
    EXPECT_EQ(2, a.GetRefCount());
    {
        SharedNameString copy(c);
        EXPECT_EQ(3, a.GetRefCount());
    }
    c.Release();
    EXPECT_EQ(1, a.GetRefCount());
    EXPECT_STREQ("Pitcher", a.c_str());
    // Self-assignment keeps the text alive.
    a = a;
    EXPECT_STREQ("Pitcher", a.c_str());
}
}
