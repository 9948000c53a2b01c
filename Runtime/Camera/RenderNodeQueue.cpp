#include "Runtime/Camera/RenderNodeQueue.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

RenderNodeQueue::RenderNodeQueue() : m_Nodes(kMemRenderer), m_Pages(kMemRenderer)
{
}

RenderNodeQueue::~RenderNodeQueue()
{
    Cleanup();
}

int RenderNodeQueue::AddNode()
{
    RenderNode node;
    std::memset(&node, 0, sizeof(node));
    m_Nodes.push_back(node);
    return int(m_Nodes.size() - 1);
}

void* RenderNodeQueue::Allocate(size_t size, size_t alignment)
{
    if (size > kPageSize)
        return nullptr;
    size_t at = (m_PageUsed + alignment - 1) & ~(alignment - 1);
    if (m_Pages.empty() || at + size > kPageSize)
    {
        m_Pages.push_back(static_cast<uint8_t*>(BRUME_MALLOC_ALIGNED(kMemTempJobAlloc, kPageSize, 64)));
        at = 0;
    }
    m_PageUsed = at + size;
    return m_Pages.back() + at;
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
    for (uint8_t* page : m_Pages)
        BRUME_FREE(kMemTempJobAlloc, page);
    m_Pages.clear();
    m_PageUsed = kPageSize;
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
