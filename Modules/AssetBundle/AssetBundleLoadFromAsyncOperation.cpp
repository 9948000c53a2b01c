#include "Modules/AssetBundle/AssetBundleLoadFromAsyncOperation.h"

#include <cstring>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleFileSystem.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/File/Archive/ArchiveStorageReader.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringUtility.h"
#include "serialize/ClassIdRemap.h"
#include "serialize/PersistentManager.h"
#include "serialize/PersistentManagerLock.h"
#include "serialize/SerializedFile.h"

namespace
{
constexpr uint32_t kStreamOptions = 256;
constexpr uint64_t kCrcPieceSize = 32768;
constexpr const char* kArchiveRoot = "archive:/";
} // namespace

AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation(MemLabelId label)
    : PreloadManagerOperation(label), m_DataPath(label), m_BundleDisplayName("<no name>", label), m_ErrorMessage(label)
{
    // The in-flight reference, given back by Complete or Cancel.
    AddRef();
}

AssetBundleLoadFromAsyncOperation::~AssetBundleLoadFromAsyncOperation()
{
    CloseArchive();
    if (!m_DataPath.empty())
    {
        if (m_DataPathInCache)
            GetCachingManager().UnmarkVersionInUse(m_DataPath);
        else
        {
            DeleteFileOrDirectory(m_DataPath.c_str(), true);
            GetVirtualFileSystem()->ReleaseMemoryFileSystem();
        }
    }
}

bool AssetBundleLoadFromAsyncOperation::IsDone()
{
    return GetStatus() != kAssetBundleLoadNone || PreloadManagerOperation::IsDone();
}

void AssetBundleLoadFromAsyncOperation::IntegrateMainThread()
{
    if (!LoadBundleFromArchive())
        LogFailure();
}

void AssetBundleLoadFromAsyncOperation::Cancel()
{
    SetStatus(kAssetBundleLoadCancelled);
    ReleaseInFlight();
}

void AssetBundleLoadFromAsyncOperation::ReleaseInFlight()
{
    if (!m_InFlightReleased.exchange(true, std::memory_order_acq_rel))
        Release();
}

void AssetBundleLoadFromAsyncOperation::SetStatus(AssetBundleLoadStatus status, const char* text)
{
    if (status == kAssetBundleLoadNone)
        return;
    // The converter's worker and the caller's thread both set statuses: the
    // first one wins in one step, and only the winner writes its message.
    Mutex::AutoLock lock(m_ErrorMutex);
    int32_t expected = kAssetBundleLoadNone;
    if (!m_Status.compare_exchange_strong(expected, status, std::memory_order_seq_cst))
        return;
    if (text != nullptr)
        m_ErrorMessage = text;
    else
        m_ErrorMessage = FormatStatusMessage(status);
}

core::string AssetBundleLoadFromAsyncOperation::GetErrorMessage()
{
    Mutex::AutoLock lock(m_ErrorMutex);
    return core::string(m_ErrorMessage, kMemString);
}

core::string AssetBundleLoadFromAsyncOperation::FormatStatusMessage(int32_t status) const
{
    const char* name = m_BundleDisplayName.c_str();
    switch (status)
    {
    case kAssetBundleLoadNone:
        return core::string();
    case kAssetBundleLoadCancelled:
        return FormatString("Cancelled loading AssetBundle '%s'.", name);
    case kAssetBundleLoadInvalidCrc:
        return FormatString("AssetBundle '%s' has invalid crc!", name);
    case kAssetBundleLoadCacheFailed:
        return FormatString("Failed to initialize cache for the AssetBundle '%s'.", name);
    case kAssetBundleLoadNotAnAssetBundle:
        return FormatString("The '%s' file is not a valid AssetBundle.", name);
    case kAssetBundleLoadNoSerializedData:
        return FormatString("The AssetBundle '%s' can't be loaded because it doesn't have serialized data.", name);
    case kAssetBundleLoadNotCompatible:
        return FormatString("The AssetBundle '%s' can't be loaded because it was not built with the right version or build target.", name);
    case kAssetBundleLoadFilesAlreadyLoaded:
        return FormatString("The AssetBundle '%s' can't be loaded because another AssetBundle with the same files is already loaded.", name);
    case kAssetBundleLoadReadFailed:
        return FormatString("Failed to read data for the AssetBundle '%s'.", name);
    case kAssetBundleLoadDecompressFailed:
        return FormatString("Failed to decompress data for the AssetBundle '%s'.", name);
    default:
        return FormatString("The AssetBundle '%s' can't be loaded because of internal error.", name);
    }
}

void AssetBundleLoadFromAsyncOperation::CloseArchive()
{
    if (m_Storage == nullptr)
        return;
    m_Storage->Release();
    m_Storage = nullptr;
}

int32_t AssetBundleLoadFromAsyncOperation::OpenArchive(const char* path, uint64_t offset)
{
    CloseArchive();
    m_Storage = BRUME_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    if (m_Storage->ReadHeader(FileEntry(path), offset, true) != kArchiveReadSuccess)
    {
        CloseArchive();
        return kArchiveFailed;
    }
    int32_t result = kArchiveOpened;
    if (!m_Storage->IsDirectoryComplete() || m_Storage->HasStreamedCompressedBlocks())
        result = kArchiveUnusable;
    else if (!VerifyCrc())
        result = kArchiveFailed;
    m_Storage->ReleaseFile();
    if (result != kArchiveOpened)
        CloseArchive();
    return result;
}

bool AssetBundleLoadFromAsyncOperation::VerifyCrc()
{
    if (m_Storage == nullptr)
        return false;
    if (m_ExpectedCrc == 0)
        return true;
    uint64_t total = 0;
    for (const ArchiveBlock& block : m_Storage->GetBlocks())
        total += block.uncompressedSize;
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(size_t(kCrcPieceSize));
    uint32_t crc = CRC32Begin();
    for (uint64_t offset = 0; offset < total;)
    {
        const uint64_t piece = total - offset < kCrcPieceSize ? total - offset : kCrcPieceSize;
        uint64_t read = 0;
        if (!m_Storage->Read(offset, piece, buffer.data(), &read) || read == 0)
            break;
        crc = CRC32Update(crc, buffer.data(), size_t(read));
        offset += read;
    }
    crc = CRC32End(crc);
    if (crc == m_ExpectedCrc)
        return true;
    const core::string text = FormatString("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'",
                                           m_ExpectedCrc, crc, m_BundleDisplayName.c_str());
    SetStatus(kAssetBundleLoadInvalidCrc, text.c_str());
    return false;
}

core::string AssetBundleLoadFromAsyncOperation::GetArchiveMountFolder(const char* firstNodePath)
{
    if (std::strncmp(firstNodePath, "BuildPlayer-", 12) != 0 && std::strncmp(firstNodePath, "CustomAssetBundle", 17) != 0 &&
        std::strncmp(firstNodePath, "CAB", 3) != 0)
        return core::string();
    core::string folder = DeletePathNameExtension(GetLastPathNameComponent(firstNodePath).c_str());
    folder.append("/");
    return folder;
}

core::string AssetBundleLoadFromAsyncOperation::GetArchiveMountPath(const char* firstNodePath)
{
    return StringConcat(kArchiveRoot, GetArchiveMountFolder(firstNodePath).c_str());
}

void AssetBundleLoadFromAsyncOperation::UndoStreams(const dynamic_array<core::string>& paths)
{
    PersistentManager* persistent = GetPersistentManager();
    for (const core::string& path : paths)
        persistent->CloseFileByPath(path, true);
    AssetBundleFileSystem::Get().RemoveArchive(m_Storage);
}

bool AssetBundleLoadFromAsyncOperation::LoadBundleFromArchive()
{
    if (GetStatus() != kAssetBundleLoadNone)
    {
        CloseArchive();
        return false;
    }
    if (m_Storage == nullptr)
        return false;
    const dynamic_array<ArchiveNode>& nodes = m_Storage->GetNodes();
    const core::string folder = GetArchiveMountFolder(nodes.empty() ? "" : nodes[0].path.c_str());
    m_Storage->SetMountPoint(folder.c_str());
    const core::string mountPath = StringConcat(kArchiveRoot, folder.c_str());
    dynamic_array<core::string> paths(kMemTempAlloc);
    for (const ArchiveNode& node : nodes)
        if ((node.flags & NodeFlag_SerializedFile) != 0)
            paths.push_back(PathAppendComponent(mountPath.c_str(), node.path.c_str()));
    if (paths.empty())
    {
        SetStatus(kAssetBundleLoadNoSerializedData);
        return false;
    }

    PersistentManager* persistent = GetPersistentManager();
    {
        PersistentManagerLock lock(*persistent, PersistentManager::kLoadingLock, 0);
        for (const core::string& path : paths)
        {
            if (persistent->IsStreamFileOpen(path))
            {
                SetStatus(kAssetBundleLoadFilesAlreadyLoaded);
                return false;
            }
        }
        AssetBundleFileSystem::Get().AddArchive(m_Storage);
        for (const core::string& path : paths)
        {
            if (!persistent->OpenStreamFile(path, path, kStreamOptions, 0, -1))
            {
                SetStatus(kAssetBundleLoadNotCompatible);
                UndoStreams(paths);
                return false;
            }
        }
        if (m_EnableCompatibilityChecks)
        {
            for (const core::string& path : paths)
            {
                core::string text(kMemTempAlloc);
                if (!CheckTypeCompatibility(path, m_BundleDisplayName, text))
                {
                    SetStatus(kAssetBundleLoadNotCompatible, text.c_str());
                    UndoStreams(paths);
                    return false;
                }
            }
        }
    }
    return CreateAssetBundleObject(paths);
}

bool AssetBundleLoadFromAsyncOperation::CreateAssetBundleObject(const dynamic_array<core::string>& paths)
{
    PersistentManager* persistent = GetPersistentManager();
    const TypeRecord* bundleType = TypeOf<AssetBundle>();
    AssetBundle* bundle = nullptr;
    for (int64_t localIdentifier = 1; localIdentifier <= 2 && bundle == nullptr; ++localIdentifier)
    {
        if (persistent->ClassOfObjectInFile(paths[0], localIdentifier) != bundleType)
            continue;
        Object* object = ResolveInstanceId(persistent->InstanceIdForPathAndLocalId(paths[0], localIdentifier), false);
        if (object != nullptr && object->Is<AssetBundle>())
            bundle = static_cast<AssetBundle*>(object);
        break;
    }
    if (bundle == nullptr)
    {
        bundle = static_cast<AssetBundle*>(Object::Produce(bundleType, bundleType, 0, kMemBaseObject, kCreateObjectDefault));
        bundle->ResetToDefaults();
        bundle->AfterLoad(kAfterLoadCreated);
        bundle->m_RuntimeCompatibility = 0;
    }
    bundle->m_ArchiveStorage = m_Storage;
    m_Storage = nullptr;
    bundle->m_ArchivePath = m_DataPath;
    bundle->m_ArchiveInCache = m_DataPathInCache;
    m_DataPath.clear();
    m_DataPath.shrink_to_fit();

    core::string text(kMemTempAlloc);
    if (m_EnableCompatibilityChecks && !CheckRuntimeCompatibility(*bundle, m_BundleDisplayName, text))
    {
        SetStatus(kAssetBundleLoadNotCompatible, text.c_str());
        bundle->Unload(true, true);
        return false;
    }
    GetAssetBundleManager().RegisterAssetBundle(bundle);
    m_BundleInstanceId.store(bundle->GetInstanceID(), std::memory_order_seq_cst);
    return true;
}

bool AssetBundleLoadFromAsyncOperation::CheckRuntimeCompatibility(const AssetBundle& bundle, const core::string& displayName,
                                                                  core::string& text)
{
    text.clear();
    if (bundle.m_RuntimeCompatibility != 0)
        return true;
    text = FormatString("The AssetBundle '%s' could not be loaded because it is not compatible with this newer version of the "
                        "Brume runtime. Rebuild the AssetBundle to fix this error.",
                        displayName.c_str());
    return false;
}

bool AssetBundleLoadFromAsyncOperation::CheckTypeCompatibility(const core::string& path, const core::string& displayName,
                                                               core::string& text)
{
    PersistentManager* persistent = GetPersistentManager();
    SerializedFile* file = persistent->SerializedFileForPath(path, PersistentManager::kLoadingLock);
    if (file == nullptr || file->HasTypeTrees())
        return true;
    const BuildSettings* settings = GetBuildSettings();
    for (const SerializedType& type : file->GetTypes())
    {
        if (type.type == nullptr || IsClassIdRemapped(type.type))
            continue;
        const bool script = type.type->classID == kMonoBehaviourClassId;
        Hash128 expected;
        if (settings != nullptr)
            expected = script ? settings->FindScriptHash(type.scriptID) : settings->FindRuntimeClassHash(type.type);
        if (expected == type.oldTypeHash)
            continue;
        if (script)
            text = FormatString("The AssetBundle '%s' could not be loaded because it references scripts that are not compatible "
                                "with the currently loaded ones. Rebuild the AssetBundle to fix this error.",
                                displayName.c_str());
        else
            text = FormatString("The AssetBundle '%s' could not be loaded because it contains run-time classes of incompatible "
                                "version. Rebuild the AssetBundle to fix this error.",
                                displayName.c_str());
        return false;
    }
    return true;
}

void AssetBundleLoadFromAsyncOperation::LogFailure()
{
    if (GetStatus() < kAssetBundleLoadInvalidCrc)
        return;
    LOG_ERROR("%s", GetErrorMessage().c_str());
}

void AssetBundleLoadFromAsyncOperation::Complete()
{
    if (!LoadBundleFromArchive())
        LogFailure();
    ReleaseInFlight();
}
