#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"

#include "Runtime/Allocator/MemoryMacros.h"

VertexDeclaration* VertexDeclarationCacheGLES::CreateDeclaration(const ChannelInfoArray& channels)
{
    VertexDeclaration* declaration = BRUME_NEW_ALIGNED(VertexDeclarationGLES, kMemGfxDevice, 16)(channels);
    m_Made.push_back(declaration);
    return declaration;
}

void VertexDeclarationCacheGLES::DestroyAll()
{
    Clear();
    for (VertexDeclaration* declaration : m_Made)
        DestroyDeclaration(declaration);
    m_Made.clear();
}

void VertexDeclarationCacheGLES::DestroyDeclaration(VertexDeclaration* declaration)
{
    if (declaration == nullptr)
        return;
    BRUME_DELETE(static_cast<VertexDeclarationGLES*>(declaration), kMemGfxDevice);
}
