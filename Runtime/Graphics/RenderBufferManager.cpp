#include "Runtime/Graphics/RenderBufferManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <xxhash.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/hash_map.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
constexpr uint32_t kPoolHashSeed = 0x8F37154B;

struct DescriptorHash
{
    uint32_t operator()(const RenderTextureDescriptor& d) const { return XXH32(&d, sizeof(d), kPoolHashSeed); }
};
struct DescriptorEqual
{
    bool operator()(const RenderTextureDescriptor& a, const RenderTextureDescriptor& b) const
    {
        return std::memcmp(&a, &b, sizeof(a)) == 0;
    }
};

struct BufferKey
{
    uint64_t size;
    uint32_t target;
    uint32_t mode;
};
static_assert(sizeof(BufferKey) == 16, "buffer keys hash as 16 bytes");
struct BufferKeyHash
{
    uint32_t operator()(const BufferKey& k) const { return XXH32(&k, sizeof(k), kPoolHashSeed); }
};
struct BufferKeyEqual
{
    bool operator()(const BufferKey& a, const BufferKey& b) const
    {
        return a.size == b.size && a.target == b.target && a.mode == b.mode;
    }
};

struct BufferEntry
{
    BufferEntry* prev = nullptr;
    BufferEntry* next = nullptr;
    int32_t frameStamp = 0;
    GfxBuffer* buffer = nullptr;
};

// Circular lists: the head is the newest entry, its predecessor the oldest.
template<class Entry>
void InsertNewest(Entry*& head, Entry* e)
{
    if (head == nullptr)
    {
        e->prev = e->next = e;
    }
    else
    {
        e->next = head;
        e->prev = head->prev;
        head->prev->next = e;
        head->prev = e;
    }
    head = e;
}

// Unlinks e; answers whether the list is now empty.
template<class Entry>
bool Remove(Entry*& head, Entry* e)
{
    if (e->next == e)
    {
        head = nullptr;
        e->prev = e->next = nullptr;
        return true;
    }
    e->prev->next = e->next;
    e->next->prev = e->prev;
    if (head == e)
        head = e->next;
    e->prev = e->next = nullptr;
    return false;
}

void InUseLink(RenderBufferEntry& head, RenderBufferEntry* e)
{
    e->next = head.next;
    e->prev = &head;
    head.next->prev = e;
    head.next = e;
}

void InUseUnlink(RenderBufferEntry* e)
{
    e->prev->next = e->next;
    e->next->prev = e->prev;
    e->prev = e->next = nullptr;
}

RenderTexture* TextureOf(const RenderBufferEntry* e)
{
    Object* o = Object::FindObjectByInstanceId(e->instanceID);
    return o != nullptr ? static_cast<RenderTexture*>(o) : nullptr;
}

void DestroyTemporary(RenderBufferEntry* e)
{
    if (RenderTexture* t = TextureOf(e))
    {
        t->m_TemporaryEntry = nullptr;
        t->PrepareForDestroy();
        Object::DestroyAndFree(t);
    }
    BRUME_DELETE(e, kMemTexture);
}

// A requested side below 1 against the camera target's side; the divisor is
// negated in 64 bits (INT_MIN has no 32-bit negation). Never below 1.
int CameraRelativeSize(int requested, int targetSize)
{
    const int64_t size = requested < 0 ? int64_t(targetSize) / -int64_t(requested) : int64_t(targetSize);
    return int(std::max<int64_t>(size, 1));
}

// Colour, resolved colour and depth.
constexpr uint32_t kAllSurfaces = 14;

bool IsPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

RenderBufferManager* g_Manager = nullptr;
} // namespace

struct RenderBufferManager::Maps
{
    core::hash_map<RenderTextureDescriptor, RenderBufferEntry*, DescriptorHash, DescriptorEqual> textures{kMemTexture};
    core::hash_map<BufferKey, BufferEntry*, BufferKeyHash, BufferKeyEqual> buffers{kMemGfxDevice};
};

RenderBufferManager::RenderBufferManager() : m_Maps(BRUME_NEW(Maps, kMemTexture)())
{
    m_InUse.prev = m_InUse.next = &m_InUse;
}

RenderBufferManager::~RenderBufferManager()
{
    Cleanup();
    BRUME_DELETE(m_Maps, kMemTexture);
}

RenderBufferManager& GetRenderBufferManager()
{
    if (g_Manager == nullptr)
        g_Manager = BRUME_NEW(RenderBufferManager, kMemTexture)();
    return *g_Manager;
}

void DestroyRenderBufferManager()
{
    if (g_Manager != nullptr)
        BRUME_DELETE(g_Manager, kMemTexture);
    g_Manager = nullptr;
}

void GarbageCollectTemporaryRenderTextures(int frames)
{
    if (g_Manager != nullptr)
        g_Manager->GarbageCollect(frames);
}

RenderTexture* RenderBufferManager::GetTempBufferLegacy(int width, int height, int depth, int colorFormat,
                                                        int colorSpaceMode, uint32_t flags, int msaaSamples,
                                                        uint32_t lastField, int volumeDepth)
{
    RenderTextureDescriptor d;
    d.width = width;
    d.height = height;
    d.antiAliasing = msaaSamples;
    d.volumeDepth = volumeDepth;
    d.colorFormat = colorFormat;
    d.depthFormat = depth;
    d.dimension = (flags & 0x1) != 0 ? 4 : (flags & 0x20) != 0 ? 5 : 2;
    d.shadowSamplingMode = 2;
    d.vrUsage = 0;
    d.memoryless = lastField;
    uint32_t f = kRTAllowVerticalFlip;
    if (flags & 0x100)
        f |= kRTMipMap;
    if ((flags & 0x200) == 0)
        f |= kRTAutoGenerateMips;
    if (colorSpaceMode != 1)
        f |= kRTSRGB;
    if (flags & 0x10)
        f |= kRTRandomWrite;
    if (flags & 0x2)
        f |= kRTCreatedFromScript;
    if (flags & 0x4)
        f |= kRTDepthSurfaceOption;
    if (flags & 0x40)
        f |= kRTDynamicallyScalable;
    if (flags & 0x80)
        f |= kRTBindMS;
    d.flags = f;
    return GetTempBuffer(d);
}

RenderTexture* RenderBufferManager::GetTempBuffer(RenderTextureDescriptor desc)
{
    GfxDevice* device = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
    const int hdrFormat = device != nullptr ? device->GetDefaultHDRRenderTextureFormat() : 9;
    if (device != nullptr && desc.colorFormat == 7)
        desc.colorFormat = device->GetDefaultRenderTextureFormat();
    else if (device != nullptr && desc.colorFormat == 9)
        desc.colorFormat = hdrFormat;
    if (PlayerSettingsActiveColorSpace() != 1 || desc.colorFormat == hdrFormat)
        desc.flags &= ~kRTSRGB;
    if (desc.width < 1 || desc.height < 1)
    {
        // Sizes relative to the camera being rendered: -n is its target
        // size divided by n, anything else the size itself.
        RenderManager* manager = GetRenderManagerPtr();
        if (desc.dimension == 4 || manager == nullptr || manager->GetCurrentCamera() == nullptr)
            return nullptr;
        desc.width = CameraRelativeSize(desc.width, manager->GetCurrentCameraTargetWidth());
        desc.height = CameraRelativeSize(desc.height, manager->GetCurrentCameraTargetHeight());
    }
    if (desc.dimension == 4 && (desc.width != desc.height || !IsPowerOfTwo(desc.width)))
        return nullptr;
    if (desc.antiAliasing < 1)
        return nullptr;
    RenderTexture::SanitizeDesc(desc);
    const bool valid = device != nullptr && RenderTexture::ValidateDesc(desc, *device, GetGraphicsCaps(), nullptr);

    RenderTexture* texture = nullptr;
    for (auto found = m_Maps->textures.find(desc); found != m_Maps->textures.end();
         found = m_Maps->textures.find(desc))
    {
        RenderBufferEntry* e = found->second;
        if (Remove(found->second, e))
            m_Maps->textures.erase(found);
        texture = TextureOf(e);
        if (texture == nullptr)
        {
            // Destroyed while it waited (a scene unload): forget its record.
            BRUME_DELETE(e, kMemTexture);
            continue;
        }
        e->waiting = false;
        InUseLink(m_InUse, e);
        GLTextureSettings& s = texture->GetSettings();
        s.Reset();
        s.m_Aniso = 0;
        s.m_WrapU = s.m_WrapV = s.m_WrapW = 1;
        texture->ApplySettings();
        const bool fromScript = (desc.flags & kRTCreatedFromScript) != 0;
        texture->SetCreatedFromScript(fromScript);
        if (fromScript)
            texture->DiscardContents(true, true);
        texture->SetFlippedTexelSize(texture->NeedsProjectionFlip());
        texture->UpdateSurfaces(kAllSurfaces, 0, 1, false, 1.0f);
        return texture;
    }

    ++m_CreatedCount;
    texture = static_cast<RenderTexture*>(Object::Produce(TypeOf<RenderTexture>(), TypeOf<RenderTexture>(), 0,
                                                          kMemTexture, kCreateObjectDefault));
    texture->ResetToDefaults();
    texture->SetHideFlags(61);
    char name[64];
    std::snprintf(name, sizeof(name), "TempBuffer %d %ix%i", m_CreatedCount, desc.width, desc.height);
    texture->SetName(name);
    texture->SetRenderTextureDesc(desc);
    texture->SetUseDynamicScale((desc.flags & kRTDynamicallyScalable) != 0 && GetGraphicsCaps().hasDynamicResolution);
    texture->AfterLoad(kAfterLoadCreated);
    if ((desc.flags & kRTCreatedFromScript) == 0 && valid)
        texture->CreateGPUResources();
    RenderBufferEntry* e = BRUME_NEW(RenderBufferEntry, kMemTexture)();
    e->frameStamp = m_TextureFrame;
    e->instanceID = texture->GetInstanceID();
    texture->m_TemporaryEntry = e;
    InUseLink(m_InUse, e);
    texture->UpdateSurfaces(kAllSurfaces, 0, 1, false, 1.0f);
    return texture;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    RenderBufferEntry* e = texture->m_TemporaryEntry;
    if (e == nullptr)
    {
        LOG_ERROR_OBJ(texture->GetInstanceID(), "Attempting to release a non-temporary RenderTexture as a temporary texture.");
        return;
    }
    if (e->waiting)
        return; // given back twice: it already waits in its free list
    e->frameStamp = m_TextureFrame;
    e->waiting = true;
    InUseUnlink(e);
    InsertNewest(m_Maps->textures[texture->GetDescriptor()], e);
}

void RenderBufferManager::GarbageCollect(int frames)
{
    ++m_TextureFrame;
    dynamic_array<RenderTextureDescriptor> emptied(kMemTempAlloc);
    for (auto& kv : m_Maps->textures)
    {
        RenderBufferEntry*& head = kv.second;
        while (head != nullptr)
        {
            RenderBufferEntry* oldest = head->prev;
            const int age = m_TextureFrame - oldest->frameStamp;
            if (age >= 0 && age <= frames)
                break;
            Remove(head, oldest);
            DestroyTemporary(oldest);
        }
        if (head == nullptr)
            emptied.push_back(kv.first);
    }
    for (const RenderTextureDescriptor& d : emptied)
        m_Maps->textures.erase(d);

    ++m_BufferFrame;
    dynamic_array<BufferKey> emptiedBuffers(kMemTempAlloc);
    for (auto& kv : m_Maps->buffers)
    {
        BufferEntry*& head = kv.second;
        while (head != nullptr)
        {
            BufferEntry* oldest = head->prev;
            const int age = m_BufferFrame - oldest->frameStamp;
            if (age >= 0 && age <= frames)
                break;
            Remove(head, oldest);
            if (IsGfxDevicePresent())
                GetGfxDevice().DeleteBuffer(oldest->buffer);
            BRUME_DELETE(oldest, kMemGfxDevice);
        }
        if (head == nullptr)
            emptiedBuffers.push_back(kv.first);
    }
    for (const BufferKey& k : emptiedBuffers)
        m_Maps->buffers.erase(k);
}

void RenderBufferManager::Cleanup()
{
    for (auto& kv : m_Maps->textures)
        while (kv.second != nullptr)
        {
            RenderBufferEntry* e = kv.second;
            Remove(kv.second, e);
            DestroyTemporary(e);
        }
    m_Maps->textures.clear();
    while (m_InUse.next != &m_InUse)
    {
        RenderBufferEntry* e = m_InUse.next;
        InUseUnlink(e);
        DestroyTemporary(e);
    }
    for (auto& kv : m_Maps->buffers)
        while (kv.second != nullptr)
        {
            BufferEntry* e = kv.second;
            Remove(kv.second, e);
            if (IsGfxDevicePresent())
                GetGfxDevice().DeleteBuffer(e->buffer);
            BRUME_DELETE(e, kMemGfxDevice);
        }
    m_Maps->buffers.clear();
}

int RenderBufferManager::GetWaitingTextureCount() const
{
    int n = 0;
    for (const auto& kv : m_Maps->textures)
    {
        const RenderBufferEntry* e = kv.second;
        do
        {
            ++n;
            e = e->next;
        } while (e != kv.second);
    }
    return n;
}

int RenderBufferManager::GetInUseTextureCount() const
{
    int n = 0;
    for (const RenderBufferEntry* e = m_InUse.next; e != &m_InUse; e = e->next)
        ++n;
    return n;
}

GfxBuffer* RenderBufferManager::GetTempGfxBuffer(uint64_t size, uint32_t target, uint32_t mode)
{
    const BufferKey key{size, target, mode};
    auto found = m_Maps->buffers.find(key);
    if (found != m_Maps->buffers.end())
    {
        BufferEntry* e = found->second;
        if (Remove(found->second, e))
            m_Maps->buffers.erase(found);
        GfxBuffer* buffer = e->buffer;
        BRUME_DELETE(e, kMemGfxDevice);
        return buffer;
    }
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = target;
    desc.mode = mode;
    desc.stride = 0;
    GfxDevice& device = GetGfxDevice();
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
        device.UpdateBuffer(buffer, nullptr, 0);
    return buffer;
}

void RenderBufferManager::ReleaseTempGfxBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    const GfxBufferDesc& desc = buffer->GetDesc();
    BufferEntry* e = BRUME_NEW(BufferEntry, kMemGfxDevice)();
    e->frameStamp = m_BufferFrame;
    e->buffer = buffer;
    InsertNewest(m_Maps->buffers[BufferKey{desc.size, desc.target, desc.mode}], e);
}
