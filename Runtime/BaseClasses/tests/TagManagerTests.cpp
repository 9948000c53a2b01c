#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Logging/LogCapture.h"
#include "serialize/ObjectSerialization.h"
#include "serialize/tests/SerializeTestUtility.h"

// NamedObject itself is abstract.
class TestNamedObject : public NamedObject
{
public:
    using NamedObject::NamedObject;
    BRUME_DECLARE_OBJECT_CLASS
};

namespace
{
// A tag manager in table slot 2 for the test's lifetime.
class TagManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = GameManagerTable::GetByIndex(kTagManagerSlot);
        manager = NewTestObject<TagManager>();
        GameManagerTable::Set(kTagManagerSlot, manager);
    }
    void TearDown() override
    {
        Object::DestroyAndFree(manager);
        GameManagerTable::Set(kTagManagerSlot, m_Previous);
    }
    // Tags, layers and sorting layers after a stream round trip into a new manager.
    TagManager* RoundTrip(uint32_t options = 0)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(*manager, bytes, options);
        TagManager* read = NewTestObject<TagManager>();
        ReadObjectFromVector(*read, bytes, options);
        return read;
    }
    void SetSortingLayers(std::initializer_list<std::pair<const char*, uint32_t>> layers)
    {
        // Through the stored form, as the project settings give them.
        TagManagerLayout layout;
        for (auto& [name, id] : layers)
        {
            SortingLayerEntry& e = layout.sorting.emplace_back();
            e.name = name;
            e.uniqueID = id;
        }
        LoadLayout(layout);
    }

public:
    // The stored layout of the project settings, in version 2.
    struct TagManagerLayout
    {
        static const char* GetTypeString() { return "TagManager"; }
        dynamic_array<core::string> tags{kMemTempAlloc};
        dynamic_array<core::string> layers{kMemTempAlloc};
        dynamic_array<SortingLayerEntry> sorting{kMemTempAlloc};
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(2);
            transfer.Transfer(tags, "tags");
            transfer.Transfer(layers, "layers");
            transfer.Transfer(sorting, "m_SortingLayers");
        }
    };
    void LoadLayout(TagManagerLayout& layout)
    {
        dynamic_array<uint8_t> bytes = WriteStream(layout);
        TypeTree tree;
        MakeTypeTree(layout, "TagManager", tree);
        ASSERT_TRUE(SafeRead(*manager, "TagManager", tree, bytes));
    }

    TagManager* manager = nullptr;

private:
    GameManager* m_Previous = nullptr;
};

TEST_F(TagManagerTest, DefaultsAfterReset)
{
    EXPECT_EQ(4, StringToLayer("Water"));
    EXPECT_EQ(-1, StringToLayer("water"));
    EXPECT_EQ(0, StringToLayer("Default"));
    EXPECT_EQ("", std::string(manager->LayerToString(3).c_str()));
    EXPECT_EQ("UI", std::string(manager->LayerToString(5).c_str()));
    EXPECT_EQ(6, manager->TagNumberOf("Player"));
    EXPECT_EQ("MainCamera", std::string(manager->TagNameOf(5).c_str()));
    ASSERT_EQ(1u, manager->GetSortingLayers().size());
    EXPECT_EQ("Default", std::string(manager->GetSortingLayers()[0].name.c_str()));
}

TEST_F(TagManagerTest, LayerNumbersOutOfRangeAreErrors)
{
    for (int32_t number : {32, 1000, -1, -2147483647 - 1})
    {
        SCOPED_TRACE(number);
        LogCapture log;
        EXPECT_TRUE(manager->LayerToString(number).empty());
        EXPECT_EQ(1u, log.Count("Layer index out of bounds"));
    }
}

TEST_F(TagManagerTest, ProjectTagNamedPlayerKeepsBuiltInNumber)
{
    TagManagerLayout layout;
    layout.tags.push_back(core::string("Enemy"));
    layout.tags.push_back(core::string("Player"));
    LogCapture log;
    LoadLayout(layout);
    EXPECT_EQ(20000, manager->TagNumberOf("Enemy"));
    EXPECT_EQ(6, manager->TagNumberOf("Player"));
    EXPECT_EQ("Player", std::string(manager->TagNameOf(20001).c_str()));
    EXPECT_EQ(1u, log.Count("Default GameObject Tag: Player already registered"));
    EXPECT_EQ(1u, log.Count());
}

TEST_F(TagManagerTest, SortingLayerValuesAreRelativeToTheDefault)
{
    SetSortingLayers({{"Background", 111}, {"Default", 0}, {"Foreground", 222}});
    EXPECT_EQ(1, manager->GetDefaultSortingLayerIndex());
    struct Case
    {
        uint32_t id;
        int32_t value;
    };
    static const Case kCases[] = {{111, -1}, {0, 0}, {222, 1}, {999, 0}};
    for (const Case& c : kCases)
        EXPECT_EQ(c.value, GetSortingLayerValueFromUniqueID(c.id)) << c.id;
    EXPECT_EQ(111u, manager->GetSortingLayerUniqueIDFromValue(-1));
    EXPECT_EQ(222u, manager->GetSortingLayerUniqueIDFromValue(1));
    EXPECT_EQ(0u, manager->GetSortingLayerUniqueIDFromValue(2));
    // value + index is computed in 64 bits: no wrap into the list.
    EXPECT_EQ(0u, manager->GetSortingLayerUniqueIDFromValue(2147483647));
    EXPECT_EQ(0u, manager->GetSortingLayerUniqueIDFromValue(-2147483647 - 1));
    EXPECT_EQ(222u, manager->GetSortingLayerUniqueIDFromName("Foreground"));
    EXPECT_EQ(0u, manager->GetSortingLayerUniqueIDFromName(""));
    EXPECT_TRUE(manager->IsValidSortingLayerID(111));
    EXPECT_FALSE(manager->IsValidSortingLayerID(5));
}

TEST_F(TagManagerTest, StoredListWithoutDefaultGetsOne)
{
    SetSortingLayers({{"Background", 111}, {"Foreground", 222}});
    ASSERT_EQ(3u, manager->GetSortingLayers().size());
    EXPECT_EQ("Default", std::string(manager->GetSortingLayers()[0].name.c_str()));
    EXPECT_EQ(0u, manager->GetSortingLayers()[0].uniqueID);
    EXPECT_EQ(0, manager->GetDefaultSortingLayerIndex());
    EXPECT_EQ(2, GetSortingLayerValueFromUniqueID(222));
}

// Version 1 stored each layer as a field of its own.
struct TagManagerVersion1
{
    static const char* GetTypeString() { return "TagManager"; }
    core::string names[32];
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        for (int i = 0; i < 32; ++i)
        {
            char field[64];
            std::snprintf(field, sizeof(field), i < 8 ? "Builtin Layer %d" : "User Layer %d", i);
            transfer.Transfer(names[i], field);
        }
    }
};

TEST_F(TagManagerTest, VersionOneLayerFields)
{
    TagManagerVersion1 old;
    old.names[4] = "Lava";   // built-in layers are not taken from the data
    old.names[8] = "Ball";
    old.names[31] = "Bat";
    dynamic_array<uint8_t> bytes = WriteStream(old);
    TypeTree tree;
    MakeTypeTree(old, "TagManager", tree);
    ASSERT_TRUE(SafeRead(*manager, "TagManager", tree, bytes));
    EXPECT_EQ(8, StringToLayer("Ball"));
    EXPECT_EQ(31, StringToLayer("Bat"));
    EXPECT_EQ(4, StringToLayer("Water"));
    EXPECT_EQ(-1, StringToLayer("Lava"));
    // Tags were absent: only the built-in ones.
    EXPECT_EQ(-1, manager->TagNumberOf(""));
}

TEST_F(TagManagerTest, RoundTrip)
{
    TagManagerLayout layout;
    layout.tags.push_back(core::string("Enemy"));
    layout.tags.push_back(core::string(""));
    layout.tags.push_back(core::string("Umpire"));
    layout.layers.resize(32);
    layout.layers[9] = "Field";
    SortingLayerEntry& back = layout.sorting.emplace_back();
    back.name = "Back";
    back.uniqueID = 7;
    layout.sorting.emplace_back().name = "Default";
    LoadLayout(layout);

    TagManager* read = RoundTrip();
    EXPECT_EQ(20000, read->TagNumberOf("Enemy"));
    EXPECT_EQ(20002, read->TagNumberOf("Umpire"));
    EXPECT_EQ(20001, read->TagNumberOf(""));
    EXPECT_EQ("Field", std::string(read->LayerToString(9).c_str()));
    ASSERT_EQ(2u, read->GetSortingLayers().size());
    EXPECT_EQ(7u, read->GetSortingLayers()[0].uniqueID);
    EXPECT_EQ(1, read->GetDefaultSortingLayerIndex());
    Object::DestroyAndFree(read);

    // Written with file references (option bit 0), empty tags are left out.
    read = RoundTrip(TransferOptions::PersistentReferences);
    EXPECT_EQ(20001, read->TagNumberOf("Umpire"));
    Object::DestroyAndFree(read);
}

TEST(NamedObject, NameRoundTripAndSameNameKeepsText)
{
    TestNamedObject* named = NewTestObject<TestNamedObject>();
    EXPECT_STREQ("", named->GetName());
    named->SetName("Home plate");
    const char* text = named->GetSharedName().GetText();
    named->SetName("Home plate");
    EXPECT_EQ(text, named->GetSharedName().GetText());
    named->SetName("Mound");
    EXPECT_STREQ("Mound", named->GetName());

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*named, bytes, 0);
    EXPECT_EQ(4u + 8u, bytes.size()); // length, characters padded to 4
    TestNamedObject* read = NewTestObject<TestNamedObject>();
    ReadObjectFromVector(*read, bytes, 0);
    EXPECT_STREQ("Mound", read->GetName());
    Object::DestroyAndFree(read);
    Object::DestroyAndFree(named);
}
}

BRUME_IMPLEMENT_OBJECT_CLASS(TestNamedObject, &NamedObject::s_TypeRecord, "TestNamedObject", "", 90200, false, nullptr, nullptr,
                             nullptr)
