#include "Runtime/Shaders/PrismelProgram.h"

#include <algorithm>
#include <cstring>
#include <sparsehash/dense_hash_map>
#include <xxhash.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace Prismel
{
namespace
{
constexpr uint32_t kHashSeed = 0x8F37154Bu;
constexpr int kShadowKeywords[] = {5, 6, 7}; // SHADOWS_DEPTH, SHADOWS_SCREEN, SHADOWS_CUBE

int Score(const ShaderKeywordSet& requested, const ShaderKeywordSet& variant)
{
    int matched = 0, extra = 0;
    for (int w = 0; w < ShaderKeywordSet::kWordCount; ++w)
    {
        matched += __builtin_popcountll(requested.words[w] & variant.words[w]);
        extra += __builtin_popcountll(variant.words[w] & ~requested.words[w]);
    }
    return matched - 16 * extra;
}

bool HasRealDevice(GfxDevice* device)
{
    return device != nullptr && device->GetRenderer() != kGfxRendererNull;
}

void InsertSorted(dynamic_array<int32_t>& names, int32_t name)
{
    int32_t* at = std::lower_bound(names.begin(), names.end(), name);
    if (at == names.end() || *at != name)
        names.insert(at, name);
}
} // namespace

uint32_t HashKeywordSet(const ShaderKeywordSet& keywords)
{
    return XXH32(keywords.words, sizeof(keywords.words), kHashSeed);
}

// ---------------------------------------------------------------- sub-programs

SubProgram::SubProgram(const char* shaderName, int32_t programType, const uint8_t* code, size_t codeSize,
                       const ShaderKeywordSet& keywords)
    : m_Keywords(keywords), m_ProgramType(programType), m_Source(kMemShader), m_Name(shaderName, kMemShader)
{
    for (int32_t& slot : channelSlots)
        slot = -1;
    if (codeSize != 0)
        m_Source.assign(code, code + codeSize);
}

SubProgram::~SubProgram()
{
    DestroyGpuProgram();
}

void SubProgram::DestroyGpuProgram()
{
    if (m_GpuProgram != nullptr && m_Creator != nullptr)
        m_Creator->DestroyGpuProgram(m_GpuProgram);
    m_GpuProgram = nullptr;
    m_Creator = nullptr;
}

bool SubProgram::IsUsable(GfxDevice* device) const
{
    if (!HasRealDevice(device))
        return true;
    return m_GpuProgram != nullptr && m_GpuProgram->IsSupported();
}

bool SubProgram::EnsureGpuProgram(GfxDevice* device, dynamic_array<int32_t>* passNames)
{
    if (m_GpuProgram == nullptr && device != nullptr)
    {
        for (int i = 0; i < 14; ++i)
            m_Holder.m_InputBindings[i] = channelSlots[i];
        m_Holder.m_InputBindings[14] = -1;
        dynamic_array<int32_t> used(kMemTempAlloc);
        m_Holder.m_ShaderName = m_Name.c_str();
        m_Holder.m_UsedNames = &used;
        GpuProgramCode code;
        code.data = m_Source.data();
        code.size = m_Source.size();
        GpuProgram* created = device->CreateGpuProgram(m_ProgramType, code, m_Holder);
        m_Holder.m_ShaderName = nullptr;
        m_Holder.m_UsedNames = nullptr;
        if (created != nullptr)
        {
            std::memcpy(created->m_InputBindings, m_Holder.m_InputBindings, sizeof(created->m_InputBindings));
            if (created->IsSupported())
                device->SetGpuProgramName(created, m_Name.c_str());
            m_GpuProgram = created;
            m_Creator = device;
            if (passNames != nullptr)
                for (int32_t name : used)
                    InsertSorted(*passNames, name);
            if (m_Holder.m_VertexInputMask != 0xFFFFFFFFu)
                vertexChannelMask = int32_t(m_Holder.m_VertexInputMask);
            // The device has what it needs from the code.
            m_Source.clear_dealloc();
            m_Name.clear();
        }
    }
    return IsUsable(device);
}

// ---------------------------------------------------------------- the variant cache

class Program::VariantCache
{
public:
    struct Hasher
    {
        size_t operator()(const ShaderKeywordSet& keywords) const { return HashKeywordSet(keywords); }
    };
    VariantCache()
    {
        ShaderKeywordSet empty;
        for (uint64_t& word : empty.words)
            word = ~uint64_t(0);
        map.set_empty_key(empty);
    }
    google::dense_hash_map<ShaderKeywordSet, SubProgram*, Hasher> map;
};

// ---------------------------------------------------------------- programs

Program::Program(int32_t stage, int32_t programNumber)
    : m_SubPrograms(kMemShader), m_KeywordSets(kMemShader), m_Cache(BRUME_NEW(VariantCache, kMemShader)()),
      m_Failed(kMemShader), m_ProgramNumber(programNumber), m_Stage(stage)
{
}

Program::~Program()
{
    for (SubProgram* sub : m_SubPrograms)
        BRUME_DELETE(sub, kMemShader);
    BRUME_DELETE(m_Cache, kMemShader);
}

void Program::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        BRUME_DELETE(this, kMemShader);
}

void Program::AddSubProgram(SubProgram* sub, GfxDevice* device)
{
    m_Filled = true;
    if (sub->GetGpuProgram() == nullptr || sub->IsUsable(device))
    {
        ReadWriteSpinLock::AutoWriteLock lock(m_VariantLock);
        m_SubPrograms.push_back(sub);
        m_KeywordSets.push_back(sub->GetKeywords());
        return;
    }
    RecordFailedKeywords(sub->GetKeywords());
    BRUME_DELETE(sub, kMemShader);
}

bool Program::IsFailed(const ShaderKeywordSet& keywords) const
{
    for (const ShaderKeywordSet& failed : m_Failed)
        if (failed == keywords)
            return true;
    return false;
}

SubProgram* Program::FindBestSubProgram(const ShaderKeywordSet& keywords) const
{
    ReadWriteSpinLock::AutoReadLock lock(m_VariantLock);
    SubProgram* best = nullptr;
    int bestScore = 0;
    for (size_t i = 0; i < m_SubPrograms.size(); ++i)
    {
        if (IsFailed(m_KeywordSets[i]))
            continue;
        const int score = Score(keywords, m_KeywordSets[i]);
        if (best == nullptr || score > bestScore)
        {
            best = m_SubPrograms[i];
            bestScore = score;
        }
    }
    return best;
}

SubProgram* Program::SelectSubProgram(const ShaderKeywordSet& keywords, GfxDevice* device, ShaderKeywordSet* failing,
                                      int* status, dynamic_array<int32_t>* passNames)
{
    if (status != nullptr)
        *status = kStatusOk;
    {
        ReadWriteSpinLock::AutoReadLock lock(m_VariantLock);
        if (m_SubPrograms.empty() && m_ProgramNumber == -1)
            return nullptr;
        auto it = m_Cache->map.find(keywords);
        if (it != m_Cache->map.end())
            return it->second;
    }
    // Choosing, making the GPU program and caching run under the creation
    // lock: one thread makes a variant's program, and no variant is deleted
    // (RemoveVariants) between being chosen and being cached.
    Mutex::AutoLock create(m_CreateLock);
    SubProgram* chosen = FindBestSubProgram(keywords);
    if (chosen != nullptr && !chosen->EnsureGpuProgram(device, passNames))
    {
        RecordFailedKeywords(keywords);
        RecordFailedKeywords(chosen->GetKeywords());
        if (failing != nullptr)
            *failing = chosen->GetKeywords();
        if (status != nullptr)
            *status = kStatusFailed;
        return chosen;
    }
    ReadWriteSpinLock::AutoWriteLock lock(m_VariantLock);
    // An entry made meanwhile stays.
    return m_Cache->map.insert(std::make_pair(keywords, chosen)).first->second;
}

void Program::RecordFailedKeywords(const ShaderKeywordSet& keywords)
{
    ReadWriteSpinLock::AutoWriteLock lock(m_VariantLock);
    if (!IsFailed(keywords))
        m_Failed.push_back(keywords);
}

void Program::RemoveVariants(const dynamic_array<ShaderKeywordSet>& keywordSets)
{
    Mutex::AutoLock create(m_CreateLock);
    ReadWriteSpinLock::AutoWriteLock lock(m_VariantLock);
    m_Cache->map.clear();
    for (const ShaderKeywordSet& removed : keywordSets)
    {
        for (size_t i = 0; i < m_SubPrograms.size();)
        {
            if (m_KeywordSets[i] != removed)
            {
                ++i;
                continue;
            }
            BRUME_DELETE(m_SubPrograms[i], kMemShader);
            m_SubPrograms[i] = m_SubPrograms.back();
            m_KeywordSets[i] = m_KeywordSets.back();
            m_SubPrograms.pop_back();
            m_KeywordSets.pop_back();
        }
    }
}

bool Program::HasVariantIn(const dynamic_array<ShaderKeywordSet>& keywordSets) const
{
    ReadWriteSpinLock::AutoReadLock lock(m_VariantLock);
    for (const ShaderKeywordSet& own : m_KeywordSets)
        for (const ShaderKeywordSet& listed : keywordSets)
            if (own == listed)
                return true;
    return false;
}

void Program::UpdateShadowVariantFlag()
{
    ReadWriteSpinLock::AutoReadLock lock(m_VariantLock);
    m_ShadowVariants = false;
    for (const ShaderKeywordSet& keywords : m_KeywordSets)
        for (int keyword : kShadowKeywords)
            m_ShadowVariants |= keywords.IsEnabled(keyword);
}

void Program::GetFailedKeywords(dynamic_array<ShaderKeywordSet>& out) const
{
    ReadWriteSpinLock::AutoReadLock lock(m_VariantLock);
    out.insert(out.end(), m_Failed.begin(), m_Failed.end());
}

size_t Program::GetCachedCount() const
{
    ReadWriteSpinLock::AutoReadLock lock(m_VariantLock);
    return m_Cache->map.size();
}
} // namespace Prismel
