#pragma once
// Object classes stored in the serialized files of the tests, the benchmark
// and the fuzz target, and what they record when loaded. Class identifiers
// stay below 65536: files before version 16 store them in 16 bits.
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "serialize/TransferUtility.h"

// Every load event, in order: "name:AfterLoad(3)", "name:Threaded". Read it
// only while no other thread loads.
std::vector<std::string>& LoadEvents();
// Recording is on unless a benchmark turns it off.
bool& RecordLoadEvents();

// A reference as a file stores it, for writing files with references.
struct FileRef
{
    int32_t fileID = 0;
    int64_t pathID = 0;

    static const char* GetTypeString() { return "PPtr<Object>"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
    }
};

// The fields of StoredAsset; with FileRef, the same layout for writing.
template<class Ref>
struct AssetFields
{
    int32_t m_Value = 0;
    core::string m_Name;
    dynamic_array<int32_t> m_Numbers;
    Ref m_Link;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Value);
        TRANSFER(m_Name);
        TRANSFER(m_Numbers);
        TRANSFER(m_Link);
    }
};

class StoredAsset : public EditorExtension
{
public:
    explicit StoredAsset(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    ~StoredAsset() override;
    DECLARE_OBJECT_SERIALIZE()
    void AfterLoad(AfterLoadMode mode) override;
    void AfterLoadThreaded() override;

    AssetFields<PPtr<Object>> m_Fields;
    // Resolved as soon as it is read, as script fields are: under
    // NoReferenceLoading the object is made then and read before activation.
    Object* linked = nullptr;
    std::thread::id threadedOn; // where AfterLoadThreaded ran

    BRUME_DECLARE_OBJECT_CLASS
};

class StoredSettings : public GlobalGameManager
{
public:
    explicit StoredSettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ~StoredSettings() override;
    DECLARE_OBJECT_SERIALIZE()
    void AfterLoad(AfterLoadMode mode) override;

    core::string m_Name;

    BRUME_DECLARE_OBJECT_CLASS
};

class StoredComponent : public Brume::Component
{
public:
    explicit StoredComponent(MemLabelId label, ObjectCreationMode mode) : Brume::Component(label, mode) {}
    ~StoredComponent() override;
    DECLARE_OBJECT_SERIALIZE()
    void AfterLoad(AfterLoadMode mode) override;

    core::string m_Name;

    BRUME_DECLARE_OBJECT_CLASS
};

// Dereferences its reference while it is being read.
class EagerAsset : public EditorExtension
{
public:
    explicit EagerAsset(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    ~EagerAsset() override;
    DECLARE_OBJECT_SERIALIZE()

    PPtr<Object> m_Link;
    Object* resolvedWhileReading = nullptr;

    BRUME_DECLARE_OBJECT_CLASS
};

// Two integers: small enough to build its files byte by byte.
class GoldenPair : public EditorExtension
{
public:
    explicit GoldenPair(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    ~GoldenPair() override;
    DECLARE_OBJECT_SERIALIZE()

    int32_t m_A = 0;
    int32_t m_B = 0;

    BRUME_DECLARE_OBJECT_CLASS
};

// Runs `whileRead` (when set) once its fields are read: a read nested in the
// read of this object.
class NestingAsset : public EditorExtension
{
public:
    explicit NestingAsset(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    ~NestingAsset() override;
    DECLARE_OBJECT_SERIALIZE()

    int32_t m_Value = 0;
    static std::function<void()> whileRead;

    BRUME_DECLARE_OBJECT_CLASS
};

// Was stored under the class identifiers 30101, 30102 and 30103 once.
class RenumberedAsset : public EditorExtension
{
public:
    explicit RenumberedAsset(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    static TypeRecord s_TypeRecord;
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }
};

enum : int32_t
{
    kStoredAssetClassId = 30001,
    kStoredSettingsClassId = 30002,
    kStoredComponentClassId = 30003,
    kEagerAssetClassId = 30004,
    kGoldenPairClassId = 30005,
    kRenumberedAssetClassId = 30006,
    kNestingAssetClassId = 30007,
};
