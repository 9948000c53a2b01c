#include "Runtime/GfxDevice/opengles/TextureGLES.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/NativeResourceMap.h"
#include "Runtime/GfxDevice/opengles/GLDispatch.h"

int MipCountForSize(int width, int height, int depth)
{
    int size = std::max({width, height, depth, 1});
    int count = 1;
    while (size > 1)
    {
        size >>= 1;
        ++count;
    }
    return count;
}

TextureGLES* GetTextureGLES(TextureID id)
{
    return reinterpret_cast<TextureGLES*>(NativeResourceMap::GetResource(id).resource);
}

void SetTextureGLES(TextureID id, TextureGLES* record)
{
    NativeResourceMap::UpdateResource(id, reinterpret_cast<intptr_t>(record), record != nullptr ? record->target : 0);
}

TextureGLES* GetOrCreateTextureGLES(GLenum target, TextureID id)
{
    if (id.m_ID > NativeResourceMap::kMaxResourceID)
    {
        GetTextureGLES(id); // logs the identifier as out of range
        return nullptr;
    }
    TextureGLES* record = GetTextureGLES(id);
    if (record == nullptr)
    {
        record = BRUME_NEW(TextureGLES, kMemGfxDevice)();
        SetTextureGLES(id, record);
    }
    if (record->name == 0)
    {
        record->name = GLDispatch::s_Current->GenTexture();
        record->target = target;
    }
    return record;
}

void ReleaseTextureGLES(TextureID id)
{
    TextureGLES* record = GetTextureGLES(id);
    if (record == nullptr)
        return;
    SetTextureGLES(id, nullptr);
    BRUME_DELETE(record, kMemGfxDevice);
}
