#include "Runtime/File/Archive/ArchiveStorageReader.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
constexpr uint32_t kNoBlock = 0xFFFFFFFFu;
// Streamed blocks are decoded in windows of this size, so a huge stream never
// needs to be held whole; it is also the size of each compressed read.
constexpr uint64_t kStreamStep = 65536;
// Length field of the 13-byte LZMA header of "BrumeWeb" streams.
constexpr uint64_t kLegacyLzmaPropertiesEnd = 5;
constexpr uint64_t kLegacyLzmaLengthSize = 8;
} // namespace

struct BlockCacheSlot
{
    explicit BlockCacheSlot(MemLabelId label) : output(label), input(label) {}

    uint32_t blockIndex = kNoBlock;
    // Uncompressed offset inside the block of output[0].
    uint64_t windowStart = 0;
    dynamic_array<uint8_t> output;
    std::atomic<int32_t> users{0};
    std::atomic<int32_t> busy{0};
    int32_t useStamp = 0;
    // Streaming state of a streamed block, owned by the decoder of streamType.
    void* stream = nullptr;
    uint32_t streamType = 0;
    dynamic_array<uint8_t> input;
    uint64_t inputPos = 0;
    uint64_t compressedRead = 0;

    bool TryMakeBusy()
    {
        int32_t expected = 0;
        return busy.compare_exchange_strong(expected, 1, std::memory_order_acq_rel);
    }
};

class ArchiveStorageReader::FileInput : public ArchiveInput
{
public:
    explicit FileInput(ArchiveStorageReader& reader) : m_Reader(reader) {}
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override
    {
        Mutex::AutoLock lock(m_Reader.m_FileMutex);
        return m_Reader.m_File.ReadAt(position, size, buffer, bytesRead);
    }
    uint64_t Size() override
    {
        Mutex::AutoLock lock(m_Reader.m_FileMutex);
        return m_Reader.m_File.Size();
    }

private:
    ArchiveStorageReader& m_Reader;
};

ArchiveStorageReader::ArchiveStorageReader(MemLabelId label)
    : ThreadSharedObject(label), m_MountPoint(label), m_ArchiveFolder(label), m_CacheSlots(label), m_Scratch(label),
      m_LegacyStream(label)
{
}

ArchiveStorageReader::~ArchiveStorageReader()
{
    ClearCache();
    for (IDecompressor*& decoder : m_Decoders)
    {
        BRUME_DELETE(decoder, GetMemLabel());
        decoder = nullptr;
    }
    UnmapFile();
    m_File.Close();
}

int32_t ArchiveStorageReader::ReadHeader(const FileEntry& entry, uint64_t startOffset, bool closeWhenUnused)
{
    m_Entry = entry;
    m_CloseWhenUnused = closeWhenUnused;
    if (!AcquireFile())
    {
        ReleaseFile();
        return kArchiveInvalid;
    }
    FileInput input(*this);
    const ArchiveReadResult result = ReadArchiveLayout(input, startOffset, GetMemLabel(), m_Layout);
    if (result != kArchiveReadSuccess)
    {
        if (result == kArchiveInvalid)
            LOG_ERROR("Unable to read header from archive file: %s", m_Entry.path);
        ReleaseFile();
        return result;
    }
    m_DirectoryComplete.store(m_Layout.directoryComplete, std::memory_order_release);
    m_ArchiveFolder = DeleteLastPathNameComponent(m_Entry.path);
    return kArchiveReadSuccess;
}

bool ArchiveStorageReader::AcquireFile()
{
    Mutex::AutoLock lock(m_FileMutex);
    if (m_OpenCount++ > 0)
        return true;
    if (m_File.Open(m_Entry, FileMode::Read))
    {
        MapFile();
        return true;
    }
    LOG_ERROR("Unable to open archive file: %s", m_Entry.path);
    return false;
}

void ArchiveStorageReader::ReleaseFile()
{
    Mutex::AutoLock lock(m_FileMutex);
    if (m_OpenCount <= 0 || --m_OpenCount > 0)
        return;
    UnmapFile();
    m_File.Close();
    ClearCache();
}

void ArchiveStorageReader::MapFile()
{
    // Only where the handler can name the real file behind the archive (the
    // disk, or an uncompressed range of another archive). Anything else keeps
    // reading through the handler.
    core::string path(GetMemLabel());
    uint64_t base = 0, size = 0;
    FileEntry entry(m_Entry);
    if (!entry.GetStorageLocation(path, &base, &size) || size == 0)
        return;
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    struct stat info;
    void* map = MAP_FAILED;
    if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 && base < uint64_t(info.st_size))
        map = mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_SHARED, descriptor, 0);
    if (map == MAP_FAILED)
    {
        close(descriptor);
        return;
    }
    m_Map = static_cast<const uint8_t*>(map);
    m_MapLength = uint64_t(info.st_size);
    m_MapBase = base;
    m_MapLimit = std::min(size, m_MapLength - base);
    m_MapDescriptor = descriptor;
}

void ArchiveStorageReader::UnmapFile()
{
    if (m_Map == nullptr)
        return;
    munmap(const_cast<uint8_t*>(m_Map), size_t(m_MapLength));
    close(m_MapDescriptor);
    m_Map = nullptr;
    m_MapLength = m_MapBase = m_MapLimit = 0;
    m_MapDescriptor = -1;
}

const uint8_t* ArchiveStorageReader::MappedBytes(uint64_t position, uint64_t size) const
{
    if (m_Map == nullptr || position > m_MapLimit || size > m_MapLimit - position)
        return nullptr;
    // Touching mapped pages the file no longer holds would fault (SIGBUS):
    // a file cut short since it was mapped is read through the handler.
    struct stat info;
    if (fstat(m_MapDescriptor, &info) != 0 || uint64_t(info.st_size) < m_MapBase + position + size)
        return nullptr;
    return m_Map + m_MapBase + position;
}

size_t ArchiveStorageReader::GetCacheSlotCount()
{
    Mutex::AutoLock lock(m_CacheMutex);
    return m_CacheSlots.size();
}

void ArchiveStorageReader::ClearCache()
{
    Mutex::AutoLock lock(m_CacheMutex);
    for (BlockCacheSlot* slot : m_CacheSlots)
    {
        EndSlotStream(*slot);
        BRUME_DELETE(slot, GetMemLabel());
    }
    m_CacheSlots.clear_dealloc();
    for (dynamic_array<uint8_t>* scratch : m_Scratch)
        BRUME_DELETE(scratch, GetMemLabel());
    m_Scratch.clear_dealloc();
}

bool ArchiveStorageReader::HasStreamedCompressedBlocks() const
{
    for (const ArchiveBlock& block : m_Layout.blocks)
    {
        if (block.IsStreamed() && block.GetCompression() != kCompressionNone)
            return true;
    }
    return false;
}

bool ArchiveStorageReader::ReadRaw(uint64_t streamOffset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    *bytesRead = 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    // No lock: reads are positional, and the file stays open while the
    // caller holds it (AcquireFile), so it cannot close underneath.
    uint64_t position = m_Layout.dataStart + streamOffset;
    if (m_Layout.legacyLzmaSkip)
    {
        // Stream bytes 0-4 are where they are; from 5 on the 8 length bytes
        // of the LZMA header are stepped over.
        if (streamOffset < kLegacyLzmaPropertiesEnd)
        {
            const uint64_t head = std::min(size, kLegacyLzmaPropertiesEnd - streamOffset);
            uint64_t got = 0;
            if (!m_File.ReadAt(position, head, out, &got))
                return false;
            *bytesRead += got;
            m_BytesRead.fetch_add(got, std::memory_order_relaxed);
            if (got < head || head == size)
                return true;
            out += head;
            size -= head;
            streamOffset = kLegacyLzmaPropertiesEnd;
        }
        position = m_Layout.dataStart + streamOffset + kLegacyLzmaLengthSize;
    }
    uint64_t got = 0;
    bool ok;
    if (const uint8_t* mapped = size > 0 ? MappedBytes(position, size) : nullptr)
    {
        memcpy(out, mapped, size_t(size));
        got = size;
        ok = true;
    }
    else
    {
        ok = m_File.ReadAt(position, size, out, &got);
    }
    *bytesRead += got;
    m_BytesRead.fetch_add(got, std::memory_order_relaxed);
    return ok;
}

IDecompressor* ArchiveStorageReader::GetDecoder(uint32_t compression)
{
    if (compression >= kDecoderSlots)
        return nullptr;
    Mutex::AutoLock lock(m_DecoderMutex);
    // A type without a decoder is reported once, not on every read.
    if (m_Decoders[compression] == nullptr && !m_DecoderTried[compression])
    {
        m_DecoderTried[compression] = true;
        m_Decoders[compression] = CreateDecompressor(compression, GetMemLabel());
    }
    return m_Decoders[compression];
}

dynamic_array<uint8_t>* ArchiveStorageReader::AcquireScratch()
{
    {
        Mutex::AutoLock lock(m_CacheMutex);
        if (!m_Scratch.empty())
        {
            dynamic_array<uint8_t>* scratch = m_Scratch.back();
            m_Scratch.pop_back();
            return scratch;
        }
    }
    return BRUME_NEW(dynamic_array<uint8_t>, GetMemLabel())(GetMemLabel());
}

void ArchiveStorageReader::ReleaseScratch(dynamic_array<uint8_t>* scratch)
{
    Mutex::AutoLock lock(m_CacheMutex);
    m_Scratch.push_back(scratch);
}

ArchiveStorageReader::PartResult ArchiveStorageReader::DecodeWhole(uint32_t index, uint8_t* out, uint64_t* produced,
                                                                   dynamic_array<uint8_t>& packed)
{
    *produced = 0;
    const ArchiveBlock& block = m_Layout.blocks[index];
    const uint32_t compression = block.GetCompression();
    const uint64_t blockStart = m_Layout.compressedEnds[index];
    if (compression == kCompressionNone || block.compressedSize == block.uncompressedSize)
    {
        uint64_t got = 0;
        if (!ReadRaw(blockStart, block.uncompressedSize, out, &got))
            return PartResult::Failed;
        if (got < block.uncompressedSize)
            return PartResult::Short;
        *produced = got;
        return PartResult::Ok;
    }
    IDecompressor* decoder = GetDecoder(compression);
    if (decoder == nullptr)
        return PartResult::Failed;
    // Straight from the mapping when the block lies there as it is (the
    // stream of an old LZMA archive skips bytes, so it does not).
    if (!m_Layout.legacyLzmaSkip)
    {
        if (const uint8_t* mapped = MappedBytes(m_Layout.dataStart + blockStart, block.compressedSize))
        {
            m_BytesRead.fetch_add(block.compressedSize, std::memory_order_relaxed);
            uint64_t sourceSize = block.compressedSize;
            uint64_t outSize = block.uncompressedSize;
            if (!decoder->Decompress(mapped, &sourceSize, out, &outSize) || outSize != block.uncompressedSize)
                return PartResult::Failed;
            *produced = outSize;
            return PartResult::Ok;
        }
    }
    // A block the file does not hold (yet) is short before anything is
    // allocated for it. A buffer with room already costs nothing to try.
    if (packed.capacity() < block.compressedSize)
    {
        Mutex::AutoLock lock(m_FileMutex);
        const uint64_t fileSize = m_File.Size();
        const uint64_t start = m_Layout.dataStart + blockStart;
        if (start > fileSize || block.compressedSize > fileSize - start)
            return PartResult::Short;
    }
    packed.resize_uninitialized(block.compressedSize);
    uint64_t got = 0;
    if (!ReadRaw(blockStart, block.compressedSize, packed.data(), &got))
        return PartResult::Failed;
    if (got < block.compressedSize)
        return PartResult::Short;
    uint64_t sourceSize = got;
    uint64_t outSize = block.uncompressedSize;
    if (!decoder->Decompress(packed.data(), &sourceSize, out, &outSize) || outSize != block.uncompressedSize)
        return PartResult::Failed;
    *produced = outSize;
    return PartResult::Ok;
}

void ArchiveStorageReader::EndSlotStream(BlockCacheSlot& slot)
{
    if (slot.stream == nullptr)
        return;
    if (IDecompressor* decoder = GetDecoder(slot.streamType))
        decoder->EndStream(slot.stream);
    slot.stream = nullptr;
}

void ArchiveStorageReader::AssignSlot(BlockCacheSlot& slot, uint32_t index)
{
    const ArchiveBlock& block = m_Layout.blocks[index];
    if (slot.stream != nullptr && (!block.IsStreamed() || block.GetCompression() != slot.streamType))
        EndSlotStream(slot);
    slot.blockIndex = index;
    slot.windowStart = 0;
    slot.output.resize_uninitialized(0);
    slot.input.resize_uninitialized(0);
    slot.inputPos = 0;
    slot.compressedRead = 0;
}

bool ArchiveStorageReader::BeginSlotStream(BlockCacheSlot& slot, uint32_t index)
{
    const ArchiveBlock& block = m_Layout.blocks[index];
    const uint32_t compression = block.GetCompression();
    if (compression == kCompressionNone)
        return true;
    IDecompressor* decoder = GetDecoder(compression);
    if (decoder == nullptr)
        return false;
    // Reuses a context of the same decoder.
    slot.streamType = compression;
    return decoder->BeginStream(&slot.stream);
}

bool ArchiveStorageReader::StreamStep(BlockCacheSlot& slot, uint32_t index, uint8_t* out, uint64_t room,
                                      uint64_t* produced)
{
    *produced = 0;
    const ArchiveBlock& block = m_Layout.blocks[index];
    const uint32_t compression = block.GetCompression();
    IDecompressor* decoder = compression == kCompressionNone ? nullptr : GetDecoder(compression);
    if (compression != kCompressionNone && (decoder == nullptr || slot.stream == nullptr))
        return false;
    uint64_t done = 0;
    while (done < room)
    {
        if (slot.inputPos == slot.input.size())
        {
            const uint64_t want = std::min<uint64_t>(kStreamStep, block.compressedSize - slot.compressedRead);
            slot.input.resize_uninitialized(size_t(want));
            slot.inputPos = 0;
            if (want > 0)
            {
                uint64_t got = 0;
                if (!ReadRaw(m_Layout.compressedEnds[index] + slot.compressedRead, want, slot.input.data(), &got))
                {
                    slot.input.resize_uninitialized(0);
                    return false;
                }
                slot.input.resize_uninitialized(size_t(got));
                slot.compressedRead += got;
            }
        }
        const uint64_t available = slot.input.size() - slot.inputPos;
        uint64_t consumed, made;
        if (decoder == nullptr)
        {
            consumed = made = std::min(available, room - done);
            if (made > 0)
                memcpy(out + done, slot.input.data() + slot.inputPos, size_t(made));
        }
        else
        {
            // The output room reaches the block's end and no input is left
            // in the file: the stream must end here.
            const bool finish = slot.compressedRead == block.compressedSize &&
                                slot.windowStart + room == block.uncompressedSize;
            consumed = available;
            made = room - done;
            if (!decoder->DecompressStream(slot.stream, slot.input.data() + slot.inputPos, &consumed, out + done, &made,
                                           finish))
                return false;
        }
        slot.inputPos += consumed;
        done += made;
        if (consumed == 0 && made == 0)
            break;
    }
    *produced = done;
    return true;
}

ArchiveStorageReader::PartResult ArchiveStorageReader::ReadThroughCache(uint32_t index, uint64_t offset, uint64_t size,
                                                                        uint8_t* out, uint64_t* delivered)
{
    *delivered = 0;
    const ArchiveBlock& block = m_Layout.blocks[index];
    const bool streamed = block.IsStreamed();
    BlockCacheSlot* slot = nullptr;

    m_CacheMutex.Lock();
    for (size_t i = 0; i < m_CacheSlots.size() && slot == nullptr; ++i)
    {
        BlockCacheSlot* candidate = m_CacheSlots[i];
        if (candidate->blockIndex != index)
            continue;
        if (!streamed)
        {
            // Another reader may be decoding it: wait, then use it if it
            // still holds the block. A decode takes tens of microseconds, so
            // the wait yields rather than sleeping a whole scheduler tick.
            candidate->users.fetch_add(1, std::memory_order_acq_rel);
            while (candidate->busy.load(std::memory_order_acquire) != 0)
            {
                m_CacheMutex.Unlock();
                sched_yield();
                m_CacheMutex.Lock();
            }
            if (candidate->blockIndex == index)
            {
                candidate->useStamp = ++m_NextUseStamp;
                slot = candidate;
            }
            else
            {
                candidate->users.fetch_sub(1, std::memory_order_acq_rel);
            }
            break;
        }
        // A streamed slot serves one reader at a time and only forwards.
        if (candidate->TryMakeBusy())
        {
            if (offset >= candidate->windowStart && offset <= candidate->windowStart + candidate->output.size())
            {
                candidate->users.fetch_add(1, std::memory_order_acq_rel);
                candidate->useStamp = ++m_NextUseStamp;
                slot = candidate;
            }
            else
            {
                candidate->busy.store(0, std::memory_order_release);
            }
        }
    }

    bool fresh = false;
    if (slot == nullptr)
    {
        // The idle slot used least recently, else a new one.
        for (BlockCacheSlot* candidate : m_CacheSlots)
        {
            if (candidate->users.load(std::memory_order_acquire) != 0 || !candidate->TryMakeBusy())
                continue;
            if (slot == nullptr || candidate->useStamp < slot->useStamp)
            {
                if (slot != nullptr)
                    slot->busy.store(0, std::memory_order_release);
                slot = candidate;
            }
            else
            {
                candidate->busy.store(0, std::memory_order_release);
            }
        }
        if (slot == nullptr)
        {
            slot = BRUME_NEW(BlockCacheSlot, GetMemLabel())(GetMemLabel());
            slot->busy.store(1, std::memory_order_release);
            m_CacheSlots.push_back(slot);
        }
        AssignSlot(*slot, index);
        slot->useStamp = ++m_NextUseStamp;
        slot->users.store(1, std::memory_order_release);
        fresh = true;
    }
    m_CacheMutex.Unlock();

    auto giveUp = [&](PartResult result) {
        m_CacheMutex.Lock();
        slot->blockIndex = kNoBlock;
        slot->output.resize_uninitialized(0);
        m_CacheMutex.Unlock();
        slot->users.fetch_sub(1, std::memory_order_acq_rel);
        slot->busy.store(0, std::memory_order_release);
        return result;
    };

    if (fresh)
    {
        if (!streamed)
        {
            slot->output.resize_uninitialized(block.uncompressedSize);
            uint64_t produced = 0;
            const PartResult result = DecodeWhole(index, slot->output.data(), &produced, slot->input);
            if (result != PartResult::Ok)
                return giveUp(result);
            slot->busy.store(0, std::memory_order_release);
        }
        else
        {
            if (!BeginSlotStream(*slot, index))
                return giveUp(PartResult::Failed);
            slot->output.resize_uninitialized(size_t(std::min<uint64_t>(kStreamStep, block.uncompressedSize)));
            uint64_t produced = 0;
            if (!StreamStep(*slot, index, slot->output.data(), slot->output.size(), &produced))
                return giveUp(PartResult::Failed);
            slot->output.resize_uninitialized(size_t(produced));
        }
    }

    if (!streamed)
    {
        const uint64_t count = std::min(size, slot->output.size() > offset ? slot->output.size() - offset : 0);
        memcpy(out, slot->output.data() + offset, size_t(count));
        *delivered = count;
        slot->users.fetch_sub(1, std::memory_order_acq_rel);
        return PartResult::Ok;
    }

    uint64_t done = 0;
    while (done < size)
    {
        const uint64_t position = offset + done;
        const uint64_t windowEnd = slot->windowStart + slot->output.size();
        if (position >= slot->windowStart && position < windowEnd)
        {
            const uint64_t count = std::min(size - done, windowEnd - position);
            memcpy(out + done, slot->output.data() + (position - slot->windowStart), size_t(count));
            done += count;
            continue;
        }
        if (windowEnd >= block.uncompressedSize)
            break;
        // The next window: what was in output is behind us now.
        slot->windowStart = windowEnd;
        slot->output.resize_uninitialized(size_t(std::min<uint64_t>(kStreamStep, block.uncompressedSize - windowEnd)));
        uint64_t produced = 0;
        if (!StreamStep(*slot, index, slot->output.data(), slot->output.size(), &produced))
            return giveUp(PartResult::Failed);
        slot->output.resize_uninitialized(size_t(produced));
        if (produced == 0)
            break;
    }
    *delivered = done;
    slot->users.fetch_sub(1, std::memory_order_acq_rel);
    slot->busy.store(0, std::memory_order_release);
    return PartResult::Ok;
}

bool ArchiveStorageReader::Read(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    *bytesRead = 0;
    const int64_t first = m_Layout.FindBlock(offset);
    if (first < 0)
        return false;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    // Counts are 64-bit all the way: a read of 4 GiB or more is served whole.
    uint64_t delivered = 0;
    for (size_t i = size_t(first); delivered < size && i < m_Layout.blocks.size(); ++i)
    {
        const ArchiveBlock& block = m_Layout.blocks[i];
        const uint64_t inBlock = i == size_t(first) ? offset - m_Layout.uncompressedEnds[i] : 0;
        const uint64_t part = std::min<uint64_t>(size - delivered, block.uncompressedSize - inBlock);
        if (part == 0)
            continue;
        uint64_t got = 0;
        PartResult result;
        if (inBlock == 0 && part == block.uncompressedSize)
        {
            // A whole block goes straight into the caller's buffer.
            if (!block.IsStreamed() || block.GetCompression() == kCompressionNone)
            {
                dynamic_array<uint8_t>* scratch = AcquireScratch();
                result = DecodeWhole(uint32_t(i), out + delivered, &got, *scratch);
                ReleaseScratch(scratch);
            }
            else
            {
                BlockCacheSlot pass(GetMemLabel());
                AssignSlot(pass, uint32_t(i));
                result = BeginSlotStream(pass, uint32_t(i)) &&
                                 StreamStep(pass, uint32_t(i), out + delivered, part, &got)
                             ? PartResult::Ok
                             : PartResult::Failed;
                EndSlotStream(pass);
            }
        }
        else
        {
            result = ReadThroughCache(uint32_t(i), inBlock, part, out + delivered, &got);
        }
        if (result == PartResult::Failed)
            return false;
        delivered += got;
        if (got < part)
            break;
    }
    if (delivered > 0 && !IsDirectoryComplete())
        DiscoverLegacyDirectory(offset, out, delivered);
    *bytesRead = delivered;
    return true;
}

void ArchiveStorageReader::DiscoverLegacyDirectory(uint64_t offset, const uint8_t* data, uint64_t size)
{
    Mutex::AutoLock lock(m_LegacyMutex);
    if (IsDirectoryComplete() || m_LegacyDirectoryFailed)
        return;
    const uint64_t streamLength = GetUncompressedSize();
    LegacyDirectoryResult result;
    if (offset == 0 && m_LegacyStream.empty())
    {
        result = ParseLegacyDirectory(data, size_t(size), streamLength, m_Layout.nodes);
        if (result == LegacyDirectoryResult::NeedMore && size <= kArchiveMaxBlockTableSize)
        {
            m_LegacyStream.assign(data, data + size);
            return;
        }
        if (result == LegacyDirectoryResult::NeedMore)
            result = LegacyDirectoryResult::Malformed;
    }
    else
    {
        // Only bytes that continue what was gathered from the stream's start
        // count: a gap would read as zeros and parse as a wrong directory.
        const uint64_t have = m_LegacyStream.size();
        if (have == 0 || offset > have || offset + size <= have)
            return;
        if (offset + size > kArchiveMaxBlockTableSize)
        {
            m_LegacyDirectoryFailed = true;
            m_LegacyStream.clear_dealloc();
            LOG_ERROR("Unable to read header from archive file: %s", m_Entry.path);
            return;
        }
        const uint8_t* tail = data + (have - offset);
        m_LegacyStream.insert(m_LegacyStream.end(), tail, data + size);
        result = ParseLegacyDirectory(m_LegacyStream.data(), m_LegacyStream.size(), streamLength, m_Layout.nodes);
        if (result == LegacyDirectoryResult::NeedMore)
            return;
    }
    m_LegacyStream.clear_dealloc();
    if (result == LegacyDirectoryResult::Malformed)
    {
        m_LegacyDirectoryFailed = true;
        LOG_ERROR("Unable to read header from archive file: %s", m_Entry.path);
        return;
    }
    m_DirectoryComplete.store(true, std::memory_order_release);
}

bool ArchiveStorageReader::GetStorageLocation(const ArchiveNode& node, core::string& filePath, uint64_t* offset,
                                              uint64_t* size)
{
    FileEntry archive(m_Entry);
    uint64_t base = 0, fileSize = 0;
    if (!archive.GetStorageLocation(filePath, &base, &fileSize))
        return false;
    const int64_t first = m_Layout.FindBlock(node.offset);
    const int64_t last = node.size == 0 ? first : m_Layout.FindBlock(node.offset + node.size - 1);
    if (first < 0 || last < 0)
        return false;
    for (int64_t i = first; i <= last; ++i)
    {
        if (m_Layout.blocks[size_t(i)].GetCompression() != kCompressionNone)
            return false;
    }
    *offset = base + m_Layout.dataStart + node.offset + m_Layout.compressedEnds[size_t(first)] -
              m_Layout.uncompressedEnds[size_t(first)];
    *size = node.size;
    return true;
}
