// The shared line record: copied before a write only while shared.
#include <gtest/gtest.h>

#include "Runtime/Graphics/LineParameters.h"

TEST(LineParameters, MakeUniqueCopiesOnlyASharedRecord)
{
    LineParameters* first = BRUME_NEW(LineParameters, kMemDefault)(kMemDefault);
    ASSERT_EQ(1, first->widthCurve.GetKeyCount());
    EXPECT_EQ(1.0f, first->widthCurve.EvaluateClamp(0.5f));
    EXPECT_EQ(first, LineParameters::MakeUnique(first));

    // A second holder: the writer gets its own copy, the other keeps the old.
    first->widthMultiplier = 3.0f;
    first->AddRef();
    LineParameters* second = LineParameters::MakeUnique(first);
    ASSERT_NE(first, second);
    EXPECT_EQ(1, first->GetRefCount());
    EXPECT_EQ(1, second->GetRefCount());
    EXPECT_EQ(3.0f, second->widthMultiplier);
    EXPECT_EQ(1, second->widthCurve.GetKeyCount());
    second->widthMultiplier = 5.0f;
    EXPECT_EQ(3.0f, first->widthMultiplier);
    first->Release();
    second->Release();
}
