// The persistent manager: identifiers and the file table, loading on demand
// and in batches on a loading thread, activation in class order on the main
// thread, streams and the release of files.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdarg>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Logging/LogSystem.h"
#include "serialize/AfterLoadQueue.h"
#include "serialize/IdRemapper.h"
#include "serialize/PathNamePersistentManager.h"
#include "serialize/tests/SerializedFileTestUtility.h"
#include "serialize/tests/TransferTestClasses.h"

namespace
{
PersistentManager& Manager()
{
    return *GetPersistentManager();
}

int32_t IdOf(const std::string& path, int64_t localId)
{
    return Manager().InstanceIdForPathAndLocalId(core::string(path.c_str()), localId);
}

Object* Registered(int32_t instanceID)
{
    return ObjectRegistry::Get()->Find(instanceID);
}

template<class T>
T* Loaded(int32_t instanceID)
{
    Object* object = PPtr<Object>::Resolve(instanceID);
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}

// The objects of a test file, destroyed at the end of the test.
class PersistentManagerTest : public testing::Test
{
protected:
    void SetUp() override { LoadEvents().clear(); }
    void TearDown() override
    {
        for (int32_t id : m_Destroy)
            Object::DestroyAndFree(Registered(id));
    }
    void DestroyLater(int32_t id) { m_Destroy.push_back(id); }

    // The scene of AddTestScene, written to a new path.
    std::string WriteScene(const char* name, uint32_t baseOffset = 0, dynamic_array<uint8_t>* bytesOut = nullptr)
    {
        SerializedFileWriter writer;
        EXPECT_TRUE(AddTestScene(writer));
        const std::string path = FreshPath(name);
        dynamic_array<uint8_t> bytes;
        writer.Write(bytes, baseOffset);
        if (bytesOut != nullptr)
            *bytesOut = bytes;
        else
            EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }

    std::vector<int32_t> m_Destroy;
};

// ---------------------------------------------------------------- identifiers and the file table

TEST(PersistentIdentifiers, FileTableMatchesPathsWithoutLetterCase)
{
    PathNamePersistentManager manager(kMemManager);
    const int32_t index = manager.IndexOfPath(core::string("Data/Foo"), true);
    EXPECT_EQ(index, manager.IndexOfPath(core::string("data/foo"), false));
    EXPECT_EQ(-1, manager.IndexOfPath(core::string("data/bar"), false));
    EXPECT_STREQ("Data/Foo", manager.PathOfIndex(index).c_str());
    EXPECT_STREQ("Data/Foo", manager.FileReferenceOfIndex(index).pathName.c_str());

    // Identifiers are even, never reused; file index -1 names nothing.
    const int32_t first = manager.InstanceIdForPathAndLocalId(core::string("data/FOO"), 1);
    EXPECT_EQ(2, first);
    EXPECT_EQ(4, manager.InstanceIdForPathAndLocalId(core::string("Data/Foo"), 2));
    EXPECT_EQ(first, manager.InstanceIdForPathAndLocalId(core::string("Data/Foo"), 1));
    manager.ForgetPersistentObject(first, false);
    EXPECT_EQ(6, manager.InstanceIdForPathAndLocalId(core::string("Data/Foo"), 1));
    EXPECT_EQ(0, manager.InstanceIdForFileObject(FileObjectId{-1, 3}));
    FileObjectId found;
    EXPECT_FALSE(manager.FileObjectForInstanceId(first, found));
    EXPECT_EQ(-1, found.serializedFileIndex);

    // A remap, once set, stays until removed.
    manager.SetPathRemap(core::string("Lib/Res"), core::string("mem:/one"));
    manager.SetPathRemap(core::string("lib/res"), core::string("mem:/two"));
    EXPECT_STREQ("mem:/one", manager.ResolvePath(core::string("LIB/RES")).c_str());
    manager.SetPathRemap(core::string("lib/RES"), core::string());
    EXPECT_STRNE("mem:/one", manager.ResolvePath(core::string("lib/res")).c_str());
}

TEST(PersistentIdentifiers, PreallocationWindowRefusesLocalIdsOutsideIt)
{
    IdRemapper ids;
    for (int i = 0; i < 20; ++i)
        ids.InstanceIdFor(FileObjectId{0, i});
    ASSERT_EQ(40, ids.GetHighestInstanceId());

    // Local ids 1, 2 and 5 of file 4: base 42, identifiers by arithmetic.
    EXPECT_EQ(42, ids.OpenWindow(4, 5));
    EXPECT_EQ(44, ids.InstanceIdFor(FileObjectId{4, 1}));
    EXPECT_EQ(46, ids.InstanceIdFor(FileObjectId{4, 2}));
    EXPECT_EQ(52, ids.InstanceIdFor(FileObjectId{4, 5}));
    EXPECT_EQ(52, ids.GetHighestInstanceId());
    FileObjectId found;
    ASSERT_TRUE(ids.FileObjectFor(46, found));
    EXPECT_EQ(4, found.serializedFileIndex);
    EXPECT_EQ(2, found.localIdentifier);
    EXPECT_FALSE(ids.FileObjectFor(45, found)); // odd: no window identifier

    // Outside the window (beyond it, negative, or past 32 bits) an object gets
    // a mapping of its own instead of an identifier that wraps or collides.
    static const int64_t kOutside[] = {6, -1, (int64_t(1) << 31) + 1};
    int32_t expected = 54;
    for (int64_t local : kOutside)
    {
        SCOPED_TRACE(local);
        EXPECT_EQ(expected, ids.InstanceIdFor(FileObjectId{4, local}));
        ASSERT_TRUE(ids.FileObjectFor(expected, found));
        EXPECT_EQ(local, found.localIdentifier);
        expected += 2;
    }
    ids.CloseWindow();
    EXPECT_FALSE(ids.FileObjectFor(46, found));

    // A window whose end would not fit in 32 bits is not opened.
    EXPECT_EQ(0, ids.OpenWindow(5, int64_t(1) << 40));
    EXPECT_EQ(expected - 2, ids.GetHighestInstanceId());
}

TEST_F(PersistentManagerTest, StoredReferencesResolveThroughTheFileNumbers)
{
    SerializedFileWriter writer;
    writer.AddExternal("mem:/serialized/first-external.assets");
    writer.AddExternal("mem:/serialized/second-external.assets");
    AssetFields<FileRef> data = MakeAssetData("x", 1);
    ASSERT_TRUE(AddStoredData(writer, 1, kStoredAssetClassId, "StoredAsset", data));
    const std::string path = FreshPath("references.assets");
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));

    const int32_t index = Manager().IndexOfPath(core::string(path.c_str()), true);
    ASSERT_NE(nullptr, Manager().SerializedFileForIndex(index, 0));
    // A null path id resolves to 0 whatever the file number.
    EXPECT_EQ(0, Manager().InstanceIdForLocalReference(index, FileLocalReference{3, 0}, 0));
    // The file has two external references: number 7 names nothing.
    EXPECT_EQ(0, Manager().InstanceIdForLocalReference(index, FileLocalReference{7, 12}, 0));
    EXPECT_EQ(IdOf("mem:/serialized/second-external.assets", 12),
              Manager().InstanceIdForLocalReference(index, FileLocalReference{2, 12}, 0));
    EXPECT_EQ(IdOf(path, 12), Manager().InstanceIdForLocalReference(index, FileLocalReference{0, 12}, 0));
    // Outside a read, file index -1 names no file.
    EXPECT_EQ(0, Manager().InstanceIdForLocalReference(-1, FileLocalReference{0, 12}, 0));
    // No file is being written: nothing can name the object.
    const FileLocalReference reference = Manager().LocalReferenceForInstanceId(IdOf(path, 1));
    EXPECT_EQ(0, reference.fileID);
    EXPECT_EQ(0, reference.pathID);
}

// ---------------------------------------------------------------- loading on demand

TEST_F(PersistentManagerTest, ResolvingAReferenceLoadsTheObjectAndWhatItReferences)
{
    const std::string path = WriteScene("on-demand.assets");
    const int32_t a = IdOf(path, 2), b = IdOf(path, 3);
    DestroyLater(a);
    DestroyLater(b);
    EXPECT_TRUE(InstanceIdExistsOrLoadable(a));
    EXPECT_EQ(&StoredAsset::s_TypeRecord, Manager().ClassOfPersistentObject(a));

    StoredAsset* asset = Loaded<StoredAsset>(a);
    ASSERT_NE(nullptr, asset);
    EXPECT_TRUE(asset->IsPersistent());
    EXPECT_EQ(1, asset->m_Fields.m_Value);
    EXPECT_TRUE(SameElements(dynamic_array<int32_t>{1, -1, 0x12345678}, asset->m_Fields.m_Numbers));
    // The referenced object was read before activation; both are registered.
    EXPECT_EQ(b, asset->m_Fields.m_Link.GetInstanceID());
    StoredAsset* linked = static_cast<StoredAsset*>(Registered(b));
    ASSERT_NE(nullptr, linked);
    EXPECT_EQ(linked, asset->linked);
    EXPECT_STREQ("b", linked->m_Fields.m_Name.c_str());
    EXPECT_EQ((std::vector<std::string>{"a:Threaded", "b:Threaded", "a:AfterLoad(3)", "b:AfterLoad(3)"}), LoadEvents());
}

TEST_F(PersistentManagerTest, ObjectsThatCannotBeLoaded)
{
    const std::string path = WriteScene("unloadable.assets");
    LogCapture log;
    // A class without factory is reported and not queued.
    EXPECT_EQ(nullptr, ObjectLoadByInstanceId(IdOf(path, 5)));
    EXPECT_EQ(1u, log.Count("Could not produce class with ID 31999.\nThis could be caused by a class being stripped from the "
                            "build even though it is needed. Try disabling 'Strip Engine Code' in Player Settings."));
    // Not in the file, no file, never mapped.
    EXPECT_EQ(nullptr, ObjectLoadByInstanceId(IdOf(path, 77)));
    EXPECT_EQ(nullptr, ObjectLoadByInstanceId(IdOf("mem:/serialized/missing.assets", 1)));
    EXPECT_EQ(nullptr, ObjectLoadByInstanceId(999990));
    EXPECT_EQ(1u, log.Count());

    // Only objects whose class can be made are listed.
    dynamic_array<int64_t> locals;
    Manager().LocalIdsOfFile(core::string(path.c_str()), locals);
    EXPECT_TRUE(SameElements(dynamic_array<int64_t>{1, 2, 3, 4}, locals));
}

struct EagerData
{
    FileRef m_Link{0, 2};
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Link);
    }
};

TEST_F(PersistentManagerTest, DereferencingWhileReadingIsRefused)
{
    SerializedFileWriter writer;
    EagerData eager;
    AssetFields<FileRef> target = MakeAssetData("target", 5);
    ASSERT_TRUE(AddStoredData(writer, 1, kEagerAssetClassId, "EagerAsset", eager));
    ASSERT_TRUE(AddStoredData(writer, 2, kStoredAssetClassId, "StoredAsset", target));
    const std::string path = FreshPath("eager.assets");
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));
    DestroyLater(IdOf(path, 1));

    LogCapture log;
    EagerAsset* asset = Loaded<EagerAsset>(IdOf(path, 1));
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ(nullptr, asset->resolvedWhileReading);
    EXPECT_EQ(1u, log.Count("Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
                            "(Constructors of C# classes may not load objects either. See stacktrace.)"));
    // Afterwards the reference loads as usual.
    DestroyLater(IdOf(path, 2));
    EXPECT_NE(nullptr, asset->m_Link.Get());
}

TEST_F(PersistentManagerTest, RereadingRestoresTheStoredValues)
{
    const std::string path = WriteScene("reread.assets");
    DestroyLater(IdOf(path, 2));
    DestroyLater(IdOf(path, 3));
    StoredAsset* asset = Loaded<StoredAsset>(IdOf(path, 2));
    ASSERT_NE(nullptr, asset);
    asset->m_Fields.m_Value = 1000;
    EXPECT_TRUE(Manager().RereadObject(*asset));
    EXPECT_EQ(1, asset->m_Fields.m_Value);

    LogCapture log;
    StoredAsset* runtime = NewTestObject<StoredAsset>();
    EXPECT_FALSE(Manager().RereadObject(*runtime));
    EXPECT_EQ(1u, log.Count("Trying to reload asset from disk that is not stored on disk"));
    Object::DestroyAndFree(runtime);
}

// ---------------------------------------------------------------- batches and activation

TEST_F(PersistentManagerTest, BatchOnTheLoadingThreadIsActivatedOnTheMainThreadInClassOrder)
{
    const std::string path = WriteScene("batch.assets");
    LogCapture log; // the object without class is reported
    std::thread loading([&] {
        LoadProgress progress;
        float reported = -1.0f;
        progress.progressOut = &reported;
        progress.progressScale = 0.9f;
        EXPECT_EQ(0, Manager().LoadFileObjects(core::string(path.c_str()), nullptr, nullptr, -1, 0, progress, 0));
        EXPECT_FLOAT_EQ(0.9f, reported);
    });
    loading.join();

    // Read, not yet registered.
    const int32_t settings = IdOf(path, 1), a = IdOf(path, 2), b = IdOf(path, 3), component = IdOf(path, 4);
    for (int32_t id : {settings, a, b, component})
    {
        DestroyLater(id);
        EXPECT_EQ(nullptr, Registered(id));
        EXPECT_NE(nullptr, Manager().FindCompletedQueuedObject(id));
    }
    EXPECT_NE(std::this_thread::get_id(), static_cast<StoredAsset*>(Manager().FindQueuedObject(a, 0))->threadedOn);

    // Managers first, components last (within a class bucket, in the order
    // the queue holds them).
    dynamic_array<int32_t> order;
    Manager().QueuedIdsInActivationOrder(order, 0);
    ASSERT_EQ(4u, order.size());
    EXPECT_EQ(settings, order[0]);
    EXPECT_EQ(std::min(a, b), std::min(order[1], order[2]));
    EXPECT_EQ(std::max(a, b), std::max(order[1], order[2]));
    EXPECT_EQ(component, order[3]);
    LoadEvents().clear();
    for (int32_t id : order)
    {
        ASSERT_TRUE(Manager().TryLockActivation());
        Manager().ActivateQueuedObject(id);
        EXPECT_NE(nullptr, Registered(id));
    }
    ASSERT_EQ(4u, LoadEvents().size());
    EXPECT_EQ("settings:AfterLoad(3)", LoadEvents().front());
    EXPECT_EQ("component:AfterLoad(3)", LoadEvents().back());
    // Activating what is not queued does nothing and releases the lock.
    ASSERT_TRUE(Manager().TryLockActivation());
    Manager().ActivateQueuedObject(a);
    ASSERT_TRUE(Manager().TryLockActivation());
    Manager().UnlockManager(PersistentManager::kActivationLock);
}

// The main thread activates, and loads on demand, while the loading thread
// reads batches: every object is read once and activated once.
TEST_F(PersistentManagerTest, ActivationAndLoadsOnDemandWhileTheLoadingThreadReads)
{
    constexpr int kFiles = 6;
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; ++i)
        paths.push_back(WriteScene("concurrent.assets"));
    LogCapture log; // the object without class is reported
    std::atomic<bool> done{false};
    std::thread loading([&] {
        for (const std::string& path : paths)
        {
            LoadProgress progress;
            EXPECT_EQ(0, Manager().LoadFileObjects(core::string(path.c_str()), nullptr, nullptr, -1, 0, progress, 0));
        }
        done = true;
    });
    // Whichever thread gets to it first reads the last file's first asset.
    StoredAsset* onDemand = Loaded<StoredAsset>(IdOf(paths.back(), 2));
    while (!done)
        Manager().ActivateAllQueuedObjects();
    loading.join();
    Manager().ActivateAllQueuedObjects();

    ASSERT_NE(nullptr, onDemand);
    EXPECT_STREQ("a", onDemand->m_Fields.m_Name.c_str());
    for (const std::string& path : paths)
        for (int64_t local = 1; local <= 4; ++local)
        {
            const int32_t id = IdOf(path, local);
            DestroyLater(id);
            EXPECT_NE(nullptr, Registered(id)) << path << " " << local;
        }
    for (const char* name : {"settings", "a", "b", "component"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(kFiles, std::count(LoadEvents().begin(), LoadEvents().end(), std::string(name) + ":AfterLoad(3)"));
    }
    EXPECT_EQ(kFiles, std::count(LoadEvents().begin(), LoadEvents().end(), std::string("a:Threaded")));
}

TEST_F(PersistentManagerTest, OnDemandLoadOfAnObjectReadInABatchOnlyActivatesIt)
{
    const std::string path = WriteScene("batch-then-demand.assets");
    const int32_t ids[] = {IdOf(path, 3), IdOf(path, 1)};
    for (int32_t id : ids)
        DestroyLater(id);
    std::thread loading([&] {
        LoadProgress progress;
        Manager().LoadObjects(ids, 2, progress, true);
    });
    loading.join();
    LoadEvents().clear();
    StoredAsset* b = Loaded<StoredAsset>(ids[0]);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ((std::vector<std::string>{"b:AfterLoad(3)"}), LoadEvents());
    EXPECT_EQ(nullptr, Registered(ids[1]));
    Manager().ActivateAllQueuedObjects();
    EXPECT_NE(nullptr, Registered(ids[1]));
}

// An object made only because a reference named it has not been read:
// activation leaves it queued until it is.
TEST_F(PersistentManagerTest, ActivationSkipsObjectsWhoseReadHasNotFinished)
{
    const std::string path = WriteScene("unread.assets");
    const int32_t b = IdOf(path, 3);
    DestroyLater(b);
    Object* made = ResolveInstanceId(b, true);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(nullptr, Manager().FindCompletedQueuedObject(b));

    Manager().ActivateAllQueuedObjects();
    AfterLoadQueue queue(kMemTempAlloc);
    Manager().MoveQueuedObjectsToQueue(&b, 1, queue, 0);
    EXPECT_EQ(nullptr, Registered(b));
    EXPECT_EQ(made, Manager().FindQueuedObject(b, 0));
    for (int bucket = 0; bucket < AfterLoadQueue::kBucketCount; ++bucket)
        EXPECT_TRUE(queue.GetBucket(bucket).empty());

    // Loading it reads the object made earlier and activates it.
    EXPECT_EQ(made, ObjectLoadByInstanceId(b));
    EXPECT_STREQ("b", static_cast<StoredAsset*>(made)->m_Fields.m_Name.c_str());
    EXPECT_EQ(made, Registered(b));
}

// An object made for a reference whose mapping is gone before it is read
// cannot be read any more: it is activated as made instead of being
// collected again by every pass (which never ended).
TEST_F(PersistentManagerTest, QueuedObjectsThatCanNoLongerBeReadDoNotStallActivation)
{
    const std::string orphanFile = WriteScene("orphan.assets");
    const int32_t orphan = IdOf(orphanFile, 3);
    DestroyLater(orphan);
    ASSERT_NE(nullptr, ResolveInstanceId(orphan, true));
    ASSERT_TRUE(Manager().ForgetFileObjects(core::string(orphanFile.c_str())));

    const std::string path = WriteScene("after-orphan.assets");
    DestroyLater(IdOf(path, 2));
    DestroyLater(IdOf(path, 3));
    ASSERT_NE(nullptr, Loaded<StoredAsset>(IdOf(path, 2)));
    StoredAsset* made = static_cast<StoredAsset*>(Registered(orphan));
    ASSERT_NE(nullptr, made);
    EXPECT_STREQ("", made->m_Fields.m_Name.c_str());
}

TEST_F(PersistentManagerTest, TransientLoadUsesWindowIdentifiers)
{
    const std::string path = WriteScene("transient.assets");
    const int64_t locals[] = {2, 3};
    int32_t ids[2] = {0, 0};
    LoadProgress progress;
    ASSERT_EQ(0, Manager().LoadFileObjects(core::string(path.c_str()), locals, ids, 2, PersistentManager::kTransientLoad, progress, 0));
    Manager().ActivateAllQueuedObjects();
    EXPECT_EQ(ids[0] + 2, ids[1]);
    for (int32_t id : ids)
    {
        DestroyLater(id);
        ASSERT_NE(nullptr, Registered(id));
        EXPECT_FALSE(Registered(id)->IsPersistent());
        FileObjectId fileObject;
        EXPECT_FALSE(Manager().FileObjectForInstanceId(id, fileObject));
    }
    // The reference inside the load named the window identifier.
    EXPECT_EQ(ids[1], static_cast<StoredAsset*>(Registered(ids[0]))->m_Fields.m_Link.GetInstanceID());
}

// ---------------------------------------------------------------- streams and release

std::string g_Printed;
bool RecordPrint(LogType, const char* format, va_list arguments)
{
    char buffer[512];
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    g_Printed += buffer;
    return false;
}

TEST_F(PersistentManagerTest, FilesAreReleasedWhenNothingNeedsThem)
{
    PathNamePersistentManager manager(kMemManager);
    const std::string plain = WriteScene("release-plain.assets");
    const std::string destroyed = WriteScene("release-destroyed.assets");
    const std::string stream = WriteScene("release-stream.assets");
    ASSERT_NE(nullptr, manager.SerializedFileForPath(core::string(plain.c_str()), 0));
    ASSERT_TRUE(manager.OpenStreamFile(core::string(stream.c_str()), core::string(stream.c_str()), 0x100, 0, -1));
    // This manager's identifiers are not the registry's: make sure no live
    // object carries this one.
    const int32_t gone = manager.InstanceIdForPathAndLocalId(core::string(destroyed.c_str()), 2);
    ASSERT_EQ(nullptr, Registered(gone));
    manager.ForgetPersistentObject(gone, true);
    const int32_t before = manager.InstanceIdForPathAndLocalId(core::string(plain.c_str()), 3);

    g_Printed.clear();
    LogPrintHook previous = GetLogPrintHook();
    SetLogPrintHook(&RecordPrint);
    manager.ReleaseUnusedFiles();
    SetLogPrintHook(previous);
    EXPECT_EQ("Unloading 1 Unused Serialized files (Serialized files now loaded: 2)\n", g_Printed);
    EXPECT_FALSE(manager.IsFileOpen(core::string(plain.c_str())));
    EXPECT_TRUE(manager.IsFileOpen(core::string(destroyed.c_str())));
    EXPECT_TRUE(manager.IsFileOpen(core::string(stream.c_str())));
    // Identifiers outlive the file, which opens again when needed.
    EXPECT_EQ(before, manager.InstanceIdForPathAndLocalId(core::string(plain.c_str()), 3));
    EXPECT_EQ(&StoredAsset::s_TypeRecord, manager.ClassOfPersistentObject(before));
    EXPECT_TRUE(manager.IsFileOpen(core::string(plain.c_str())));
    // The destroyed object is never offered again.
    dynamic_array<int64_t> locals;
    manager.LocalIdsOfFile(core::string(destroyed.c_str()), locals);
    EXPECT_TRUE(SameElements(dynamic_array<int64_t>{1, 3, 4}, locals));
}

TEST_F(PersistentManagerTest, StreamsOpenOnceAndLoadFromAnOffset)
{
    // The file sits 100 bytes into its container.
    dynamic_array<uint8_t> bytes;
    WriteScene("unused", 100, &bytes);
    dynamic_array<uint8_t> container(size_t(100), uint8_t(0xEE));
    container.insert(container.end(), bytes.begin(), bytes.end());
    const std::string data = FreshPath("container.bundle");
    ASSERT_TRUE(WriteFile(data, container));
    const std::string path = FreshPath("Bundle/Scene.assets");
    const core::string name(path.c_str());

    ASSERT_TRUE(Manager().OpenStreamFile(name, core::string(data.c_str()), 0x100, 100, 100 + int64_t(bytes.size())));
    EXPECT_TRUE(Manager().IsStreamFileOpen(name));
    LogCapture log;
    EXPECT_FALSE(Manager().OpenStreamFile(name, core::string(data.c_str()), 0x100, 100, -1));
    EXPECT_EQ(1u, log.Count("Tryng to load a stream which is already loaded."));

    const int32_t a = IdOf(path, 2);
    DestroyLater(a);
    DestroyLater(IdOf(path, 3));
    StoredAsset* asset = Loaded<StoredAsset>(a);
    ASSERT_NE(nullptr, asset);
    EXPECT_STREQ("a", asset->m_Fields.m_Name.c_str());

    // The table ignores letter case, the stream set does not.
    std::string upper = path;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    Manager().CloseFileByPath(core::string(upper.c_str()), true);
    EXPECT_FALSE(Manager().IsFileOpen(name));
    EXPECT_TRUE(Manager().IsStreamFileOpen(name));

    // A file opened from disk cannot be opened again as a stream.
    const std::string disk = WriteScene("disk.assets");
    ASSERT_NE(nullptr, Manager().SerializedFileForPath(core::string(disk.c_str()), 0));
    EXPECT_FALSE(Manager().OpenStreamFile(core::string(disk.c_str()), core::string(disk.c_str()), 0x100, 0, -1));
    EXPECT_EQ(2u, log.Count("Tryng to load a stream which is already loaded."));
    // No data: false, quietly.
    EXPECT_FALSE(Manager().OpenStreamFile(core::string("mem:/serialized/none.assets"), core::string("mem:/serialized/none.bundle"), 0x100, 0, -1));
    EXPECT_EQ(2u, log.Count());
}

TEST_F(PersistentManagerTest, LoadErrorMessages)
{
    SerializedFileWriter writer;
    dynamic_array<uint8_t> bytes;
    writer.Write(bytes);
    bytes[11] = 18; // format version, big-endian at offset 8
    const std::string newer = FreshPath("newer.assets");
    ASSERT_TRUE(WriteFile(newer, bytes));
    bytes[11] = 1;
    const std::string broken = FreshPath("broken.assets");
    ASSERT_TRUE(WriteFile(broken, bytes));

    EXPECT_EQ("Failed to load '" + newer + "' because its serialized file version is higher than what this version of Brume supports.",
              Manager().LoadErrorMessage(core::string(newer.c_str())).c_str());
    EXPECT_EQ("Unknown error occurred while loading '" + broken + "'.", Manager().LoadErrorMessage(core::string(broken.c_str())).c_str());
    EXPECT_STREQ("", Manager().LoadErrorMessage(core::string("mem:/serialized/absent.assets")).c_str());
    LoadProgress progress;
    EXPECT_EQ(1, Manager().LoadFileObjects(core::string(newer.c_str()), nullptr, nullptr, -1, 0, progress, 0));
}
}

namespace
{
// A stored component list of 5,000 elements, each with 5,000 stored fields
// that take no bytes ahead of its reference: reading it looked the reference
// up among those fields for every element (25 million compares, minutes).
// The read plan finds it once; the list loads as 5,000 null references.
TEST_F(PersistentManagerTest, ComponentListWithThousandsOfEmptyFieldsPerElementLoads)
{
    SerializedFileWriter writer;
    AddComponentListWithEmptyFields(writer, 5000, 5000);
    const std::string path = FreshPath("empty-fields.assets");
    dynamic_array<uint8_t> bytes;
    writer.Write(bytes);
    ASSERT_TRUE(WriteFile(path, bytes));

    LogCapture log;
    const int32_t id = IdOf(path, 1);
    GameObject* go = Loaded<GameObject>(id);
    ASSERT_NE(nullptr, go);
    DestroyLater(id);
    EXPECT_EQ(0u, go->GetComponentCount());
}
}

namespace
{
// A file that cannot be opened is parsed once (each parse reports it): later
// requests answer from the kept failure until the file changes or is closed.
TEST_F(PersistentManagerTest, AFileThatFailedToOpenIsNotParsedAgainUntilItChangesOrCloses)
{
    const char* const kReport = "Unable to load type information from this file.";
    SerializedFileWriter empty(15); // no types: refused by version 15
    dynamic_array<uint8_t> broken;
    empty.Write(broken);
    const std::string path = FreshPath("failing.assets");
    ASSERT_TRUE(WriteFile(path, broken));
    const core::string name(path.c_str());

    LogCapture log;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(nullptr, Manager().SerializedFileForPath(name, 0));
    EXPECT_EQ("Unknown error occurred while loading '" + path + "'.", Manager().LoadErrorMessage(name).c_str());
    EXPECT_EQ(1u, log.Count(kReport));

    // Closed: the next request parses it again.
    Manager().CloseFileByPath(name, false);
    EXPECT_EQ(nullptr, Manager().SerializedFileForPath(name, 0));
    EXPECT_EQ(2u, log.Count(kReport));

    // Changed: now a file that opens.
    dynamic_array<uint8_t> scene;
    WriteScene("unused.assets", 0, &scene);
    ASSERT_TRUE(WriteFile(path, scene));
    EXPECT_NE(nullptr, Manager().SerializedFileForPath(name, 0));
    EXPECT_EQ(2u, log.Count(kReport));
    Manager().CloseFileByPath(name, true);
}
}
