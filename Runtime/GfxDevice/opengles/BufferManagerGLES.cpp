#include "Runtime/GfxDevice/opengles/BufferManagerGLES.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/GLDispatch.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

namespace
{
BufferManagerGLES* g_BufferManager = nullptr;

bool StoreBySize(const DataBufferGLES* store, uint64_t size)
{
    return store->size < size;
}
} // namespace

BufferManagerGLES& GetBufferManager()
{
    if (g_BufferManager == nullptr)
        g_BufferManager = BRUME_NEW(BufferManagerGLES, kMemGfxDevice)();
    return *g_BufferManager;
}

void DestroyBufferManager()
{
    BRUME_DELETE(g_BufferManager, kMemGfxDevice);
    g_BufferManager = nullptr;
}

BufferManagerGLES::BufferManagerGLES() : m_InFlight(kMemGfxDevice), m_Fences(kMemGfxDevice)
{
    for (dynamic_array<DataBufferGLES*>& list : m_Free)
        list = dynamic_array<DataBufferGLES*>(kMemGfxDevice);
}

BufferManagerGLES::~BufferManagerGLES()
{
    ReleaseAll();
    GLDispatch* api = GLDispatch::s_Current;
    for (Fence& fence : m_Fences)
        if (api != nullptr)
            api->glDeleteSync(fence.sync);
}

void BufferManagerGLES::DeleteStore(DataBufferGLES* store)
{
    BRUME_DELETE(store, kMemGfxDevice);
}

void BufferManagerGLES::InsertFree(DataBufferGLES* store)
{
    dynamic_array<DataBufferGLES*>& list = m_Free[store->usage < kDataBufferUsageCount ? store->usage : 0];
    list.insert(std::upper_bound(list.begin(), list.end(), store,
                                 [](const DataBufferGLES* a, const DataBufferGLES* b) { return a->size < b->size; }),
                store);
}

DataBufferGLES* BufferManagerGLES::Acquire(uint64_t size, uint32_t usage, bool zeroFill)
{
    const uint64_t minimum = GraphicsCapsGLES::s_Current->minBufferSize;
    if (usage < kDataBufferUsageCount)
    {
        dynamic_array<DataBufferGLES*>& list = m_Free[usage];
        auto found = std::lower_bound(list.begin(), list.end(), size, StoreBySize);
        const uint64_t limit = usage == kDataBufferUsageCompute ? size : std::max(size * 3 / 2, minimum);
        if (found != list.end() && (*found)->size <= limit)
        {
            DataBufferGLES* store = *found;
            list.erase(found);
            if (zeroFill)
                GLDispatch::s_Current->ClearBuffer(store->name, DataBufferGLES::TargetForUsage(usage), 0,
                                                   GLsizeiptr(size));
            return store;
        }
    }
    const uint64_t storeSize = usage == kDataBufferUsageCompute ? size : std::max(size, minimum);
    return BRUME_NEW(DataBufferGLES, kMemGfxDevice)(*this, storeSize, usage, zeroFill);
}

void BufferManagerGLES::Release(DataBufferGLES* store)
{
    if (store == nullptr)
        return;
    if (store->IsInFlight())
        m_InFlight.push_back(store);
    else
        InsertFree(store);
}

void BufferManagerGLES::NextFrame()
{
    GLDispatch& api = *GLDispatch::s_Current;
    if (GraphicsCapsGLES::s_Current->hasFenceSync)
    {
        size_t done = 0;
        while (done < m_Fences.size() &&
               api.glClientWaitSync(m_Fences[done].sync, 0, 0) == GL_ALREADY_SIGNALED)
        {
            lastCompleted = m_Fences[done].frame;
            api.glDeleteSync(m_Fences[done].sync);
            ++done;
        }
        m_Fences.erase(m_Fences.begin(), m_Fences.begin() + done);
        m_Fences.push_back({api.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0), frame});
    }
    else
    {
        // The GPU is taken to finish a frame within the four-frame start gap.
        ++lastCompleted;
    }
    ++frame;
    for (size_t i = 0; i < m_InFlight.size();)
    {
        DataBufferGLES* store = m_InFlight[i];
        if (store->IsInFlight())
        {
            ++i;
            continue;
        }
        m_InFlight[i] = m_InFlight.back();
        m_InFlight.pop_back();
        InsertFree(store);
    }
    if (frame % 10 == 0)
        Purge();
}

void BufferManagerGLES::Purge()
{
    for (dynamic_array<DataBufferGLES*>& list : m_Free)
    {
        for (size_t i = 0; i < list.size();)
        {
            DataBufferGLES* store = list[i];
            // Large stores age faster: 300000 bytes or more live about 9 frames unused.
            const float age = float(frame - store->useFrame) + std::min(float(store->size) * 0.00016666666f, 50.0f);
            if (age >= 59.0f && !store->IsInFlight())
            {
                list.erase(list.begin() + i);
                DeleteStore(store);
                continue;
            }
            ++i;
        }
    }
}

void BufferManagerGLES::ReleaseAll()
{
    for (DataBufferGLES* store : m_InFlight)
        DeleteStore(store);
    m_InFlight.clear();
    for (dynamic_array<DataBufferGLES*>& list : m_Free)
    {
        for (DataBufferGLES* store : list)
            DeleteStore(store);
        list.clear();
    }
}
