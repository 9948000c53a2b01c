#include "serialize/tests/SerializedFileTestObjects.h"

#include <mutex>

#include "Runtime/BaseClasses/TypeAttributes.h"
#include "serialize/TransferKinds.h"

std::vector<std::string>& LoadEvents()
{
    static std::vector<std::string> events;
    return events;
}

bool& RecordLoadEvents()
{
    static bool record = true;
    return record;
}

namespace
{
// The loading thread records too.
std::mutex g_RecordMutex;

void Record(const core::string& name, const std::string& event)
{
    if (!RecordLoadEvents())
        return;
    std::lock_guard<std::mutex> lock(g_RecordMutex);
    LoadEvents().push_back(std::string(name.c_str()) + ":" + event);
}
}

StoredAsset::~StoredAsset() = default;
StoredSettings::~StoredSettings() = default;
StoredComponent::~StoredComponent() = default;
EagerAsset::~EagerAsset() = default;
GoldenPair::~GoldenPair() = default;
NestingAsset::~NestingAsset() = default;
std::function<void()> NestingAsset::whileRead;

template<class TransferFunction>
void StoredAsset::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    m_Fields.Transfer(transfer);
    if constexpr (TransferFunction::IsReading())
        linked = ResolveInstanceId(m_Fields.m_Link.GetInstanceID(), transfer.HasOption(TransferOptions::NoReferenceLoading));
}

void StoredAsset::AfterLoad(AfterLoadMode mode)
{
    Record(m_Fields.m_Name, "AfterLoad(" + std::to_string(mode) + ")");
}

void StoredAsset::AfterLoadThreaded()
{
    threadedOn = std::this_thread::get_id();
    Record(m_Fields.m_Name, "Threaded");
}

template<class TransferFunction>
void StoredSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    TRANSFER(m_Name);
}

void StoredSettings::AfterLoad(AfterLoadMode mode)
{
    Record(m_Name, "AfterLoad(" + std::to_string(mode) + ")");
}

template<class TransferFunction>
void StoredComponent::Transfer(TransferFunction& transfer)
{
    Brume::Component::Transfer(transfer);
    TRANSFER(m_Name);
}

void StoredComponent::AfterLoad(AfterLoadMode mode)
{
    Record(m_Name, "AfterLoad(" + std::to_string(mode) + ")");
}

template<class TransferFunction>
void EagerAsset::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    TRANSFER(m_Link);
    if constexpr (TransferFunction::IsReading())
        resolvedWhileReading = m_Link.Get();
}

template<class TransferFunction>
void GoldenPair::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    TRANSFER(m_A);
    TRANSFER(m_B);
}

template<class TransferFunction>
void NestingAsset::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    TRANSFER(m_Value);
    if constexpr (TransferFunction::IsReading())
    {
        if (whileRead)
            whileRead();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(StoredAsset)
IMPLEMENT_OBJECT_SERIALIZE(StoredSettings)
IMPLEMENT_OBJECT_SERIALIZE(StoredComponent)
IMPLEMENT_OBJECT_SERIALIZE(EagerAsset)
IMPLEMENT_OBJECT_SERIALIZE(GoldenPair)
IMPLEMENT_OBJECT_SERIALIZE(NestingAsset)

BRUME_IMPLEMENT_OBJECT_CLASS(StoredAsset, &EditorExtension::s_TypeRecord, "StoredAsset", "", kStoredAssetClassId, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(StoredSettings, &GlobalGameManager::s_TypeRecord, "StoredSettings", "", kStoredSettingsClassId, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(StoredComponent, &Brume::Component::s_TypeRecord, "StoredComponent", "", kStoredComponentClassId, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(EagerAsset, &EditorExtension::s_TypeRecord, "EagerAsset", "", kEagerAssetClassId, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(GoldenPair, &EditorExtension::s_TypeRecord, "GoldenPair", "", kGoldenPairClassId, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(NestingAsset, &EditorExtension::s_TypeRecord, "NestingAsset", "", kNestingAssetClassId, false, nullptr, nullptr, nullptr)

// Registered by hand: the registration macro carries no attributes.
TypeRecord RenumberedAsset::s_TypeRecord;
namespace
{
const int32_t kFormerIds[] = {2, 30101, 30102};
const int32_t kFormerId = 30103;
const TypeAttribute kFormerIdsAttribute = {TypeAttributeKind::FormerClassIds, kFormerIds};
const TypeAttribute kFormerIdAttribute = {TypeAttributeKind::FormerClassId, &kFormerId};
const void* const kRenumberedAttributes[] = {&kFormerIdsAttribute, &kFormerIdAttribute};
const TypeRegistrationDescriptor kRenumberedDescriptor = {
    {&EditorExtension::s_TypeRecord, ObjectFactoryFor<RenumberedAsset, false>(), "RenumberedAsset", "", "Core",
     kRenumberedAssetClassId, int32_t(sizeof(RenumberedAsset)), kUndefinedRuntimeTypeIndex, 0, 0, 0, {0, 0},
     kRenumberedAttributes, 2},
    &RenumberedAsset::s_TypeRecord, nullptr, nullptr, nullptr};
const ObjectClassRegistration g_RenumberedRegistration(kRenumberedDescriptor);
}
