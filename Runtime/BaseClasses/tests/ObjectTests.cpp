#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectEventList.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "serialize/PersistentManager.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
size_t CountOfType(const TypeRecord* type)
{
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindAllObjectsOfType(type, found);
    return found.size();
}

TEST(Object, ConstructedStateAndFlagsWord)
{
    TestObject obj(kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(0, obj.GetInstanceID());
    EXPECT_EQ((kMemBaseObjectId & 0xfffu) | 0xffe00000u, obj.GetFlagsWord());
    obj.SetHideFlags(0xff);
    EXPECT_EQ(0x7fu, obj.GetHideFlags());
    obj.SetIsPersistent(true);
    EXPECT_EQ(((kMemBaseObjectId & 0xfffu) | 0xffe00000u | (0x7fu << 13) | (1u << 20)), obj.GetFlagsWord());
    EXPECT_EQ(kMemBaseObject, obj.GetMemoryLabel());
    // The scripting side reads ids at a fixed offset of every object.
    obj.SetInstanceID(-1234);
    int32_t atOffset;
    std::memcpy(&atOffset, reinterpret_cast<const char*>(&obj) + Object::GetOffsetOfInstanceIdMember(), sizeof(atOffset));
    EXPECT_EQ(-1234, atOffset);
}

TEST(ObjectRegistry, RunTimeIdsStartAtMinusTwelveAndStepByTwo)
{
    ObjectRegistry fresh;
    EXPECT_EQ(-12, fresh.NextRuntimeInstanceID());
    EXPECT_EQ(-14, fresh.NextRuntimeInstanceID());
    EXPECT_EQ(-16, fresh.NextRuntimeInstanceID());
    EXPECT_EQ(ObjectRegistry::kInitialIdMapBuckets, fresh.GetIdMapBucketCount());
}

// The loading thread registers objects while the main thread looks ids up;
// enough inserts to make the map rebuild under the readers' feet.
TEST(ObjectRegistry, LookupsStaySoundWhileAnotherThreadInsertsAndRebuilds)
{
    ObjectRegistry registry;
    TestObject obj(kMemBaseObject, kCreateObjectDefault);
    const size_t bucketsBefore = registry.GetIdMapBucketCount();
    const int32_t count = int32_t(ObjectRegistry::kInitialIdMapBuckets);
    std::atomic<int32_t> published{0};
    std::thread loader([&] {
        for (int32_t i = 1; i <= count; ++i)
        {
            Mutex::AutoLock lock(registry.GetLock());
            obj.SetInstanceID(i * 2);
            registry.Insert(&obj);
            published.store(i, std::memory_order_release);
        }
    });
    int32_t wrong = 0;
    uint32_t probe = 1;
    for (int32_t seen = 0; seen < count;)
    {
        seen = published.load(std::memory_order_acquire);
        probe = probe * 1664525u + 1013904223u;
        if (seen > 0)
            wrong += registry.Find(int32_t(probe % uint32_t(seen) + 1) * 2) != &obj;
        wrong += registry.Find(-(int32_t(probe % 1000) * 2 + 1)) != nullptr;
    }
    loader.join();
    EXPECT_EQ(0, wrong);
    EXPECT_GT(registry.GetIdMapBucketCount(), bucketsBefore);
    EXPECT_EQ(size_t(count), registry.GetObjectCount());
    obj.SetInstanceID(0);
}

TEST(Object, ProduceRegistersAndDestroyUnregisters)
{
    TestObjectChild* obj = NewTestObject<TestObjectChild>();
    ASSERT_NE(nullptr, obj);
    int32_t id = obj->GetInstanceID();
    EXPECT_LT(id, 0);
    EXPECT_EQ(0, id % 2);
    EXPECT_EQ(TestObjectChild::s_TypeRecord.runtimeTypeIndex, obj->GetRuntimeTypeIndex());
    EXPECT_EQ(obj, PPtr<Object>::Resolve(id));
    EXPECT_EQ(obj, PPtr<TestObject>(id).Get());
    EXPECT_EQ(nullptr, PPtr<TestSettingsManager>(id).Get());

    Object::DestroyAndFree(obj);
    EXPECT_EQ(nullptr, PPtr<Object>::Resolve(id));
    EXPECT_EQ(nullptr, Object::FindObjectByInstanceId(id, 1));
}

TEST(Object, ProduceOfUnexpectedClassLeavesNothingRegistered)
{
    size_t before = ObjectRegistry::Get()->GetObjectCount();
    size_t testObjects = CountOfType(&TestObject::s_TypeRecord);
    Object* made = Object::Produce(&GameManager::s_TypeRecord, &TestObject::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(nullptr, made);
    EXPECT_EQ(before, ObjectRegistry::Get()->GetObjectCount());
    EXPECT_EQ(testObjects, CountOfType(&TestObject::s_TypeRecord));
    // No factory: nothing made at all.
    EXPECT_EQ(nullptr, Object::Produce(&Object::s_TypeRecord, &GameManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(nullptr, Object::Produce(&Object::s_TypeRecord, nullptr, 0, kMemBaseObject, kCreateObjectDefault));
}

TEST(Object, ProduceUnderATakenIdDoesNotDisturbTheFirstObject)
{
    TestObject* first = NewTestObject<TestObject>();
    int32_t id = first->GetInstanceID();
    // A wrong-class object made under the same id is destroyed again; the
    // id must still name the first object.
    EXPECT_EQ(nullptr, Object::Produce(&GameManager::s_TypeRecord, &TestObject::s_TypeRecord, id, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(first, PPtr<Object>::Resolve(id));
    dynamic_array<Object*> all(kMemTempAlloc);
    Object::FindAllObjectsOfType(&TestObject::s_TypeRecord, all);
    for (Object* obj : all)
        EXPECT_TRUE(obj == first || obj->GetInstanceID() != id);
    Object::DestroyAndFree(first);
}

TEST(Object, FindAllObjectsOfTypeCoversSubclassesAndSortsById)
{
    TestObject* a = NewTestObject<TestObject>();
    TestObjectChild* b = NewTestObject<TestObjectChild>();
    TestObject* c = NewTestObject<TestObject>();

    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindAllObjectsOfType(&TestObject::s_TypeRecord, found, true);
    // Run-time ids count down: the newest object comes first.
    std::vector<Object*> expected{c, b, a};
    EXPECT_EQ(expected, std::vector<Object*>(found.begin(), found.end()));

    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindAllObjectIdsOfType(&TestObjectChild::s_TypeRecord, ids);
    EXPECT_EQ(1u, ids.size());
    EXPECT_EQ(b->GetInstanceID(), ids[0]);

    dynamic_array<Object*> everything(kMemTempAlloc);
    Object::FindAllObjectsOfType(&Object::s_TypeRecord, everything);
    EXPECT_EQ(ObjectRegistry::Get()->GetObjectCount(), everything.size());

    Object::DestroyAndFree(a);
    Object::DestroyAndFree(b);
    Object::DestroyAndFree(c);
}

TEST(PPtr, ResolvesZeroUnknownAndFileIds)
{
    EXPECT_EQ(nullptr, PPtr<Object>::Resolve(0));
    EXPECT_EQ(nullptr, PPtr<Object>::Resolve(-999998));

    SerializedFileWriter file;
    file.AddObjectOfClass(7, &TestObject::s_TypeRecord);
    ASSERT_TRUE(file.WriteToFile("mem:/objecttests.assets"));
    int32_t id = GetPersistentManager()->InstanceIdForPathAndLocalId(core::string("mem:/objecttests.assets"), 7);
    EXPECT_GT(id, 0);
    EXPECT_TRUE(InstanceIdExistsOrLoadable(id));
    Object* loaded = PPtr<Object>::Resolve(id);
    ASSERT_NE(nullptr, loaded);
    EXPECT_TRUE(loaded->IsPersistent());
    EXPECT_EQ(id, loaded->GetInstanceID());
    EXPECT_EQ(loaded, ResolveInstanceId(id, true));

    int32_t ids[] = {id, -999998, 0};
    RemoveLoadedInstanceIds(ids, 3);
    EXPECT_EQ(0, ids[0]);
    EXPECT_EQ(-999998, ids[1]);

    // Destroying a persistent object makes the manager forget its file link.
    Object::DestroyAndFree(loaded);
    EXPECT_FALSE(InstanceIdExistsOrLoadable(id));
    EXPECT_EQ(0, PersistentIdFromInstanceId(id).fileID);
    EXPECT_EQ(0, PersistentIdFromInstanceId(id).pathID);
}

// --- event lists -----------------------------------------------------------

struct EventRecorder
{
    Object* owner = nullptr;
    std::vector<int> calls;
    bool removeSelf = false;
    EventRecorder* removeOther = nullptr;
};

void RecordEvent(void* userData, Object* sender, int code)
{
    EventRecorder* r = static_cast<EventRecorder*>(userData);
    r->calls.push_back(code);
    if (r->removeSelf)
        ObjectEventList::Remove(sender, RecordEvent, r);
    if (r->removeOther != nullptr)
        ObjectEventList::Remove(sender, RecordEvent, r->removeOther);
}

TEST(ObjectEventList, NodeRemovingItselfIsCalledOnceAndFreedAfterTheWalk)
{
    TestObject obj(kMemBaseObject, kCreateObjectDefault);
    int32_t baseline = ObjectEventList::GetLiveNodeCount();
    EventRecorder self, stays;
    self.removeSelf = true;
    ObjectEventList::Add(&obj, RecordEvent, &stays);
    ObjectEventList::Add(&obj, RecordEvent, &self);
    EXPECT_TRUE(ObjectEventList::Has(&obj, RecordEvent, &self));

    ObjectEventList::Invoke(&obj, 7);
    ObjectEventList::Invoke(&obj, 9);
    EXPECT_EQ(std::vector<int>{7}, self.calls);
    EXPECT_EQ((std::vector<int>{7, 9}), stays.calls);
    EXPECT_FALSE(ObjectEventList::Has(&obj, RecordEvent, &self));
    EXPECT_EQ(baseline + 1, ObjectEventList::GetLiveNodeCount());

    ObjectEventList::Clear(&obj);
    EXPECT_EQ(baseline, ObjectEventList::GetLiveNodeCount());
}

TEST(ObjectEventList, NodeRemovedByAnEarlierCallbackIsSkippedAndFreed)
{
    TestObject obj(kMemBaseObject, kCreateObjectDefault);
    int32_t baseline = ObjectEventList::GetLiveNodeCount();
    EventRecorder first, victim;
    first.removeOther = &victim;
    ObjectEventList::Add(&obj, RecordEvent, &victim);
    ObjectEventList::Add(&obj, RecordEvent, &first); // front: called first

    ObjectEventList::Invoke(&obj, 5);
    EXPECT_EQ(std::vector<int>{5}, first.calls);
    EXPECT_TRUE(victim.calls.empty());
    EXPECT_EQ(baseline + 1, ObjectEventList::GetLiveNodeCount());
    ObjectEventList::Clear(&obj);
    EXPECT_EQ(baseline, ObjectEventList::GetLiveNodeCount());
}

TEST(ObjectEventList, DestructionSendsCodeTwoBeforePrepareForDestroy)
{
    TestObject* obj = NewTestObject<TestObject>();
    int32_t baseline = ObjectEventList::GetLiveNodeCount();
    EventRecorder recorder;
    ObjectEventList::Add(obj, RecordEvent, &recorder);
    ObjectEventList::Add(obj, RecordEvent, &recorder); // twice is allowed
    Object::DestroyAndFree(obj);
    EXPECT_EQ((std::vector<int>{kObjectEventDestroyed, kObjectEventDestroyed}), recorder.calls);
    EXPECT_EQ(baseline, ObjectEventList::GetLiveNodeCount());
}

// --- scripting wrappers ----------------------------------------------------

TEST(Object, DestroyDetachesTheWrapperWhenScriptingIsUp)
{
    TestSettingsManager* scripting = NewTestObject<TestSettingsManager>();
    GameManagerTable::Set(kScriptingManagerSlot, scripting);
    uint32_t liveBefore = ScriptingGCHandleLiveCount();

    TestObject* obj = NewTestObject<TestObject>();
    sys::Ref<TestWrapper> wrapper = sys::New<TestWrapper>();
    wrapper->m_CachedPtr = obj;
    obj->SetManagedWrapper(wrapper.Get());
    EXPECT_EQ(wrapper.Get(), obj->GetCachedScriptingObject());
    EXPECT_EQ(liveBefore + 1, ScriptingGCHandleLiveCount());

    Object::DestroyAndFree(obj);
    EXPECT_EQ(nullptr, wrapper->m_CachedPtr);
    EXPECT_EQ(liveBefore, ScriptingGCHandleLiveCount());

    Object::DestroyAndFree(scripting);
    EXPECT_FALSE(GameManagerTable::Has(kScriptingManagerSlot));
}

TEST(Object, ReleasedWrapperHandlesAreReusedLowestFirst)
{
    sys::Ref<TestWrapper> objects[3] = {sys::New<TestWrapper>(), sys::New<TestWrapper>(), sys::New<TestWrapper>()};
    ScriptingGCHandle handles[3];
    for (int i = 0; i < 3; ++i)
        handles[i].AcquireStrong(objects[i].Get());
    const uint64_t low = handles[0].GetHandle(), mid = handles[1].GetHandle();
    handles[1].Release();
    handles[0].Release();

    ScriptingGCHandle again;
    again.Acquire(objects[0].Get(), kGCHandleWeak);
    EXPECT_EQ(low, again.GetHandle());
    EXPECT_EQ(objects[0].Get(), again.Resolve());
    ScriptingGCHandle next;
    next.AcquireStrong(objects[1].Get());
    EXPECT_EQ(mid, next.GetHandle());
    EXPECT_EQ(objects[2].Get(), ScriptingGCHandle::GetTarget(handles[2].GetHandle()));

    again.Release();
    next.Release();
    handles[2].Release();
}

TEST(Object, CallRestrictionWordIsExchanged)
{
    uint32_t previous = ExchangeDisallowedCallFlags(kDisallowSendMessage);
    EXPECT_EQ(uint32_t(kDisallowSendMessage), GetDisallowedCallFlags());
    EXPECT_EQ(uint32_t(kDisallowSendMessage), ExchangeDisallowedCallFlags(previous));
    EXPECT_EQ(previous, GetDisallowedCallFlags());
    EXPECT_TRUE(IsWorldPlaying());
}
}
