#pragma once
// The compiled variants of one stage of a pass: one SubProgram per keyword
// combination, the best one for a requested keyword set found by scoring and
// remembered in a cache, the device's GPU program made on first use, and
// variants whose GPU program failed never chosen again.
#include <atomic>
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/ShaderBatching.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

class GfxDevice;

namespace Prismel
{
class SubProgram
{
public:
    SubProgram(const char* shaderName, int32_t programType, const uint8_t* code, size_t codeSize,
               const ShaderKeywordSet& keywords);
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Makes the GPU program when there is none (the caller serialises calls
    // for one sub-program). Usable: a GPU program that reports itself
    // supported, or any variant without a real device. The property names
    // the creation reports join `passNames` (sorted, each once).
    bool EnsureGpuProgram(GfxDevice* device, dynamic_array<int32_t>* passNames);
    bool IsUsable(GfxDevice* device) const;
    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    GpuProgramHolder& GetHolder() { return m_Holder; }
    const ShaderKeywordSet& GetKeywords() const { return m_Keywords; }
    int32_t GetProgramType() const { return m_ProgramType; }
    // Per mesh vertex channel the program input slot; -1 not read.
    int32_t channelSlots[14];
    int32_t vertexChannelMask = -1;
    // The device that made the GPU program destroys it.
    void DestroyGpuProgram();

    // The batching record, emptied and filled by the shader's batching scan.
    void ResetBatchBindings() { m_Batching = SubProgramBatchingRecord(); }
    // False (nothing added) once the record holds as many as it can.
    bool AddBatchBinding(const SubProgramBatchingRecord::MaterialTextureBinding& binding);
    SubProgramBatchingRecord& GetBatching() { return m_Batching; }
    const SubProgramBatchingRecord& GetBatching() const { return m_Batching; }

private:
    GpuProgramHolder m_Holder;
    GpuProgram* m_GpuProgram = nullptr;
    GfxDevice* m_Creator = nullptr;
    ShaderKeywordSet m_Keywords;
    int32_t m_ProgramType;
    dynamic_array<uint8_t> m_Source;
    core::string m_Name;
    SubProgramBatchingRecord m_Batching;
};

class Program
{
public:
    enum Status
    {
        kStatusOk = 0,
        kStatusFailed = 2,
    };

    Program(int32_t stage, int32_t programNumber);
    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the program with the last reference.
    void Release();

    // While building: a variant whose GPU program already failed only
    // leaves its keyword set in the failed list (and is deleted).
    void AddSubProgram(SubProgram* sub, GfxDevice* device);
    // The variant for `keywords`, its GPU program made on first use. A
    // variant whose program cannot be made is recorded as failed, copied to
    // `failing` and answered with status 2, uncached.
    SubProgram* SelectSubProgram(const ShaderKeywordSet& keywords, GfxDevice* device, ShaderKeywordSet* failing,
                                 int* status, dynamic_array<int32_t>* passNames = nullptr);
    // Highest score |R & V| - 16 |V \ R|, the first of equal scores; failed
    // keyword sets are skipped.
    SubProgram* FindBestSubProgram(const ShaderKeywordSet& keywords) const;
    void RecordFailedKeywords(const ShaderKeywordSet& keywords);
    // Empties the cache and deletes the listed variants (the last variant
    // takes each removed one's place).
    void RemoveVariants(const dynamic_array<ShaderKeywordSet>& keywordSets);
    bool HasSubPrograms() const { return m_Filled && !m_SubPrograms.empty(); }
    bool HasVariantIn(const dynamic_array<ShaderKeywordSet>& keywordSets) const;
    bool HasShadowVariants() const { return m_ShadowVariants; }
    void UpdateShadowVariantFlag();
    void GetFailedKeywords(dynamic_array<ShaderKeywordSet>& out) const;
    size_t GetSubProgramCount() const { return m_SubPrograms.size(); }
    SubProgram* GetSubProgram(size_t i) const { return m_SubPrograms[i]; }
    int32_t GetStage() const { return m_Stage; }
    int32_t GetProgramNumber() const { return m_ProgramNumber; }
    size_t GetCachedCount() const;

    // Through Release only.
    ~Program();

private:
    class VariantCache;
    bool IsFailed(const ShaderKeywordSet& keywords) const;

    std::atomic<int32_t> m_RefCount{1};
    dynamic_array<SubProgram*> m_SubPrograms;
    dynamic_array<ShaderKeywordSet> m_KeywordSets;
    VariantCache* m_Cache;
    dynamic_array<ShaderKeywordSet> m_Failed;
    // Guards the variants, the failed list and the cache.
    mutable ReadWriteSpinLock m_VariantLock;
    // Serialises GPU program creation: each is made once.
    Mutex m_CreateLock;
    int32_t m_ProgramNumber;
    int32_t m_Stage;
    bool m_Filled = false;
    bool m_ShadowVariants = false;
};

// XXH32 of the set's 32 bytes, seed 0x8F37154B.
uint32_t HashKeywordSet(const ShaderKeywordSet& keywords);
} // namespace Prismel
