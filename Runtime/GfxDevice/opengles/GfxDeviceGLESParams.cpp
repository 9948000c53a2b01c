// Parameter upload: one value stream of a parameter set goes into the
// program's uniform-value cache (global values) and the CPU copies of the
// device's constant buffers; textures go to the device's bindings. Uniforms
// reach GL only before a draw (GlslGpuProgramGLES::PrepareForDraw).

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/ProgramParameterSet.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ScalarMath.h"

namespace
{
constexpr uint32_t kListEnd = 0xFFFF;
constexpr size_t kElementBytes[3] = {4, 16, 64};
// Longest value kept on the stack while converting.
constexpr size_t kStackWords = 512;

class StreamReader
{
public:
    StreamReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool Word(uint32_t& out)
    {
        if (m_Size - m_At < 4)
            return false;
        std::memcpy(&out, m_Data + m_At, 4);
        m_At += 4;
        return true;
    }
    const uint8_t* Take(size_t n)
    {
        if (m_Size - m_At < n)
            return nullptr;
        const uint8_t* p = m_Data + m_At;
        m_At += n;
        return p;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

int GroupOf(const ValueParameterList& list, size_t position)
{
    if (position < size_t(list.groupCounts[0]))
        return 0;
    if (position < size_t(list.groupCounts[0] + list.groupCounts[1]))
        return 1;
    return 2;
}

// Values arrive as floats; integer and boolean parameters are truncated
// toward zero, saturating (NaN gives 0).
uint32_t ConvertWord(const uint8_t* source, int32_t type)
{
    float value;
    std::memcpy(&value, source, 4);
    uint32_t word;
    if (type == 0)
        std::memcpy(&word, &value, 4);
    else if (type == 5)
        word = value != value || value <= 0.0f ? 0u : value >= 4294967295.0f ? 0xFFFFFFFFu : uint32_t(value);
    else
        word = uint32_t(SaturatingToInt32(double(value)));
    return word;
}

// The words a record stores: its elements in the packed layout of the cache.
// False for shapes that are not stored.
bool PackWords(const ValueParameter& p, int group, uint32_t k, const uint8_t* data, uint32_t* out, size_t& words)
{
    if (group == 0)
    {
        for (uint32_t e = 0; e < k; ++e)
            out[e] = ConvertWord(data + 4 * e, p.type);
        words = k;
        return true;
    }
    if (group == 1)
    {
        const uint32_t c = std::min<uint32_t>(p.columns, 4);
        if (c == 4 && p.type == 0)
        {
            std::memcpy(out, data, 16 * size_t(k));
            words = 4 * size_t(k);
            return true;
        }
        for (uint32_t e = 0; e < k; ++e)
            for (uint32_t i = 0; i < c; ++i)
                out[e * c + i] = ConvertWord(data + 16 * e + 4 * i, p.type);
        words = size_t(c) * k;
        return true;
    }
    if (p.rows == 4 && p.columns == 4)
    {
        std::memcpy(out, data, 64 * size_t(k));
        words = 16 * size_t(k);
        return true;
    }
    if (p.rows == 3 && p.columns == 3)
    {
        static const int kUpperLeft[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
        for (uint32_t e = 0; e < k; ++e)
            for (int i = 0; i < 9; ++i)
                std::memcpy(out + e * 9 + i, data + 64 * e + 4 * kUpperLeft[i], 4);
        words = 9 * size_t(k);
        return true;
    }
    return false;
}

void StoreIntoCache(GlslGpuProgramGLES& program, uint32_t stamp, const ValueParameter& p, size_t index, int group,
                    uint32_t k, const uint8_t* data)
{
    UniformCacheGLES& cache = program.uniformCache;
    if (index >= cache.entries.size())
        return;
    UniformCacheGLES::Entry& entry = cache.entries[index];
    uint32_t stackWords[kStackWords];
    dynamic_array<uint32_t> heapWords(kMemTempAlloc);
    uint32_t* words = stackWords;
    if (size_t(k) * 16 > kStackWords)
    {
        heapWords.resize_uninitialized(size_t(k) * 16);
        words = heapWords.data();
    }
    size_t count = 0;
    if (!PackWords(p, group, k, data, words, count))
        return;
    // Never past the entry: it holds rows x columns x max(array size, 1) words.
    const size_t capacity = size_t(p.rows) * p.columns * size_t(std::max(p.arraySize, 1));
    count = std::min(count, capacity);
    if (size_t(entry.valueOffset) + count > cache.values.size())
        return;
    float* cached = cache.values.data() + entry.valueOffset;
    const bool compare = (group == 2 && p.rows == 4 && p.columns == 4) ? k <= 1 : count <= 16;
    if (compare && std::memcmp(cached, words, count * 4) == 0)
        return;
    entry.stamp = int32_t(stamp);
    std::memcpy(cached, words, count * 4);
}

void StoreIntoConstantBuffer(ConstantBufferSetGLES& buffers, int bufferIndex, const ValueParameter& p, int group,
                             uint32_t k, const uint8_t* data)
{
    uint8_t stackBytes[2048];
    dynamic_array<uint8_t> heapBytes(kMemTempAlloc);
    const size_t need = 64 * size_t(k);
    uint8_t* bytes = stackBytes;
    if (need > sizeof(stackBytes))
    {
        heapBytes.resize_uninitialized(need);
        bytes = heapBytes.data();
    }
    size_t length = 0;
    if (group == 0)
    {
        if (k < 2)
        {
            const uint32_t w = ConvertWord(data, p.type);
            std::memcpy(bytes, &w, 4);
            length = 4;
        }
        else
        {
            std::memset(bytes, 0, 16 * size_t(k));
            for (uint32_t e = 0; e < k; ++e)
            {
                const uint32_t w = ConvertWord(data + 4 * e, p.type);
                std::memcpy(bytes + 16 * e, &w, 4);
            }
            length = 16 * size_t(k);
        }
    }
    else if (group == 1)
    {
        const uint32_t c = std::min<uint32_t>(p.columns, 4);
        if (p.type == 0)
            std::memcpy(bytes, data, 16 * size_t(k));
        else
        {
            std::memset(bytes, 0, 16 * size_t(k));
            for (uint32_t e = 0; e < k; ++e)
                for (uint32_t i = 0; i < c; ++i)
                {
                    const uint32_t w = ConvertWord(data + 16 * e + 4 * i, p.type);
                    std::memcpy(bytes + 16 * e + 4 * i, &w, 4);
                }
        }
        length = k == 1 ? 4 * size_t(c) : 16 * size_t(k);
    }
    else if (p.rows == 4 && p.columns == 4)
    {
        std::memcpy(bytes, data, 64 * size_t(k));
        length = 64 * size_t(k);
    }
    else if (p.rows == 3 && p.columns == 3)
    {
        uint32_t* out = reinterpret_cast<uint32_t*>(bytes);
        size_t words = 0;
        PackWords(p, group, k, data, out, words);
        length = 4 * words;
    }
    if (length != 0)
        buffers.Write(bufferIndex, uint32_t(p.index), bytes, uint32_t(length));
}

// Walks one value list; false when the stream is malformed.
template <typename Store> bool ReadList(StreamReader& reader, const ValueParameterList& list, Store&& store)
{
    for (;;)
    {
        uint32_t header = 0;
        if (!reader.Word(header))
            return false;
        const uint32_t index = header & 0xFFFF;
        if (index == kListEnd)
            return true;
        if (index >= list.values.size())
        {
            // Without the parameter the record's length is unknown: stop here.
            LOG_ERROR("Shader parameter index %u is outside the program's %u parameters", index,
                      unsigned(list.values.size()));
            return false;
        }
        const ValueParameter& p = list.values[index];
        const int group = GroupOf(list, index);
        const uint32_t sent = header >> 16;
        const uint8_t* data = reader.Take(kElementBytes[group] * sent);
        if (data == nullptr)
            return false;
        const uint32_t k = std::min<uint32_t>(sent, uint32_t(std::max(p.arraySize, 1)));
        if (k != 0)
            store(p, size_t(index), group, k, data);
    }
}
} // namespace

void ApplyGpuProgramParameters(GlslGpuProgramGLES& program, uint32_t stamp, const ProgramParameterSet& layout,
                               const uint8_t* stream, size_t size, bool firstUse)
{
    if (!program.HasVariants() || stream == nullptr)
        return;
    StreamReader reader(stream, size);
    if (!ReadList(reader, layout.m_Globals,
                  [&](const ValueParameter& p, size_t index, int group, uint32_t k, const uint8_t* data) {
                      StoreIntoCache(program, stamp, p, index, group, k, data);
                  }))
        return;
    GfxDeviceGLES& device = GfxDeviceGLES::Current();
    ConstantBufferSetGLES& buffers = device.State().constantBufferSet;
    for (const ConstantBufferParameter& cb : layout.m_ConstantBuffers)
    {
        // A buffer missing from the set (it was emptied) has nowhere to go.
        const int bufferIndex = buffers.Find(ConstantBufferSetGLES::MakeKey(uint32_t(cb.size), uint32_t(cb.name)));
        if (bufferIndex >= 0 && firstUse)
            buffers.SetBinding(bufferIndex, cb.binding);
        if (!ReadList(reader, cb.list,
                      [&](const ValueParameter& p, size_t, int group, uint32_t k, const uint8_t* data) {
                          if (bufferIndex >= 0)
                              StoreIntoConstantBuffer(buffers, bufferIndex, p, group, k, data);
                      }))
            return;
    }
    uint32_t textures = 0;
    if (!reader.Word(textures) || textures > (size - 0) / sizeof(GfxTextureParam))
        return;
    const uint8_t* records = reader.Take(size_t(textures) * sizeof(GfxTextureParam));
    if (records == nullptr)
        return;
    if (textures != 0)
    {
        dynamic_array<GfxTextureParam> copy(kMemTempAlloc);
        copy.resize_uninitialized(textures);
        std::memcpy(copy.data(), records, size_t(textures) * sizeof(GfxTextureParam));
        device.SetTextures(kShaderVertex, int(textures), copy.data());
    }
    // The buffer pairs and the last section follow; compute buffers are not
    // bound by this device yet and the last section has no use here.
}
