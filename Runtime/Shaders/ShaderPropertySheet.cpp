#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Threads/Mutex.h"

int ShaderPropertySheet::FindInSection(int32_t nameID, int section) const
{
    if (m_Names.empty() || section < 0 || section > 4)
        return -1;
    const int end = std::min(m_Offsets[section + 1], int(m_Names.size()));
    for (int i = m_Offsets[section]; i < end; ++i)
        if (m_Names[size_t(i)] == nameID)
            return i;
    return -1;
}

TextureID ShaderPropertySheet::FindTexture(int32_t nameID) const
{
    const int index = FindInSection(nameID, kShaderPropTexture);
    if (index < 0)
        return TextureID();
    TextureID id;
    std::memcpy(&id.m_ID, GetValuePointer(index), sizeof(id.m_ID));
    return id;
}

void ShaderPropertySheet::SetTexture(int32_t nameID, TextureID texture)
{
    int index = FindInSection(nameID, kShaderPropTexture);
    if (index < 0)
    {
        // Insert at the end of the texture section; the buffer section moves up.
        index = m_Offsets[kShaderPropTexture + 1];
        const uint32_t offset = uint32_t(m_Values.size());
        m_Values.resize_initialized(m_Values.size() + size_t(kSectionElementSize[kShaderPropTexture]), 0);
        m_Names.insert(m_Names.begin() + index, nameID);
        m_Descriptors.insert(m_Descriptors.begin() + index, offset | (1u << kElementCountShift));
        for (int s = kShaderPropTexture + 1; s < 6; ++s)
            ++m_Offsets[s];
    }
    std::memcpy(m_Values.data() + (m_Descriptors[size_t(index)] & kValueOffsetMask), &texture.m_ID, sizeof(texture.m_ID));
}

// ---------------------------------------------------------------- serialised form

namespace
{
constexpr size_t kSerializedHeader = 2 * sizeof(uint32_t) + 6 * sizeof(int32_t);
} // namespace

size_t ShaderPropertySheet::GetSerializedSize() const
{
    return kSerializedHeader + m_Names.size() * (sizeof(int32_t) + sizeof(uint32_t)) + m_Values.size();
}

void ShaderPropertySheet::Serialize(void* destination) const
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const uint32_t counts[2] = {uint32_t(m_Names.size()), uint32_t(m_Values.size())};
    std::memcpy(out, counts, sizeof(counts));
    std::memcpy(out + sizeof(counts), m_Offsets, sizeof(m_Offsets));
    out += kSerializedHeader;
    const size_t n = m_Names.size();
    if (n != 0)
    {
        std::memcpy(out, m_Names.data(), n * sizeof(int32_t));
        std::memcpy(out + n * sizeof(int32_t), m_Descriptors.data(), n * sizeof(uint32_t));
    }
    out += n * (sizeof(int32_t) + sizeof(uint32_t));
    if (!m_Values.empty())
        std::memcpy(out, m_Values.data(), m_Values.size());
}

bool ShaderPropertySheet::Deserialize(const void* data, size_t size)
{
    m_Names.clear();
    m_Descriptors.clear();
    m_Values.clear();
    std::memset(m_Offsets, 0, sizeof(m_Offsets));
    if (data == nullptr || size < kSerializedHeader)
        return false;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    uint32_t counts[2];
    int32_t offsets[6];
    std::memcpy(counts, in, sizeof(counts));
    std::memcpy(offsets, in + sizeof(counts), sizeof(offsets));
    const uint64_t n = counts[0];
    if (uint64_t(size) != kSerializedHeader + n * 8 + uint64_t(counts[1]))
        return false;
    int32_t previous = 0;
    for (int32_t offset : offsets)
    {
        if (offset < previous || uint64_t(offset) > n)
            return false;
        previous = offset;
    }
    in += kSerializedHeader;
    dynamic_array<uint32_t> descriptors;
    descriptors.resize_uninitialized(size_t(n));
    if (n != 0)
        std::memcpy(descriptors.data(), in + n * 4, size_t(n) * 4);
    // Every value must lie inside the value bytes.
    for (uint64_t i = 0; i < n; ++i)
    {
        int section = 0;
        while (section < 5 && uint64_t(offsets[section + 1]) <= i)
            ++section;
        const uint64_t element = section < 5 ? uint64_t(kSectionElementSize[section]) : 4;
        const uint64_t offset = descriptors[size_t(i)] & kValueOffsetMask;
        const uint64_t count = (descriptors[size_t(i)] >> kElementCountShift) & kElementCountMask;
        if (offset + count * element > counts[1])
            return false;
    }
    m_Names.resize_uninitialized(size_t(n));
    if (n != 0)
        std::memcpy(m_Names.data(), in, size_t(n) * 4);
    m_Descriptors.swap(descriptors);
    m_Values.resize_uninitialized(counts[1]);
    if (counts[1] != 0)
        std::memcpy(m_Values.data(), in + n * 8, counts[1]);
    std::memcpy(m_Offsets, offsets, sizeof(offsets));
    return true;
}

namespace
{
Mutex g_GlobalMutex;
ShaderPropertySheet& GlobalSheet()
{
    static ShaderPropertySheet* s_Sheet = new ShaderPropertySheet;
    return *s_Sheet;
}
} // namespace

void SetGlobalShaderTexture(int32_t nameID, TextureID texture)
{
    Mutex::AutoLock lock(g_GlobalMutex);
    GlobalSheet().SetTexture(nameID, texture);
}

TextureID GetGlobalShaderTexture(int32_t nameID)
{
    Mutex::AutoLock lock(g_GlobalMutex);
    return GlobalSheet().FindTexture(nameID);
}

// ---------------------------------------------------------------- two-sheet lookups

namespace
{
ShaderPropertyValue FindInSheets(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t nameID,
                                 int section)
{
    ShaderPropertyValue v;
    const ShaderPropertySheet* sheets[2] = {first, second};
    for (int k = 0; k < 2; ++k)
    {
        if (sheets[k] == nullptr)
            continue;
        const int index = sheets[k]->FindInSection(nameID, section);
        if (index < 0)
            continue;
        v.data = sheets[k]->GetValuePointer(index);
        v.sourceIndex = index;
        v.available = sheets[k]->GetElementCount(index);
        v.sourceKind = k == 0 ? ShaderPropertyValue::kFirstSheet : ShaderPropertyValue::kSecondSheet;
        return v;
    }
    return v;
}

ShaderPropertyValue Builtin(const uint8_t* data, int32_t index, int32_t available)
{
    ShaderPropertyValue v;
    v.data = data;
    v.sourceIndex = index;
    v.available = available;
    v.sourceKind = ShaderPropertyValue::kBuiltin;
    return v;
}
} // namespace

ShaderPropertyValue PropertySheetPair::FindFloat(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                                                 int32_t nameID, const BuiltinShaderValueBlock* builtins)
{
    if ((uint32_t(nameID) & kBuiltinTagMask) == kBuiltinVectorTag && nameID != -1 && builtins != nullptr)
    {
        const int index = int(uint32_t(nameID) & 0x3FFFFFFFu);
        if (index < kBuiltinVectorCount)
            return Builtin(reinterpret_cast<const uint8_t*>(&builtins->vectors[index]), index, 1);
    }
    return FindInSheets(first, second, nameID, kShaderPropFloat);
}

ShaderPropertyValue PropertySheetPair::FindVector(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                                                  int32_t nameID, const BuiltinShaderValueBlock* builtins)
{
    if ((uint32_t(nameID) & kBuiltinTagMask) == kBuiltinVectorTag && nameID != -1 && builtins != nullptr)
    {
        const int index = int(uint32_t(nameID) & 0x3FFFFFFFu);
        if (index < kBuiltinVectorCount)
            return Builtin(reinterpret_cast<const uint8_t*>(&builtins->vectors[index]), index,
                           kBuiltinVectorCount - index);
    }
    return FindInSheets(first, second, nameID, kShaderPropVector);
}

ShaderPropertyValue PropertySheetPair::FindMatrix(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                                                  int32_t nameID, const BuiltinShaderValueBlock* builtins)
{
    if ((uint32_t(nameID) & kBuiltinTagMask) == kBuiltinMatrixTag && builtins != nullptr)
    {
        const int index = int(uint32_t(nameID) & 0x3FFFFFFFu);
        if (index < kBuiltinMatrixCount)
            return Builtin(reinterpret_cast<const uint8_t*>(&builtins->matrices[index]), index,
                           kBuiltinMatrixCount - index);
    }
    return FindInSheets(first, second, nameID, kShaderPropMatrix);
}

ShaderPropertyValue PropertySheetPair::FindTexture(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                                                   int32_t nameID, const BuiltinShaderValueBlock* builtins)
{
    if (nameID != -1 && (uint32_t(nameID) & kBuiltinTagMask) == kBuiltinTextureTag && builtins != nullptr)
    {
        const int index = int(uint32_t(nameID) & 0x3FFFFFFFu);
        if (index < kBuiltinTextureCount)
            return Builtin(reinterpret_cast<const uint8_t*>(&builtins->textures[index]), index, 1);
    }
    return FindInSheets(first, second, nameID, kShaderPropTexture);
}

ShaderPropertyValue PropertySheetPair::FindBuffer(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                                                  int32_t nameID)
{
    return FindInSheets(first, second, nameID, kShaderPropBuffer);
}

void MakeTextureBinding(const ShaderPropertyValue& texture, int32_t index, int32_t samplerIndex, int32_t dimension,
                        GfxTextureParam& out)
{
    out = GfxTextureParam();
    if (texture.data != nullptr)
        std::memcpy(&out.textureID.m_ID, texture.data, sizeof(out.textureID.m_ID));
    out.bindIndex = index;
    out.samplerIndex = samplerIndex;
    out.dimension = dimension;
}
