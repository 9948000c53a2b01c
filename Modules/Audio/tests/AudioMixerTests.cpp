// Mixer assets: the constant's stored form, its lookups, and the refusal of
// constants whose counts, indices or links do not hold together.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "Modules/Audio/Public/AudioMixer.h"
#include "Modules/Audio/Public/AudioMixerConstantTransfer.h"
#include "Modules/Audio/tests/AudioMixerTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Utilities/CRC32.h"
#include "serialize/MemoryCacheReader.h"
#include "serialize/MemoryCacheWriter.h"
#include "serialize/ClassIdRemap.h"
#include "serialize/ObjectSerialization.h"
#include "serialize/SafeReadTransfer.h"
#include "serialize/StreamWriteTransfer.h"

namespace
{
// Master with one child, a send into a duck on the master, two snapshots
// over four parameters, one exposed parameter and four plug-in names.
AudioMixerConstantData ValidData()
{
    AudioMixerConstantData d;
    GroupConstantData master, child;
    master.volumeIndex = 0;
    master.pitchIndex = 1;
    child.parentConstantIndex = 0;
    child.volumeIndex = 2;
    child.pitchIndex = 1;
    child.solo = true;
    d.groups = {master, child};
    d.groupGUIDs = {TestGuid(10), TestGuid(11)};
    EffectConstantData send, duck;
    send.type = -3;
    send.groupConstantIndex = 1;
    send.sendTargetEffectIndex = 1;
    send.wetMixLevelIndex = 3;
    duck.type = -5;
    duck.groupConstantIndex = 0;
    duck.parameterIndices = {3, 2, 1};
    d.effects = {send, duck};
    d.effectGUIDs = {TestGuid(20), TestGuid(21)};
    d.numSideChainBuffers = 1;
    SnapshotConstantData a, b;
    a.nameHash = NameHash("Snapshot");
    a.values = {0.0f, 1.0f, -6.0f, -80.0f};
    b.nameHash = NameHash("Loud");
    b.values = {6.0f, 1.0f, 0.0f, 0.0f};
    b.transitionTypes = {2};
    b.transitionIndices = {0};
    d.snapshots = {a, b};
    d.snapshotGUIDs = {TestGuid(30), TestGuid(31)};
    d.groupNameBuffer = NameBuffer({"Master", "Crowd"});
    d.snapshotNameBuffer = NameBuffer({"Snapshot", "Loud"});
    d.pluginEffectNameBuffer = NameBuffer({"A", "B", "C", "Echo Plus"});
    d.exposedParameterNames = {NameHash("CrowdVolume")};
    d.exposedParameterIndices = {2};
    return d;
}

class AudioMixerAssetTest : public testing::Test
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DestroyAndFree(object);
    }
    template<class T>
    T* New()
    {
        T* object = MakeAudioObject<T>();
        m_Objects.push_back(object);
        return object;
    }
    // The stored form of a mixer named "Crowd Mix" holding `data`: a mixer
    // without constant is written (its empty constant is the last 48 bytes)
    // and the constant's own bytes take their place.
    dynamic_array<uint8_t> MixerBytes(AudioMixerConstantData& data)
    {
        AudioMixer* mixer = New<AudioMixer>();
        mixer->SetName("Crowd Mix");
        return MixerBytesWithConstant(*mixer, data);
    }
    AudioMixer* Read(const dynamic_array<uint8_t>& bytes)
    {
        AudioMixer* mixer = New<AudioMixer>();
        ReadObjectFromVector(*mixer, bytes, 0);
        return mixer;
    }
    // By name, through the mixer's own type tree.
    AudioMixer* ReadTolerant(const dynamic_array<uint8_t>& bytes)
    {
        AudioMixer* mixer = New<AudioMixer>();
        TypeTree tree;
        GenerateTypeTree(*mixer, tree, 0);
        MemoryCacheReader cache(bytes);
        SafeReadTransfer transfer;
        BlockStreamReader& reader = transfer.Begin(tree, 0, int64_t(bytes.size()), 0u, kMemTempAlloc);
        reader.InitRead(cache, 0, bytes.size());
        mixer->TransferTolerantRead(transfer);
        reader.EndRead();
        return mixer;
    }

    std::vector<Object*> m_Objects;
};

TEST_F(AudioMixerAssetTest, AlternativeClassIdsLoadAsTheMixerClasses)
{
    BuildClassIdRemap(); // as the engine's start does
    const struct
    {
        int32_t stored;
        const TypeRecord* type;
    } rows[] = {{241, TypeOf<AudioMixer>()}, {243, TypeOf<AudioMixerGroup>()}, {245, TypeOf<AudioMixerSnapshot>()}};
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.type->classID, RemapClassId(row.stored)) << row.stored;
        EXPECT_EQ(row.type, FindClassForId(RemapClassId(row.stored))) << row.stored;
    }
    EXPECT_EQ(240, RemapClassId(240));
}

TEST_F(AudioMixerAssetTest, WritingWithoutConstantStoresAnEmptyOne)
{
    AudioMixer* mixer = New<AudioMixer>();
    mixer->SetName("Empty");
    dynamic_array<uint8_t> first, second;
    {
        LogCapture log;
        WriteObjectToVector(*mixer, first, 0);
        EXPECT_EQ(1u, log.Count("Unable to generate valid runtime data for serialization of AudioMixer: Empty."));
        WriteObjectToVector(*mixer, second, 0);
        EXPECT_EQ(1u, log.Count()) << "the empty constant is kept";
    }
    ASSERT_GE(first.size(), 48u);
    for (size_t i = first.size() - 48; i < first.size(); ++i)
        ASSERT_EQ(0, first[i]) << i;
    EXPECT_EQ(first.size(), second.size());

    LogCapture log;
    AudioMixer* copy = Read(first);
    EXPECT_EQ(0u, log.Count());
    ASSERT_NE(nullptr, copy->GetConstant());
    EXPECT_EQ(0u, copy->GetConstant()->groupCount);
    EXPECT_TRUE(copy->GetConstant()->groups.IsNull());
    EXPECT_EQ(0u, copy->GetConstant()->snapshotCount);
}

TEST_F(AudioMixerAssetTest, ConstantSurvivesItsStoredFormAndAnswersLookups)
{
    AudioMixerConstantData data = ValidData();
    // Group records are 16 bytes each, whatever their switches.
    AudioMixerConstantData one;
    one.groups = {GroupConstantData()};
    EXPECT_EQ(48u + 16u, MixerConstantBytes(one).size());

    const dynamic_array<uint8_t> bytes = MixerBytes(data);
    LogCapture log;
    AudioMixer* mixer = Read(bytes);
    EXPECT_EQ(0u, log.Count());
    EXPECT_STREQ("Crowd Mix", mixer->GetName());
    const AudioMixerConstant* c = mixer->GetConstant();
    ASSERT_NE(nullptr, c);
    ASSERT_EQ(2u, c->groupCount);
    EXPECT_EQ(0, c->groups[1].parentConstantIndex);
    EXPECT_TRUE(c->groups[1].solo);
    ASSERT_EQ(2u, c->effectCount);
    ASSERT_EQ(3u, c->effects[1].parameterIndexCount);
    EXPECT_EQ(1u, c->effects[1].parameterIndices[2]);
    EXPECT_EQ(4u, GetAudioMixerParameterCount(*c));
    EXPECT_EQ(-6.0f, c->snapshots[0].values[2]);
    EXPECT_EQ(2u, c->snapshots[1].transitionTypes[0]);

    EXPECT_EQ(1u, GetSnapshotIndexByName(*c, "Loud"));
    EXPECT_EQ(kAudioMixerNoIndex, GetSnapshotIndexByName(*c, "Quiet"));
    EXPECT_EQ(0u, GetExposedParameterIndexByName(*c, "CrowdVolume"));
    EXPECT_EQ(kAudioMixerNoIndex, GetExposedParameterIndexByName(*c, "Missing"));
    EXPECT_EQ(1u, FindGroupIndexByGUID(*c, TestGuid(11)));
    EXPECT_EQ(kAudioMixerNoIndex, FindGroupIndexByGUID(*c, TestGuid(12)));
    EXPECT_STREQ("Echo Plus", GetPluginEffectName(*c, 1003));
    EXPECT_EQ(nullptr, GetPluginEffectName(*c, 1004)) << "past the last name";
    EXPECT_STREQ("Crowd", GetNameFromBuffer(c->groupNameBuffer.Get(), c->groupNameBufferSize, 1));

    // Read by name it is the same constant.
    AudioMixer* byName = ReadTolerant(bytes);
    ASSERT_NE(nullptr, byName->GetConstant());
    EXPECT_EQ(MixerConstantBytes(data).size(), [&] {
        AudioMixerConstantData again;
        again.From(*byName->GetConstant());
        return MixerConstantBytes(again).size();
    }());
    EXPECT_EQ(1u, GetSnapshotIndexByName(*byName->GetConstant(), "Loud"));
    EXPECT_EQ(1u, byName->GetConstant()->effects[1].parameterIndices[2]);

    // Equal hashes and GUIDs: the first wins.
    data.snapshots[1].nameHash = NameHash("Snapshot");
    data.groupGUIDs[1] = TestGuid(10);
    AudioMixer* twins = Read(MixerBytes(data));
    ASSERT_NE(nullptr, twins->GetConstant());
    EXPECT_EQ(0u, GetSnapshotIndexByName(*twins->GetConstant(), "Snapshot"));
    EXPECT_EQ(0u, FindGroupIndexByGUID(*twins->GetConstant(), TestGuid(10)));
}

TEST_F(AudioMixerAssetTest, MalformedConstantsAreRefused)
{
    const struct
    {
        const char* what;
        std::function<void(AudioMixerConstantData&)> spoil;
    } kCases[] = {
        {"fewer group GUIDs", [](AudioMixerConstantData& d) { d.groupGUIDs.resize_initialized(1); }},
        {"more effect GUIDs", [](AudioMixerConstantData& d) { d.effectGUIDs.push_back(TestGuid(22)); }},
        {"fewer snapshot GUIDs", [](AudioMixerConstantData& d) { d.snapshotGUIDs.clear(); }},
        {"exposed names without indices", [](AudioMixerConstantData& d) { d.exposedParameterIndices.clear(); }},
        {"transition types without indices", [](AudioMixerConstantData& d) { d.snapshots[1].transitionIndices.clear(); }},
        {"parent loop", [](AudioMixerConstantData& d) {
             d.groups.push_back(d.groups[1]);
             d.groupGUIDs.push_back(TestGuid(12));
             d.groups[1].parentConstantIndex = 2;
             d.groups[2].parentConstantIndex = 1;
         }},
        {"parent beyond the groups", [](AudioMixerConstantData& d) { d.groups[1].parentConstantIndex = 2; }},
        {"child without parent", [](AudioMixerConstantData& d) { d.groups[1].parentConstantIndex = -1; }},
        {"master with a parent", [](AudioMixerConstantData& d) { d.groups[0].parentConstantIndex = 1; }},
        {"volume beyond the parameters", [](AudioMixerConstantData& d) { d.groups[1].volumeIndex = 4; }},
        {"effect in no group", [](AudioMixerConstantData& d) { d.effects[0].groupConstantIndex = 2; }},
        {"send beyond the effects", [](AudioMixerConstantData& d) { d.effects[0].sendTargetEffectIndex = 2; }},
        {"previous beyond the effects", [](AudioMixerConstantData& d) { d.effects[1].prevEffectIndex = 7; }},
        {"wet level beyond the parameters", [](AudioMixerConstantData& d) { d.effects[0].wetMixLevelIndex = 9; }},
        {"unit parameter beyond the parameters", [](AudioMixerConstantData& d) { d.effects[1].parameterIndices[0] = 4; }},
        {"snapshot with fewer values", [](AudioMixerConstantData& d) { d.snapshots[1].values.pop_back(); }},
        {"transition beyond the parameters", [](AudioMixerConstantData& d) { d.snapshots[1].transitionIndices[0] = 4; }},
        {"exposed beyond the parameters", [](AudioMixerConstantData& d) { d.exposedParameterIndices[0] = 4; }},
    };
    for (const auto& c : kCases)
    {
        AudioMixerConstantData data = ValidData();
        c.spoil(data);
        const dynamic_array<uint8_t> bytes = MixerBytes(data);
        LogCapture log;
        AudioMixer* mixer = Read(bytes);
        EXPECT_EQ(nullptr, mixer->GetConstant()) << c.what;
        EXPECT_EQ(1u, log.Count()) << c.what;
    }
    // A good constant read over a refused one is taken.
    AudioMixerConstantData good = ValidData();
    AudioMixer* mixer = New<AudioMixer>();
    ReadObjectFromVector(*mixer, MixerBytes(good), 0);
    EXPECT_NE(nullptr, mixer->GetConstant());
}

TEST_F(AudioMixerAssetTest, StartSnapshotRepairAndFreshGUIDs)
{
    AudioMixer* mixer = New<AudioMixer>();
    AudioMixerSnapshot* first = New<AudioMixerSnapshot>();
    AudioMixerSnapshot* gone = MakeAudioObject<AudioMixerSnapshot>();
    mixer->GetSnapshots().push_back(PPtr<AudioMixerSnapshot>(first));
    mixer->SetStartSnapshot(PPtr<AudioMixerSnapshot>(gone));
    Object::DestroyAndFree(gone);
    mixer->CheckConsistency();
    EXPECT_EQ(first, mixer->GetStartSnapshot().Get());
    mixer->GetSnapshots().clear();
    mixer->SetStartSnapshot(PPtr<AudioMixerSnapshot>());
    mixer->CheckConsistency();
    EXPECT_EQ(nullptr, mixer->GetStartSnapshot().Get());

    AudioMixerGroup* made = New<AudioMixerGroup>();
    made->AfterLoad(kAfterLoadCreated);
    EXPECT_NE(GUID(), made->GetGroupID());
    AudioMixerGroup* loaded = New<AudioMixerGroup>();
    loaded->AfterLoad(kAfterLoadFromFile);
    EXPECT_EQ(GUID(), loaded->GetGroupID()) << "a stored all-zero GUID stays";
}
} // namespace
