#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/hash_map.h"
#include "Runtime/Containers/hash_set.h"

namespace
{
TEST(HashFunctions, KnownValues)
{
    // Jenkins 32-bit integer hash
    static const struct
    {
        uint32_t key, hash;
    } kInts[] = {{0, 0x6b4ed927}, {1, 0xb48681b6}, {42, 0xc343bb70}, {0xffffffff, 0xfe64c182}, {uint32_t(-12), 0x8a5e3b9b}};
    for (const auto& c : kInts)
        EXPECT_EQ(JenkinsIntHash(c.key), c.hash) << c.key;
    EXPECT_EQ(core::hash<int32_t>()(-12), 0x8a5e3b9bu);
    EXPECT_EQ(core::hash<uint64_t>()(0x123456789abcdef0ull), 0x3b8b1a82u);

    // FNV-1a 32 over C strings
    static const struct
    {
        const char* text;
        uint32_t hash;
    } kTexts[] = {{"", 0x811c9dc5}, {"a", 0xe40c292c}, {"foobar", 0xbf9cf968}, {"GameObject", 0xc4167764}};
    for (const auto& c : kTexts)
    {
        EXPECT_EQ(FNV1aHash32(c.text), c.hash) << c.text;
        EXPECT_EQ(core::hash<const char*>()(c.text), c.hash);
        EXPECT_EQ(core::hash<core::string>()(core::string(c.text)), c.hash);
    }

    // Pointers: low 32 bits of the address times 0x106689d45497fdb5
    static const struct
    {
        uintptr_t address;
        uint32_t hash;
    } kPointers[] = {{0x10, 0x497fdb50}, {0x1000, 0x7fdb5000}, {0x7f0012345670, 0x547dcd30}};
    for (const auto& c : kPointers)
        EXPECT_EQ(core::hash<const int*>()(reinterpret_cast<const int*>(c.address)), c.hash);
}

// Places key k at bucket (k mod bucket count): the start bucket comes from
// bits 4 and up of the stored hash.
struct BucketHash
{
    uint32_t operator()(int key) const { return static_cast<uint32_t>(key) << 4; }
};
// Every key starts at bucket 60 of 64.
struct CollidingHash
{
    uint32_t operator()(int) const { return 60u << 4; }
};

std::vector<int> KeysInBucketOrder(const core::hash_map<int, int, CollidingHash>& map)
{
    std::vector<int> keys;
    for (const auto& kv : map)
        keys.push_back(kv.first);
    return keys;
}

TEST(HashMap, ProbeStepGrowsByOneBucketAndWraps)
{
    core::hash_map<int, int, CollidingHash> map;
    for (int k = 1; k <= 5; ++k)
        map.insert(k, k * 10);
    // Buckets 60, 61, 63, then 66 and 70 wrapped to 2 and 6.
    EXPECT_EQ(KeysInBucketOrder(map), (std::vector<int>{4, 5, 1, 2, 3}));
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(map.find(k)->second, k * 10);
    EXPECT_EQ(map.find(6), map.end());
}

TEST(HashMap, DeletedMarksKeepProbingAndAreReused)
{
    core::hash_map<int, int, CollidingHash> map;
    for (int k = 1; k <= 4; ++k)
        map.insert(k, k);
    EXPECT_EQ(map.erase(2), 1u);
    EXPECT_EQ(map.erase(2), 0u);
    // Keys past the deleted bucket are still found.
    EXPECT_EQ(map.find(3)->second, 3);
    EXPECT_EQ(map.find(4)->second, 4);
    EXPECT_EQ(map.find(2), map.end());
    // A new key takes the first deleted bucket on its path (bucket 61).
    map.insert(9, 9);
    EXPECT_EQ(KeysInBucketOrder(map), (std::vector<int>{4, 1, 9, 3}));
    // Inserting an existing key keeps the old entry.
    EXPECT_FALSE(map.insert(3, 300).second);
    EXPECT_EQ(map[3], 3);
}

TEST(HashMap, GrowsAtTwoThirdsAndRebuildsInPlaceWhenMostlyDeleted)
{
    core::hash_map<int, int, BucketHash> map;
    EXPECT_EQ(map.bucket_count(), 0u);
    for (int k = 0; k < 42; ++k) // two thirds of 64
        map.insert(k, k);
    EXPECT_EQ(map.bucket_count(), 64u);

    // Mostly deleted: the next insertion rebuilds at the same size.
    for (int k = 0; k < 30; ++k)
        map.erase(k);
    map.insert(50, 50);
    EXPECT_EQ(map.bucket_count(), 64u);
    EXPECT_EQ(map.size(), 13u);
    for (int k = 30; k < 42; ++k)
        ASSERT_EQ(map.find(k)->second, k);

    // Full of live entries: twice the size.
    core::hash_map<int, int, BucketHash> full;
    for (int k = 0; k < 43; ++k)
        full.insert(k, k);
    EXPECT_EQ(full.bucket_count(), 128u);
    for (int k = 0; k < 43; ++k)
        ASSERT_EQ(full.find(k)->second, k);
}

// The insertion that fills the table rebuilds it; a key or value passed by
// reference to an entry of the same map must still be read correctly.
TEST(HashMap, ArgumentsReferringIntoTheTableSurviveTheRebuild)
{
    static const struct
    {
        const char* form;
        int key, value;
    } kCases[] = {{"insert(key, entry)", 100, 70}, {"insert(entry, value)", 80, 5}, {"try_emplace(key, entry)", 200, 70}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.form);
        core::hash_map<int, int> map;
        for (int k = 0; k < 42; ++k) // two thirds of 64: the next insertion rebuilds
            map.insert(k, k * 10);
        ASSERT_EQ(map.bucket_count(), 64u);
        if (c.key == 100)
            map.insert(100, map[7]);
        else if (c.key == 80)
            map.insert(map[8], 5);
        else
            map.try_emplace(200, map[7]);
        EXPECT_EQ(map.bucket_count(), 128u);
        ASSERT_TRUE(map.contains(c.key));
        EXPECT_EQ(map.find(c.key)->second, c.value);
        EXPECT_EQ(map.size(), 43u);
    }
}

TEST(HashMap, NonTrivialValuesSurviveRebuildsCopiesAndErasure)
{
    core::hash_map<core::string, dynamic_array<int>> map;
    for (int i = 0; i < 500; ++i)
    {
        core::string key("a key long enough for the heap #");
        key.append(1, static_cast<char>('0' + i % 10));
        key.append(core::string(i / 10 + 1, 'x'));
        map[key].push_back(i);
    }
    EXPECT_EQ(map.size(), 500u);
    core::hash_map<core::string, dynamic_array<int>> copy(map);
    for (auto it = map.begin(); it != map.end();)
        it = it->second[0] % 2 == 0 ? map.erase(it) : ++it;
    EXPECT_EQ(map.size(), 250u);
    EXPECT_EQ(copy.size(), 500u);
    for (const auto& kv : map)
        EXPECT_EQ(kv.second[0] % 2, 1);
    map.clear();
    EXPECT_TRUE(map.empty());
}

TEST(HashSet, CStringKeysCompareByText)
{
    core::hash_set<const char*> names;
    char buffer[] = "Transform";
    names.insert("Transform");
    EXPECT_TRUE(names.contains(buffer));
    EXPECT_FALSE(names.insert(buffer).second);
    EXPECT_FALSE(names.contains("Transforms"));

    core::hash_set<const int*> pointers;
    int values[100];
    for (int& v : values)
        pointers.insert(&v);
    EXPECT_EQ(pointers.size(), 100u);
    for (int& v : values)
        EXPECT_TRUE(pointers.contains(&v));
    EXPECT_EQ(pointers.erase(&values[5]), 1u);
    EXPECT_FALSE(pointers.contains(&values[5]));
}

TEST(HashMap, BucketsUseTheMapsLabel)
{
    BaseAllocator* gameObject = MemoryManager::Get().GetAllocator(kMemBaseObject);
    int32_t before = gameObject->GetNumberOfAllocations();
    {
        IntKeyHashMap<int> map(kMemBaseObject);
        map.insert(7, 1);
        EXPECT_EQ(gameObject->GetNumberOfAllocations(), before + 1);
        EXPECT_EQ(map.get_memory_label(), kMemBaseObject);
    }
    EXPECT_EQ(gameObject->GetNumberOfAllocations(), before);
}
}
