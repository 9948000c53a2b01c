#pragma once

// One parsed archive: its block and node tables, and reads of any range of
// its uncompressed bytes, decoding blocks on demand through a small cache of
// decoded blocks. Shared between threads and reference counted: the mounting
// file system, every open read file, the converter and asset bundles each
// hold a reference.

#include <atomic>
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/File/Archive/ArchiveStorageFormat.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileEntry.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ThreadSharedObject.h"

class IDecompressor;
struct BlockCacheSlot;

class ArchiveStorageReader : public ThreadSharedObject
{
public:
    // Make with BRUME_NEW(ArchiveStorageReader, label)(label); free with Release.
    explicit ArchiveStorageReader(MemLabelId label);

    // Opens the file and reads the header, block table and directory:
    // kArchiveReadSuccess (the file stays acquired: give it back with
    // ReleaseFile), kArchiveReadFailed, or kArchiveInvalid (logged).
    int32_t ReadHeader(const FileEntry& entry, uint64_t startOffset = 0, bool closeWhenUnused = true);

    // The file is open while at least one user holds it; the last release
    // closes it and empties the block cache. A failed acquire still counts.
    bool AcquireFile();
    void ReleaseFile();

    // Reads uncompressed bytes. False when offset holds no block, or a file
    // read or a decode fails (bytes copied before that stay in the buffer);
    // a short file read ends the read early with what was delivered.
    bool Read(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead);

    // Where a node's bytes lie in a real file; false unless every block the
    // node spans is stored uncompressed.
    bool GetStorageLocation(const ArchiveNode& node, core::string& filePath, uint64_t* offset, uint64_t* size);

    // Some block is streamed with a codec: it cannot be read from the middle.
    bool HasStreamedCompressedBlocks() const;

    const ArchiveHeader& GetHeader() const { return m_Layout.header; }
    const ArchiveLayout& GetLayout() const { return m_Layout; }
    const dynamic_array<ArchiveBlock>& GetBlocks() const { return m_Layout.blocks; }
    // Complete once IsDirectoryComplete (a "BrumeWeb" stream reveals it when
    // its first bytes are read).
    const dynamic_array<ArchiveNode>& GetNodes() const { return m_Layout.nodes; }
    bool IsDirectoryComplete() const { return m_DirectoryComplete.load(std::memory_order_acquire); }
    uint64_t GetUncompressedSize() const { return m_Layout.GetUncompressedSize(); }
    uint32_t GetLargestBlockEstimate() const { return m_Layout.largestBlockEstimate; }
    uint64_t GetBytesRead() const { return m_BytesRead.load(std::memory_order_relaxed); }

    const FileEntry& GetEntry() const { return m_Entry; }
    const core::string& GetMountPoint() const { return m_MountPoint; }
    void SetMountPoint(const char* mountPoint) { m_MountPoint.assign(mountPoint ? mountPoint : ""); }
    const core::string& GetArchiveFolder() const { return m_ArchiveFolder; }
    void SetArchiveFolder(const core::string& folder) { m_ArchiveFolder = folder; }

    // Test view of the cache: slots that exist, and slots holding a block.
    size_t GetCacheSlotCount();

protected:
    ~ArchiveStorageReader() override;

private:
    enum class PartResult
    {
        Ok,
        Short,
        Failed,
    };
    class FileInput;

    bool ReadRaw(uint64_t streamOffset, uint64_t size, void* buffer, uint64_t* bytesRead);
    // The file position's bytes in the mapping when [position, position +
    // size) lies in it and the file still holds them; null otherwise.
    const uint8_t* MappedBytes(uint64_t position, uint64_t size) const;
    void MapFile();
    void UnmapFile();
    IDecompressor* GetDecoder(uint32_t compression);
    // `packed` holds the compressed bytes while they are decoded.
    PartResult DecodeWhole(uint32_t index, uint8_t* out, uint64_t* produced, dynamic_array<uint8_t>& packed);
    dynamic_array<uint8_t>* AcquireScratch();
    void ReleaseScratch(dynamic_array<uint8_t>* scratch);
    PartResult ReadThroughCache(uint32_t index, uint64_t offset, uint64_t size, uint8_t* out, uint64_t* delivered);
    void AssignSlot(BlockCacheSlot& slot, uint32_t index);
    bool BeginSlotStream(BlockCacheSlot& slot, uint32_t index);
    bool StreamStep(BlockCacheSlot& slot, uint32_t index, uint8_t* out, uint64_t room, uint64_t* produced);
    void EndSlotStream(BlockCacheSlot& slot);
    void ClearCache();
    void DiscoverLegacyDirectory(uint64_t offset, const uint8_t* data, uint64_t size);

    ArchiveLayout m_Layout;
    std::atomic<bool> m_DirectoryComplete{false};

    FileEntry m_Entry;
    FileAccessor m_File;
    bool m_CloseWhenUnused = true;
    std::atomic<uint64_t> m_BytesRead{0};
    int32_t m_OpenCount = 0;
    Mutex m_FileMutex;
    // While the file is open and is (a range of) a real file: that file
    // mapped read-only, so blocks decode straight from the page cache
    // instead of being copied out first. Set and cleared under m_FileMutex
    // when the open count leaves or reaches 0; read by holders only.
    const uint8_t* m_Map = nullptr;
    uint64_t m_MapLength = 0;
    uint64_t m_MapBase = 0;  // where the archive file's byte 0 lies in the mapping
    uint64_t m_MapLimit = 0; // the archive file's size
    int m_MapDescriptor = -1;

    core::string m_MountPoint;
    core::string m_ArchiveFolder;

    dynamic_array<BlockCacheSlot*> m_CacheSlots;
    Mutex m_CacheMutex;
    int32_t m_NextUseStamp = 0;
    // Compressed-byte buffers of whole-block reads, kept for reuse: a fresh
    // allocation per block costs more than decoding it.
    dynamic_array<dynamic_array<uint8_t>*> m_Scratch;

    static constexpr uint32_t kDecoderSlots = 5;
    IDecompressor* m_Decoders[kDecoderSlots] = {};
    bool m_DecoderTried[kDecoderSlots] = {};
    Mutex m_DecoderMutex;

    // Bytes of a "BrumeWeb" stream gathered from its start until its
    // directory parses.
    dynamic_array<uint8_t> m_LegacyStream;
    bool m_LegacyDirectoryFailed = false;
    Mutex m_LegacyMutex;
};
