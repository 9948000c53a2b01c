#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/VertexWelding.h"

namespace
{
dynamic_array<Vector3f> Positions(std::initializer_list<Vector3f> list)
{
    dynamic_array<Vector3f> out(kMemTempAlloc);
    for (const Vector3f& v : list)
        out.push_back(v);
    return out;
}

dynamic_array<uint32_t> Indices(std::initializer_list<uint32_t> list)
{
    dynamic_array<uint32_t> out(kMemTempAlloc);
    for (uint32_t i : list)
        out.push_back(i);
    return out;
}

TEST(VertexWelding, SharedPositionsMergeAndIndicesFollow)
{
    auto positions = Positions({{1, 2, 3}, {4, 5, 6}, {1, 2, 3}, {7, 8, 9}});
    auto indices = Indices({0, 1, 2, 2, 3, 1});
    dynamic_array<int32_t> remap(kMemTempAlloc);
    ASSERT_TRUE(WeldVertexPositions(positions, indices, remap));
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_EQ(positions[2].x, 7.0f);
    const uint32_t expected[] = {0, 1, 0, 0, 2, 1};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(indices[i], expected[i]);
    const int32_t expectedRemap[] = {0, 1, 0, 2};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(remap[i], expectedRemap[i]);
}

TEST(VertexWelding, CasesThatStaySeparate)
{
    struct Case
    {
        const char* name;
        Vector3f a, b;
    };
    const Case kCases[] = {
        {"nan never matches", Vector3f(NAN, 0, 0), Vector3f(NAN, 0, 0)},
        {"different points", Vector3f(0, 0, 1), Vector3f(0, 1, 0)},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        auto positions = Positions({c.a, c.b});
        auto indices = Indices({0, 1, 1});
        dynamic_array<int32_t> remap(kMemTempAlloc);
        EXPECT_FALSE(WeldVertexPositions(positions, indices, remap));
        EXPECT_EQ(positions.size(), 2u);
        EXPECT_EQ(indices[1], 1u);
    }

    // Attributes: the first four within 1e-6, the last four bit for bit.
    struct AttributeCase
    {
        const char* name;
        int slot;
        float delta;
        bool merged;
    };
    const AttributeCase kAttributes[] = {
        {"2e-6 apart", 1, 2e-6f, false}, {"5e-7 apart", 1, 5e-7f, true}, {"exact slot differs", 5, 1e-7f, false}};
    for (const AttributeCase& c : kAttributes)
    {
        SCOPED_TRACE(c.name);
        auto positions = Positions({{1, 1, 1}, {1, 1, 1}});
        dynamic_array<WeldAttributes> attributes(kMemTempAlloc);
        WeldAttributes a = {{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}};
        attributes.push_back(a);
        a.values[c.slot] += c.delta;
        attributes.push_back(a);
        auto indices = Indices({0, 1, 1});
        dynamic_array<int32_t> remap(kMemTempAlloc);
        EXPECT_EQ(WeldVertices(positions, attributes, indices, remap), c.merged);
        EXPECT_EQ(attributes.size(), c.merged ? 1u : 2u);
    }
}

TEST(VertexWelding, EmptyAndOutOfRangeInputsChangeNothing)
{
    dynamic_array<Vector3f> none(kMemTempAlloc);
    auto indices = Indices({4, 5});
    dynamic_array<int32_t> remap(kMemTempAlloc);
    EXPECT_FALSE(WeldVertexPositions(none, indices, remap));
    EXPECT_EQ(indices[0], 4u);

    // An index past the vertices (mesh data from a file) is refused.
    auto positions = Positions({{1, 2, 3}, {1, 2, 3}});
    auto bad = Indices({0, 1, 9});
    EXPECT_FALSE(WeldVertexPositions(positions, bad, remap));
    EXPECT_EQ(positions.size(), 2u);
    EXPECT_EQ(bad[2], 9u);
}
} // namespace
