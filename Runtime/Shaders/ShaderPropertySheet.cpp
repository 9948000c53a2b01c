#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>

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
