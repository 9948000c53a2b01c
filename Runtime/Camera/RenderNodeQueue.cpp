#include "Runtime/Camera/RenderNodeQueue.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Jobs/JobRanges.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
struct TypeEntry
{
    RenderNodePrepareFunction mainThread = nullptr;
    RenderNodePrepareFunction job = nullptr;
    RenderNodeBeginFunction begin = nullptr;
    RenderNodeEndFunction end = nullptr;
};
TypeEntry g_Types[RenderNodeQueue::kRendererTypeSlots];

// The record of the preparation job running on this thread: AddNode and
// Allocate of its queue write at its output position and into its pages.
thread_local RenderNodePrepareRecord* t_JobRecord = nullptr;

// Types without prepare functions: every entry goes to the main thread.
void DefaultJobPrepare(RenderNodePrepareRecord& record)
{
    const int type = record.CurrentType();
    while (record.position < record.end && record.CurrentType() == type)
        RenderNodeQueue::DeferToMainThread(record);
}

// The renderer adds its own node.
void DefaultMainThreadPrepare(RenderNodePrepareRecord& record)
{
    const int type = record.CurrentType();
    while (record.position < record.end && record.CurrentType() == type)
    {
        BaseRenderer* renderer = record.CurrentRenderer();
        const int node = renderer != nullptr ? renderer->FillRenderNode(*record.queue, 0.0f) : -1;
        if (node >= 0)
            record.outputPosition = node + 1;
        ++record.position;
    }
}

RenderNodePrepareFunction MainThreadFunction(int type)
{
    return g_Types[type].mainThread != nullptr ? g_Types[type].mainThread : DefaultMainThreadPrepare;
}

RenderNodePrepareFunction JobFunction(int type)
{
    return g_Types[type].mainThread != nullptr && g_Types[type].job != nullptr ? g_Types[type].job
                                                                               : DefaultJobPrepare;
}

struct PrepareJobData
{
    RenderNodePrepareRecord record;
    dynamic_array<uint32_t> deferred{kMemTempJobAlloc};
};

void PrepareJob(void* userData)
{
    RenderNodePrepareRecord& record = static_cast<PrepareJobData*>(userData)->record;
    t_JobRecord = &record;
    while (record.position < record.end)
    {
        const size_t before = record.position;
        JobFunction(record.CurrentType())(record);
        if (record.position == before) // a function that took nothing: skip the entry
            ++record.position;
    }
    t_JobRecord = nullptr;
}
} // namespace

BaseRenderer* RenderNodePrepareRecord::CurrentRenderer() const
{
    return scene->GetNode(visible[position]).renderer;
}

int RenderNodePrepareRecord::CurrentType() const
{
    const BaseRenderer* renderer = CurrentRenderer();
    return renderer != nullptr ? int(renderer->GetRendererType()) % RenderNodeQueue::kRendererTypeSlots : 0;
}

RenderNodeQueue::RenderNodeQueue() : m_Nodes(kMemRenderer)
{
    m_PageAllocator.Init("RenderNodeQueue", kMemTempJobAlloc);
}

void RenderNodeQueue::RegisterRendererType(int type, RenderNodePrepareFunction mainThread,
                                           RenderNodePrepareFunction job, RenderNodeBeginFunction begin,
                                           RenderNodeEndFunction end)
{
    if (type >= 0 && type < kRendererTypeSlots)
        g_Types[type] = TypeEntry{mainThread, job, begin, end};
}

void RenderNodeQueue::DeferToMainThread(RenderNodePrepareRecord& record)
{
    if (record.deferred != nullptr)
        record.deferred->push_back(uint32_t(record.position));
    ++record.position;
}

size_t RenderNodeQueue::PrepareNodes(RendererScene& scene, const int32_t* visible, size_t count)
{
    const size_t base = m_Nodes.size();
    if (count == 0)
        return 0;
    void* typeData[kRendererTypeSlots] = {};
    for (int t = 0; t < kRendererTypeSlots; ++t)
        if (g_Types[t].begin != nullptr)
            typeData[t] = g_Types[t].begin(*this);

    // Nodes are written in place: room for one per entry.
    RenderNode zero;
    std::memset(&zero, 0, sizeof(zero));
    m_Nodes.resize_initialized(base + count, zero);
    JobRange ranges[kMaxJobRanges];
    const int jobCount = JobComputeRanges(ranges, int(count), 128);
    PrepareJobData jobs[kMaxJobRanges];
    JobCompletionHandle handles[kMaxJobRanges];
    for (int j = 0; j < jobCount; ++j)
    {
        RenderNodePrepareRecord& record = jobs[j].record;
        record.queue = this;
        record.scene = &scene;
        record.visible = visible;
        record.position = size_t(ranges[j].startIndex);
        record.end = size_t(ranges[j].startIndex + ranges[j].itemCount);
        record.outputPosition = int32_t(base + size_t(ranges[j].startIndex));
        record.jobIndex = j;
        record.jobPhase = true;
        record.deferred = &jobs[j].deferred;
        record.pages.Init(&m_PageAllocator);
        if (JobSystem::Exists())
            JobScheduleSingle(handles[j], PrepareJob, &jobs[j]);
        else
            PrepareJob(&jobs[j]);
    }
    JobCompletionHandle::WaitForAll(handles, jobCount);

    int32_t written[kMaxJobRanges];
    for (int j = 0; j < jobCount; ++j)
        written[j] = jobs[j].record.outputPosition - int32_t(base + size_t(ranges[j].startIndex));
    JobRange shifted[kMaxJobRanges];
    for (int j = 0; j < jobCount; ++j)
    {
        shifted[j] = ranges[j];
        shifted[j].startIndex += int64_t(base);
    }
    CompactJobOutput(shifted, written, jobCount);

    // The main thread prepares what the jobs handed over, in order.
    for (int j = 0; j < jobCount; ++j)
        for (uint32_t position : jobs[j].deferred)
        {
            RenderNodePrepareRecord record;
            record.queue = this;
            record.scene = &scene;
            record.visible = visible;
            record.position = position;
            record.end = position + 1;
            record.outputPosition = int32_t(m_Nodes.size());
            record.jobIndex = j;
            MainThreadFunction(record.CurrentType())(record);
        }
    for (int t = 0; t < kRendererTypeSlots; ++t)
        if (g_Types[t].end != nullptr)
            g_Types[t].end(typeData[t]);
    return m_Nodes.size() - base;
}

// Job j wrote written[j] nodes from its range start: the gaps are filled
// with nodes taken from the back, and the array ends after the last one.
void RenderNodeQueue::CompactJobOutput(const JobRange* ranges, int32_t* written, int count)
{
    int last = count - 1;
    for (int i = 0; i < count; ++i)
    {
        const int64_t gapEnd = i + 1 < count ? ranges[i + 1].startIndex : ranges[i].startIndex + written[i];
        while (i + 1 < count && ranges[i].startIndex + written[i] < gapEnd)
        {
            while (last > i && written[last] == 0)
                --last;
            if (last <= i)
                break;
            --written[last];
            m_Nodes[size_t(ranges[i].startIndex + written[i])] =
                m_Nodes[size_t(ranges[last].startIndex + written[last])];
            ++written[i];
        }
    }
    int64_t end = count > 0 ? ranges[0].startIndex : int64_t(m_Nodes.size());
    for (int i = 0; i < count; ++i)
        if (written[i] > 0)
            end = ranges[i].startIndex + written[i];
    m_Nodes.resize_uninitialized(size_t(end));
}

RenderNodeQueue::~RenderNodeQueue()
{
    Cleanup();
}

int RenderNodeQueue::AddNode()
{
    if (t_JobRecord != nullptr && t_JobRecord->queue == this)
    {
        const int index = t_JobRecord->outputPosition++;
        std::memset(&m_Nodes[size_t(index)], 0, sizeof(RenderNode));
        return index;
    }
    RenderNode node;
    std::memset(&node, 0, sizeof(node));
    m_Nodes.push_back(node);
    return int(m_Nodes.size() - 1);
}

void* RenderNodeQueue::Allocate(PagedBuffer& pages, size_t size, size_t alignment)
{
    if (size > kPageSize)
        return nullptr;
    size_t at = (size_t(pages.used) + alignment - 1) & ~(alignment - 1);
    if (pages.page == nullptr || at + size > pages.capacity)
    {
        pages.NextPage(uint32_t(kPageSize));
        at = 0;
    }
    if (pages.page == nullptr)
        return nullptr;
    pages.used = uint32_t(at + size);
    return pages.page + at;
}

void* RenderNodeQueue::Allocate(size_t size, size_t alignment)
{
    if (t_JobRecord != nullptr && t_JobRecord->queue == this)
        return Allocate(t_JobRecord->pages, size, alignment);
    if (m_Pages.allocator == nullptr)
    {
        m_Pages.Clear();
        m_Pages.allocator = &m_PageAllocator;
    }
    return Allocate(m_Pages, size, alignment);
}

void RenderNodeQueue::Cleanup()
{
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        RenderNode& node = m_Nodes[i];
        if (node.cleanup != nullptr)
            node.cleanup(*this, int(i));
        for (int s = 0; s < node.sheetCount; ++s)
            if (node.sheets[s] != nullptr)
                node.sheets[s]->Release();
    }
    m_Nodes.clear();
    m_Pages.Clear();
    m_PageAllocator.FreeAllPages();
}

void FillCommonRenderNode(const BaseRenderer& renderer, RenderNode& node, float lodFade)
{
    BaseRenderer& r = const_cast<BaseRenderer&>(renderer);
    const TransformInfo& info = r.GetTransformInfoRaw();
    node.worldMatrix = info.worldMatrix;
    node.prevWorldMatrix = info.prevWorldMatrix;
    node.worldAABB = info.worldAABB;
    node.transformType = info.transformType;
    node.firstSubMesh = renderer.GetStaticBatchInfo().firstSubMesh;
    node.subMeshCount = renderer.GetStaticBatchInfo().subMeshCount;
    node.sortingValue = renderer.GetSortingValue(0);
    node.lightmapIndex = renderer.GetLightmapIndex(0);
    node.realtimeLightmapIndex = renderer.GetLightmapIndex(1);
    node.lightmapScaleOffset = renderer.GetLightmapScaleOffset(0);
    node.realtimeLightmapScaleOffset = renderer.GetLightmapScaleOffset(1);
    node.rendererFlags = renderer.GetFlags();
    node.renderingLayerMask = renderer.GetRenderingLayerMask();
    node.layer = renderer.GetLayer();
    node.lodFade = lodFade;
    node.meshID = 0;
    node.flags = 0;
    node.renderer = &renderer;
}

void SetRenderNodeSheets(RenderNodeQueue& queue, RenderNode& node, ShaderPropertySheet* const* sheets, int count)
{
    node.sheets = count > 0 ? static_cast<ShaderPropertySheet**>(queue.Allocate(sizeof(void*) * size_t(count), 8))
                            : nullptr;
    node.sheetCount = node.sheets != nullptr ? count : 0;
    for (int i = 0; i < node.sheetCount; ++i)
    {
        node.sheets[i] = sheets[i];
        if (sheets[i] != nullptr)
            sheets[i]->AddRef();
    }
}
