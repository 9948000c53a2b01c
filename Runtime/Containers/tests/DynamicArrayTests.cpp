#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"

namespace
{
std::vector<int> Items(const dynamic_array<int>& a)
{
    return std::vector<int>(a.begin(), a.end());
}

TEST(DynamicArray, PushBackDoublesTheCapacityUnderItsLabel)
{
    BaseAllocator* gfx = MemoryManager::Get().GetAllocator(kMemVertexData);
    int32_t before = gfx->GetNumberOfAllocations();
    dynamic_array<int> a(kMemVertexData);
    std::vector<size_t> capacities;
    for (int i = 0; i < 9; ++i)
    {
        a.push_back(i);
        capacities.push_back(a.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    EXPECT_EQ(gfx->GetNumberOfAllocations(), before + 1);
    EXPECT_EQ(a.get_memory_label(), kMemVertexData);
    a.clear_dealloc();
    EXPECT_EQ(gfx->GetNumberOfAllocations(), before);
}

// Storage the array does not own: never freed, copied on the first growth.
TEST(DynamicArray, ExternalStorageIsCopiedNotFreed)
{
    int storage[4] = {1, 2, 3, 4};
    dynamic_array<int> view(kMemTempAlloc);
    view.assign_external(storage, storage + 4);
    EXPECT_FALSE(view.owns_data());
    EXPECT_EQ(view.capacity(), 4u);
    EXPECT_EQ(view.data(), storage);
    view[0] = 10; // a view writes through
    EXPECT_EQ(storage[0], 10);

    view.push_back(5); // first growth: a buffer of its own, under its label
    EXPECT_TRUE(view.owns_data());
    EXPECT_NE(view.data(), storage);
    EXPECT_EQ(Items(view), (std::vector<int>{10, 2, 3, 4, 5}));
    view[1] = 20;
    EXPECT_EQ(storage[1], 2);

    // Reserving on a view also copies; destroying a view frees nothing.
    {
        dynamic_array<int> other;
        other.assign_external(storage, 2);
        other.reserve(3);
        EXPECT_TRUE(other.owns_data());
        EXPECT_EQ(Items(other), (std::vector<int>{10, 2}));
        dynamic_array<int> untouched;
        untouched.assign_external(storage, 4);
        untouched.clear();
        EXPECT_EQ(storage[3], 4);
    }
}

TEST(DynamicArray, InsertAndErase)
{
    static const struct
    {
        const char* name;
        void (*edit)(dynamic_array<int>&);
        std::vector<int> expected;
    } kCases[] = {
        {"insert front", [](dynamic_array<int>& a) { a.insert(a.begin(), 9); }, {9, 0, 1, 2, 3}},
        {"insert middle x3", [](dynamic_array<int>& a) { a.insert(a.begin() + 2, 3, 7); }, {0, 1, 7, 7, 7, 2, 3}},
        {"insert end", [](dynamic_array<int>& a) { a.insert(a.end(), 5); }, {0, 1, 2, 3, 5}},
        {"insert own range", [](dynamic_array<int>& a) { a.insert(a.begin() + 1, a.begin(), a.end()); }, {0, 0, 1, 2, 3, 1, 2, 3}},
        {"insert own tail", [](dynamic_array<int>& a) { a.insert(a.begin() + 1, a.begin() + 2, a.end()); }, {0, 2, 3, 1, 2, 3}},
        {"insert foreign range", [](dynamic_array<int>& a) { static const int more[] = {7, 8}; a.insert(a.begin() + 2, more, more + 2); }, {0, 1, 7, 8, 2, 3}},
        {"erase one", [](dynamic_array<int>& a) { a.erase(a.begin() + 1); }, {0, 2, 3}},
        {"erase range", [](dynamic_array<int>& a) { a.erase(a.begin() + 1, a.begin() + 3); }, {0, 3}},
        {"erase swap back", [](dynamic_array<int>& a) { a.erase_swap_back(a.begin()); }, {3, 1, 2}},
        {"push own element", [](dynamic_array<int>& a) { a.shrink_to_fit(); a.push_back(a[0]); }, {0, 1, 2, 3, 0}},
        {"resize up with value", [](dynamic_array<int>& a) { a.resize(6, a[3]); }, {0, 1, 2, 3, 3, 3}},
        {"resize down", [](dynamic_array<int>& a) { a.resize(1); }, {0}},
    };
    for (const auto& c : kCases)
    {
        dynamic_array<int> a = {0, 1, 2, 3};
        c.edit(a);
        EXPECT_EQ(Items(a), c.expected) << c.name;
    }
}

TEST(DynamicArray, ElementsWithOwnMemoryAreCopiedMovedAndDestroyed)
{
    dynamic_array<core::string> names;
    for (int i = 0; i < 50; ++i)
        names.emplace_back(core::string(20 + i, static_cast<char>('a' + i % 26)));
    dynamic_array<core::string> copy(names);
    names.insert(names.begin(), core::string("first, and long enough for the heap"));
    names.erase(names.begin() + 10, names.begin() + 20);
    EXPECT_EQ(names.size(), 41u);
    EXPECT_EQ(names[0], "first, and long enough for the heap");
    EXPECT_EQ(names[10].size(), 39u);
    dynamic_array<core::string> moved(std::move(copy));
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(moved.size(), 50u);
    EXPECT_EQ(moved[49], core::string(69, 'x'));
    names.resize(3);
    EXPECT_EQ(names.size(), 3u);
}
}
