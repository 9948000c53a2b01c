#pragma once

// Turns an archive that arrives as a byte stream into an archive file in a
// chosen block codec while the bytes are still arriving: the header is parsed
// as soon as it is there, a listener is told about the header and the
// directory, and the data is either copied unchanged (every block already has
// the wanted codec) or decoded block by block and written again. The work
// runs on the caller's thread or on a worker thread of the converter's own.

#include <atomic>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/File/Archive/ArchiveStorageFormat.h"
#include "Runtime/Threads/Thread.h"

class ArchiveStorageConverter;
class ArchiveStorageReader;
class ArchiveStorageWriter;
class FileAccessor;
class MemoryFile;
class RingBufferMemoryFileData;

class IArchiveStorageConverterListener
{
public:
    virtual ~IArchiveStorageConverterListener() = default;
    // The header and block table are known; call Begin from here. False stops
    // the conversion with an error.
    virtual bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) = 0;
    virtual bool OnDirectoryRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) = 0;
};

// Input held before the header can be read: a stream whose header needs more
// than this never will be.
constexpr uint64_t kArchiveConverterMaxHeaderInput = 256ull * 1024 * 1024;

class ArchiveStorageConverter
{
public:
    // listener may be null (then nothing calls Begin and processing fails
    // once the header is read).
    ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded);
    ~ArchiveStorageConverter();
    ArchiveStorageConverter(const ArchiveStorageConverter&) = delete;
    ArchiveStorageConverter& operator=(const ArchiveStorageConverter&) = delete;

    // Chooses the output once the source is known: a copy when every block
    // already has `codec` (2 and 3 both count as LZ4), else a new archive in
    // blocks of blockSize (codec 0: one streamed block).
    bool Begin(const char* path, uint32_t codec, uint32_t blockSize);
    // -1 on error; else 0, or when not threaded the result of the processing
    // pass run now: 0 all done, 1 more input needed.
    int32_t AddInput(const void* data, uint64_t size);
    bool Finish(uint32_t* crcOut);
    void SetThreadPriority(ThreadPriority priority);

    // The source's nodes once its directory is known, else null.
    const dynamic_array<ArchiveNode>* GetSourceNodes() const;
    uint64_t GetSourceTotalSize() const;
    // Size of an uncompressed result, once the source is known.
    uint64_t GetExpectedOutputSize() const;
    float GetProgress() const;

    // Whether Begin writes a new archive for these source blocks (rather than
    // copying the bytes as they come).
    static bool NeedsConversion(const dynamic_array<ArchiveBlock>& blocks, uint32_t codec);
    // Ring-buffer blocks the input may hold once the output is chosen: room
    // for two of the larger of a block and three source blocks.
    static uint64_t InputBlockLimit(uint32_t blockSize, uint32_t largestBlockEstimate);

private:
    int32_t ProcessPass();
    int32_t RunPass();
    int32_t ReadSourceHeader();
    // Tells the listener once the directory is known; false when it refuses.
    bool ReportDirectory();
    int32_t Copy();
    int32_t Convert();
    // First input byte the processing may still need.
    uint64_t ConsumedPosition();
    static void* WorkerEntry(void* self);

    IArchiveStorageConverterListener* m_Listener;
    RingBufferMemoryFileData* m_Input;
    MemoryFile* m_InputFile;
    std::atomic<uint64_t> m_Received{0};
    uint64_t m_Consumed = 0;
    std::atomic<ArchiveStorageReader*> m_Source{nullptr};
    uint64_t m_BytesNeeded = 0;
    std::atomic<uint64_t> m_Processed{0};
    std::atomic<uint64_t> m_Total{0};
    bool m_HeaderReported = false;
    bool m_DirectoryReported = false;
    FileAccessor* m_CopyFile = nullptr;
    ArchiveStorageWriter* m_Writer = nullptr;
    dynamic_array<uint8_t> m_Buffer;
    uint32_t m_BlockSize = 0;
    Thread m_Thread;
    bool m_Threaded;
    bool m_ThreadStarted = false;
    std::atomic<bool> m_Failed{false};
};
