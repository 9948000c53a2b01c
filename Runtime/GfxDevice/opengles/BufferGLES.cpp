#include "Runtime/GfxDevice/opengles/BufferGLES.h"

#include "Runtime/GfxDevice/opengles/BufferManagerGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"

namespace
{
constexpr uint32_t kUsageVertex = 0x1;
constexpr uint32_t kUsageIndex = 0x2;
constexpr uint32_t kUsageComputeKinds = 0x7C;
} // namespace

uint32_t BufferGLES::UsageFor(const GfxBufferDesc& desc)
{
    const uint32_t flags = desc.target;
    const uint32_t mode = desc.mode;
    if (flags & kUsageComputeKinds)
        return kDataBufferUsageCompute;
    if (flags & kUsageIndex)
        return mode < 3 ? mode + 4 : 5;
    if (flags & kUsageVertex)
        return mode < 4 ? mode : 1;
    return 0;
}

BufferGLES::BufferGLES(const GfxBufferDesc& desc) : GfxBuffer(desc), usage(UsageFor(desc)), staging(kMemGfxDevice)
{
}

BufferGLES::~BufferGLES()
{
    if (store != nullptr)
        store->Release();
    if (counterStore != nullptr)
        counterStore->Release();
}

DataBufferGLES* BufferGLES::EnsureStore(DataBufferGLES*& slot, uint64_t size, uint32_t storeUsage)
{
    if (slot != nullptr && (slot->size < size || slot->IsInFlight()))
    {
        slot->Release();
        slot = nullptr;
    }
    if (slot == nullptr)
        slot = GetBufferManager().Acquire(size, storeUsage, (m_Desc.target & kUsageComputeKinds) != 0);
    if (storeUsage == 3)
        slot->EnsureSize(size);
    return slot;
}

void BufferGLES::SetData(const void* data)
{
    EnsureStore(store, m_Desc.size, usage);
    if (m_Desc.target & 0x30)
        EnsureStore(counterStore, 4, kDataBufferUsageCompute);
    if (data != nullptr)
    {
        EnsureStore(store, m_Desc.size, usage);
        store->Upload(0, m_Desc.size, data);
    }
}
