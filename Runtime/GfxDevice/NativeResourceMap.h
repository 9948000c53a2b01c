#pragma once
// Texture identifier -> the backend's native resource, for every thread.
// 1024 blocks of 1024 entries, each block made on its first write. Blocks and
// entries are published with release and read with acquire, so a reader on
// another thread sees an entry only once it is complete.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct NativeResourceEntry
{
    intptr_t resource; // native texture (0 = none)
    uint32_t target;   // texture target of the OpenGL ES backend
};

namespace NativeResourceMap
{
constexpr uint32_t kMaxResourceID = 0xFFFFF;
constexpr uint32_t kBlockCount = 1024;
constexpr uint32_t kBlockSize = 1024;

// Flag bit 0 set: blocks are released by ReleaseAll, not by Destroy.
void Init(uint32_t flags);
// The entry of an identifier ({0, 0} when never written); logs
// "Resource ID out of range in GetResource: ..." above kMaxResourceID.
NativeResourceEntry GetResource(TextureID id);
// Logs "... in UpdateResource ..." above kMaxResourceID and changes nothing.
void UpdateResource(TextureID id, intptr_t resource, uint32_t target = 0);
void ReleaseAll();
void Destroy();
} // namespace NativeResourceMap

// Texture identifiers of the process, first id 11.
namespace TextureIDAllocator
{
void Init(uint32_t firstID, uint32_t configuration);
TextureID Alloc();
void Free(TextureID id);
// Forget every identifier (start-up cleanup).
void Reset();
void Destroy();
} // namespace TextureIDAllocator

// Rebuilds GPU resources after a lost context (flags 7 from the OpenGL ES
// backend): bit 2 textures, bit 1 shaders (not possible here: logs), bit 0
// render textures.
void ReloadDeviceResources(uint32_t flags);
