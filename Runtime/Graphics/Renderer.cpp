#include "Runtime/Graphics/Renderer.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/CoreMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectEventList.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Containers/hash_map.h"
#include "Runtime/Graphics/RendererSeams.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "serialize/MathSerializeTraits.h"
#include "serialize/TransferKinds.h"

MessageIdentifier kBecameVisible("OnBecameVisible", MessageIdentifier::kScriptMessage);
MessageIdentifier kBecameInvisible("OnBecameInvisible", MessageIdentifier::kScriptMessage);
MessageIdentifier kWillRenderObject("OnWillRenderObject", MessageIdentifier::kScriptMessage |
                                                              MessageIdentifier::kDontSendToDisabled |
                                                              MessageIdentifier::kTrackedMessage);

namespace
{
// Game object id -> its renderers in the scene; one hierarchy interest per
// game object however many renderers it has.
core::hash_map<int32_t, int32_t>* g_ParentHierarchyCounts = nullptr;
int32_t g_ParentHierarchySystem = -1;
PPtr<Transform> g_IdentityTransform;

core::hash_map<int32_t, int32_t>& ParentHierarchyCounts()
{
    if (g_ParentHierarchyCounts == nullptr)
        g_ParentHierarchyCounts = new core::hash_map<int32_t, int32_t>();
    return *g_ParentHierarchyCounts;
}

void SetParentHierarchyInterest(Renderer& renderer, bool interested)
{
    Transform* transform = renderer.GetGameObject().QueryTransform();
    if (transform == nullptr || g_ParentHierarchySystem == -1)
        return;
    const TransformAccess a = transform->GetHierarchySlot();
    TransformHierarchyChangeDispatch::SetSystemInterested(*a.hierarchy, static_cast<int32_t>(a.index),
                                                          g_ParentHierarchySystem, interested);
}

void OnParentHierarchyChanged(const TransformAccess* transforms, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = transforms[i].hierarchy->transforms[transforms[i].index];
        GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (go == nullptr)
            continue;
        for (size_t c = 0; c < go->GetComponentCount(); ++c)
        {
            Brume::Component* component = go->GetComponentAtIndex(c);
            if (component->Is<Renderer>())
                static_cast<Renderer*>(component)->ResetSortingGroups();
        }
    }
}

void OnLayersChanged(Brume::Component* receiver, int, MessageData&)
{
    Renderer& r = *static_cast<Renderer*>(receiver);
    if (r.IsInScene())
        GetRendererScene().GetNode(r.GetSceneHandle()).layer = r.GetLayer();
}

void OnCullSceneChanged(Brume::Component* receiver, int, MessageData&)
{
    Renderer& r = *static_cast<Renderer*>(receiver);
    // No scene carries a culling mask of its own: every hierarchy has the default.
    if (r.IsInScene())
        GetRendererScene().GetNode(r.GetSceneHandle()).sceneCullingMask = SceneNode::kDefaultSceneCullingMask;
}

Renderer* FindRenderer(GameObject& go)
{
    return static_cast<Renderer*>(go.QueryComponentByType(&Renderer::s_TypeRecord));
}

void SeamSetMaterial(Brume::Component& component, int index, Object* material)
{
    if (!component.Is<Renderer>() || index < 0)
        return;
    Renderer& renderer = static_cast<Renderer&>(component);
    if (renderer.GetMaterialCount() <= index)
        renderer.SetMaterialCount(index + 1);
    renderer.SetMaterialID(material != nullptr ? material->GetInstanceID() : 0, index);
}

bool SeamLocalBounds(GameObject& go, Vector3f& center, Vector3f& extent)
{
    Renderer* renderer = FindRenderer(go);
    if (renderer == nullptr)
        return false;
    const AABB bounds = renderer->GetLocalAABB();
    center = bounds.m_Center;
    extent = bounds.m_Extent;
    return true;
}

int32_t SeamStaticBatchMeshID(GameObject& go)
{
    Renderer* renderer = FindRenderer(go);
    return renderer != nullptr ? renderer->GetStaticBatchMeshID() : 0;
}

void InitializeRendererClass()
{
    RendererSeamHooks& hooks = GetRendererSeamHooks();
    hooks.setMaterial = SeamSetMaterial;
    hooks.localBounds = SeamLocalBounds;
    hooks.staticBatchMeshID = SeamStaticBatchMeshID;
    MessageHandlerRegistry::RegisterHandler(&Renderer::s_TypeRecord, kLayersChanged, OnLayersChanged, nullptr);
    MessageHandlerRegistry::RegisterHandler(&Renderer::s_TypeRecord, kCullSceneChanged, OnCullSceneChanged, nullptr);
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::GetInstance())
        if (g_ParentHierarchySystem == -1)
            g_ParentHierarchySystem = dispatch->RegisterSystem("Renderer::kSystemParentHierarchy",
                                                               kHierarchyChangeParent, OnParentHierarchyChanged);
}

void CleanupRendererClass()
{
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::GetInstance())
        dispatch->UnregisterSystem(g_ParentHierarchySystem);
    g_ParentHierarchySystem = -1;
    g_IdentityTransform = PPtr<Transform>();
    delete g_ParentHierarchyCounts;
    g_ParentHierarchyCounts = nullptr;
}

bool HandlesWillRenderObject(GameObject& go)
{
    const int index = kWillRenderObject.messageIndex;
    return index >= 0 && index < 32 && (go.GetSupportedMessageMask() & (1u << index)) != 0;
}
} // namespace

BRUME_IMPLEMENT_OBJECT_CLASS(Renderer, &Brume::Component::s_TypeRecord, "Renderer", "", 25, true,
                             InitializeRendererClass, nullptr, CleanupRendererClass)

bool IsFiniteAABB(const Vector3f& center, const Vector3f& extent)
{
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(center[i]) || !std::isfinite(extent[i]))
            return false;
    return true;
}

Renderer::Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode)
    : Brume::Component(label, mode), BaseRenderer(type), m_Materials(label), m_PerMaterialProperties(label)
{
}

Renderer::~Renderer()
{
    ReleaseAllPropertySheets();
}

// ---------------------------------------------------------------- scene membership

void Renderer::AfterLoad(AfterLoadMode mode)
{
    Brume::Component::AfterLoad(mode);
    RefreshSceneState();
    m_RegisteredProbeAnchor = 0;
}

void Renderer::UpdateSceneMembership()
{
    GameObject* go = GetGameObjectPtr();
    const bool belongs = m_Enabled && m_RenderingAllowed && go != nullptr && go->IsActiveInHierarchy();
    if (belongs == IsInScene())
        return;
    if (belongs)
        AddToScene();
    else
        RemoveFromScene();
}

void Renderer::RefreshSceneState()
{
    UpdateSceneMembership();
    UpdateSortingKey();
    if (IsInScene())
        WriteNodeFlags();
}

SceneNode& Renderer::GetSceneNode() const
{
    return GetRendererScene().GetNode(m_SceneHandle);
}

void Renderer::WriteNodeFlags()
{
    SceneNode& node = GetSceneNode();
    node.lodIndexAndFlags = (node.lodIndexAndFlags & ~(3u << SceneNode::kShadowCastingShift)) |
                            (uint32_t(GetShadowCastingMode()) << SceneNode::kShadowCastingShift);
    node.dynamicOccludee = GetDynamicOccludee() ? 1 : 0;
}

void Renderer::AddToScene()
{
    RendererScene& scene = GetRendererScene();
    m_SceneHandle = scene.AddRenderer(this);
    if (m_SceneHandle == -1)
        return; // deferred: the scene refreshes this renderer later
    GameObject& go = GetGameObject();
    SceneNode& node = scene.GetNode(m_SceneHandle);
    node.layer = GetLayer();
    OnMessageMaskChanged(go.GetSupportedMessageMask());
    WriteNodeFlags();
    // No level-of-detail group claims renderers yet.
    node.lodSourceSlot = 0;
    node.lodIndexAndFlags &= ~SceneNode::kLodGroupIndexMask;
    node.lodMask = 0;
    TextureStreamingManager::TryAddRenderer(*this);
    m_LastTransformUpdateFrame = -1;
    GetRendererUpdateManager().AddRenderer(*this);

    core::hash_map<int32_t, int32_t>& counts = ParentHierarchyCounts();
    auto it = counts.find(go.GetInstanceID());
    if (it == counts.end())
    {
        counts.insert(std::make_pair(go.GetInstanceID(), 1));
        SetParentHierarchyInterest(*this, true);
    }
    else
        ++it->second;
    OnAddedToScene();
    node.sceneCullingMask = SceneNode::kDefaultSceneCullingMask;
}

void Renderer::RemoveFromScene()
{
    if (!IsInScene())
        return;
    TextureStreamingManager::TryRemoveRenderer(*this);
    GetRendererUpdateManager().RemoveRenderer(*this);
    const bool wasVisible = (m_Flags & kVisibleBit) != 0;
    const int32_t oldHandle = m_SceneHandle;
    GetRendererScene().RemoveRenderer(m_SceneHandle);
    m_SceneHandle = -1;
    if (wasVisible && oldHandle != -1)
        BecameInvisible();

    if (GameObject* go = GetGameObjectPtr())
    {
        core::hash_map<int32_t, int32_t>& counts = ParentHierarchyCounts();
        auto it = counts.find(go->GetInstanceID());
        if (it != counts.end() && --it->second <= 0)
        {
            counts.erase(it);
            SetParentHierarchyInterest(*this, false);
        }
    }
    OnRemovedFromScene();
}

void Renderer::Deactivate(int mode)
{
    Brume::Component::Deactivate(mode);
    if (IsInScene())
        RemoveFromScene();
    else if (RendererScene* scene = GetRendererScenePtr())
        scene->CancelPendingAdd(this);
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    UpdateSceneMembership();
}

void Renderer::SetRenderingAllowed(bool allowed)
{
    m_RenderingAllowed = allowed;
    UpdateSceneMembership();
}

void Renderer::OnMessageMaskChanged(uint32_t mask)
{
    (void)mask;
    if (!IsInScene() || kWillRenderObject.messageIndex < 0)
        return;
    SceneNode& node = GetSceneNode();
    if (HandlesWillRenderObject(GetGameObject()))
        node.lodIndexAndFlags |= SceneNode::kWillRenderObjectBit;
    else
        node.lodIndexAndFlags &= ~SceneNode::kWillRenderObjectBit;
}

void Renderer::BecameVisible()
{
    m_Flags |= kVisibleBit;
    ObjectEventList::Invoke(this, kRendererBecameVisibleEvent);
    MessageData data;
    SendMessageToGameObject(kBecameVisible, data);
}

void Renderer::BecameInvisible()
{
    m_Flags &= ~kVisibleBit;
    MessageData data;
    SendMessageToGameObject(kBecameInvisible, data);
    ObjectEventList::Invoke(this, kRendererBecameInvisibleEvent);
}

int Renderer::GetLayer() const
{
    return GetGameObjectPtr() != nullptr ? int(GetGameObject().GetLayer()) : 0;
}

int32_t Renderer::GetParentHierarchyCount(int32_t gameObjectID)
{
    if (g_ParentHierarchyCounts == nullptr)
        return 0;
    auto it = g_ParentHierarchyCounts->find(gameObjectID);
    return it != g_ParentHierarchyCounts->end() ? it->second : 0;
}

int32_t Renderer::GetParentHierarchySystem()
{
    return g_ParentHierarchySystem;
}

int Renderer::FillRenderNode(RenderNodeQueue& queue, float lodFade)
{
    const int index = queue.AddNode();
    RenderNode& node = queue.GetNode(index);
    FillCommonRenderNode(*this, node, lodFade);
    if (!m_PerMaterialProperties.empty())
    {
        // A slot without a sheet of its own takes the renderer's.
        dynamic_array<ShaderPropertySheet*> sheets(kMemTempAlloc);
        sheets.resize_uninitialized(m_PerMaterialProperties.size());
        for (size_t i = 0; i < sheets.size(); ++i)
            sheets[i] = m_PerMaterialProperties[i] != nullptr ? m_PerMaterialProperties[i] : m_CustomProperties;
        SetRenderNodeSheets(queue, node, sheets.data(), int(sheets.size()));
    }
    else if (m_CustomProperties != nullptr)
        SetRenderNodeSheets(queue, node, &m_CustomProperties, 1);
    node.lodMask = 0;
    node.rendererID = GetInstanceID();
    node.materialCount = GetMaterialCount();
    node.materials = node.materialCount > 0
                         ? static_cast<int32_t*>(queue.Allocate(sizeof(int32_t) * size_t(node.materialCount), 4))
                         : nullptr;
    if (node.materials == nullptr)
        node.materialCount = 0;
    for (int i = 0; i < node.materialCount; ++i)
        node.materials[i] = GetMaterialID(i);
    node.customData = nullptr;
    node.drawSingle = nullptr;
    node.drawBatched = nullptr;
    node.cleanup = nullptr;
    return index;
}

// ---------------------------------------------------------------- materials and sheets

void Renderer::CheckConsistency()
{
    Brume::Component::CheckConsistency();
    const uint16_t materials = static_cast<uint16_t>(m_Materials.size() & 0xFFFF);
    if (m_StaticBatchInfo.subMeshCount > materials)
        m_StaticBatchInfo.subMeshCount = materials;
}

void Renderer::ResetDependentDefaults()
{
    SetMaterialCount(1);
}

void Renderer::SetMaterialCount(int count)
{
    if (count < 0 || static_cast<size_t>(count) == m_Materials.size())
        return;
    m_Materials.resize_initialized(static_cast<size_t>(count), PPtr<Material>());
    if (!m_PerMaterialProperties.empty())
    {
        for (size_t i = static_cast<size_t>(count); i < m_PerMaterialProperties.size(); ++i)
            if (m_PerMaterialProperties[i] != nullptr)
                m_PerMaterialProperties[i]->Release();
        m_PerMaterialProperties.resize_initialized(static_cast<size_t>(count), nullptr);
    }
    const uint16_t low = static_cast<uint16_t>(count & 0xFFFF);
    if (m_StaticBatchInfo.subMeshCount > low)
        m_StaticBatchInfo.subMeshCount = low;
    MarkTransformInfoDirty();
}

ShaderPropertySheet* Renderer::GetWritableCustomProperties()
{
    if (m_CustomProperties == nullptr)
        m_CustomProperties = BRUME_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    else if (m_CustomProperties->GetRefCount() != 1)
    {
        ShaderPropertySheet* copy = BRUME_NEW(ShaderPropertySheet, kMemShader)(kMemShader, *m_CustomProperties);
        m_CustomProperties->Release();
        m_CustomProperties = copy;
    }
    return m_CustomProperties;
}

void Renderer::SetCustomProperties(const ShaderPropertySheet& sheet)
{
    if (m_CustomProperties != nullptr)
    {
        // Hashing stores the hash: render nodes may be reading a shared sheet
        // (and the caller's), so those are hashed as copies.
        ShaderPropertySheet given(kMemTempAlloc, sheet);
        uint32_t current = 0;
        if (m_CustomProperties->GetRefCount() == 1)
            current = m_CustomProperties->ComputeHash();
        else
            current = ShaderPropertySheet(kMemTempAlloc, *m_CustomProperties).ComputeHash();
        if (given.ComputeHash() == current)
            return;
    }
    *GetWritableCustomProperties() = sheet;
}

void Renderer::ReleaseCustomProperties()
{
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release();
    m_CustomProperties = nullptr;
}

void Renderer::ReleaseAllPropertySheets()
{
    ReleaseCustomProperties();
    for (ShaderPropertySheet*& sheet : m_PerMaterialProperties)
    {
        if (sheet != nullptr)
            sheet->Release();
        sheet = nullptr;
    }
}

// ---------------------------------------------------------------- settings

void Renderer::SetShadowCastingMode(int mode)
{
    SetFlagBits(kShadowCastingShift, 3, uint32_t(mode));
    if (IsInScene())
        WriteNodeFlags();
}

void Renderer::SetLightmapIndex(int value, int which)
{
    uint16_t stored = kNoLightmap;
    if (value != -1)
    {
        if (value < 0 || value >= 65536)
            LOG_ERROR_OBJ(GetInstanceID(), "Lightmap index must be less than %d", 65535);
        else
            stored = static_cast<uint16_t>(value);
    }
    (which == 0 ? m_LightmapIndex : m_RealtimeLightmapIndex) = stored;
}

void Renderer::SetLightmapScaleOffset(const Vector4f& value, int which)
{
    (which == 0 ? m_LightmapScaleOffset : m_RealtimeLightmapScaleOffset) = value;
}

void Renderer::SetSortingOrder(int16_t order)
{
    m_SortingOrder = order;
    UpdateSortingKey();
}

void Renderer::SetSortingLayer(int16_t value)
{
    m_SortingLayer = value;
    UpdateSortingKey();
}

void Renderer::UpdateSortingKey()
{
    m_SortingKey = ((uint32_t(uint16_t(m_SortingLayer)) << 16) ^ 0x80000000u) |
                   (uint32_t(int32_t(m_SortingOrder) + 0x8000) & 0xFFFFu);
    // Sorting groups refresh their members here once they exist.
}

uint32_t Renderer::GetSortingLayerUniqueID() const
{
    TagManager* tags = GetTagManager();
    return tags != nullptr ? tags->GetSortingLayerUniqueIDFromValue(m_SortingLayer) : 0;
}

void Renderer::ResetSortingGroups()
{
    for (int entry = 0; entry < GetSortingEntryCount(); ++entry)
        SetSortingGroupID(kNoSortingGroup, entry);
}

// ---------------------------------------------------------------- static batching and transforms

void Renderer::SetStaticBatchInfo(uint16_t firstSubMesh, uint16_t subMeshCount)
{
    m_StaticBatchInfo.firstSubMesh = firstSubMesh;
    m_StaticBatchInfo.subMeshCount = subMeshCount;
}

void Renderer::ClearStaticBatchInfo()
{
    m_StaticBatchInfo = StaticBatchInfo();
    MarkTransformInfoDirty();
}

Transform& Renderer::GetIdentityTransform()
{
    Transform* transform = g_IdentityTransform.Get();
    if (transform == nullptr)
    {
        GameObject* go = CreateGameObjectWithComponentsHidden("InternalIdentityTransform", true, 125, "Transform",
                                                              nullptr);
        transform = go->QueryTransform();
        g_IdentityTransform = PPtr<Transform>(transform);
    }
    return *transform;
}

Transform& Renderer::GetRenderTransform() const
{
    if (m_StaticBatchInfo.subMeshCount == 0)
        return *GetGameObject().QueryTransform();
    if (Transform* root = m_StaticBatchRoot.Get())
        return *root;
    return GetIdentityTransform();
}

Matrix4x4f Renderer::GetRenderWorldMatrix() const
{
    return GetRenderTransform().GetLocalToWorldMatrix();
}

void Renderer::MarkTransformInfoDirty()
{
    if (IsInScene())
        GetRendererUpdateManager().MarkDirty(*this);
}

void Renderer::UpdateTransformInfo()
{
    GetRendererUpdateManager().UpdateRendererNow(*this);
}

const TransformInfo& Renderer::GetTransformInfo()
{
    UpdateTransformInfo();
    return m_TransformInfo;
}

AABB Renderer::GetWorldAABB()
{
    UpdateTransformInfo();
    return m_TransformInfo.worldAABB;
}

AABB Renderer::GetLocalAABB()
{
    UpdateTransformInfo();
    return m_TransformInfo.localAABB;
}

// ---------------------------------------------------------------- stored form

namespace
{
// An 8-bit stored field over bits of the flags word; a field missing from a
// stored layout keeps the current bits.
template<class TransferFunction>
void TransferFlagBits(TransferFunction& transfer, uint32_t& flags, uint32_t shift, uint32_t mask, const char* name,
                      uint32_t metaFlags)
{
    uint8_t value = static_cast<uint8_t>((flags >> shift) & mask);
    transfer.Transfer(value, name, metaFlags);
    if constexpr (TransferFunction::IsReading())
        flags = (flags & ~(mask << shift)) | ((uint32_t(value) & mask) << shift);
}
} // namespace

template<>
struct SerializeTraits<StaticBatchInfo>
{
    static const char* GetTypeString() { return "StaticBatchInfo"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainReferences() { return false; }
    static constexpr uint32_t MinimumStreamSize() { return 4; }
    template<class TransferFunction>
    static void Transfer(StaticBatchInfo& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.firstSubMesh, "firstSubMesh");
        transfer.Transfer(value.subMeshCount, "subMeshCount");
    }
};

template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Brume::Component::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 0x1);
    TransferFlagBits(transfer, m_Flags, kShadowCastingShift, 3, "m_CastShadows", 0);
    TransferFlagBits(transfer, m_Flags, 8, 1, "m_ReceiveShadows", 0x100);
    TransferFlagBits(transfer, m_Flags, 18, 1, "m_DynamicOccludee", 0x100);
    TransferFlagBits(transfer, m_Flags, kMotionVectorsShift, 3, "m_MotionVectors", 0);
    TransferFlagBits(transfer, m_Flags, kLightProbeShift, 7, "m_LightProbeUsage", 0);
    TransferFlagBits(transfer, m_Flags, kReflectionProbeShift, 3, "m_ReflectionProbeUsage", 0);
    transfer.Align();
    transfer.Transfer(m_RenderingLayerMask, "m_RenderingLayerMask");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 0x800001);
    transfer.Transfer(m_RealtimeLightmapIndex, "m_LightmapIndexDynamic", 0x800001);
    transfer.Transfer(m_LightmapScaleOffset, "m_LightmapTilingOffset", 0x800001);
    transfer.Transfer(m_RealtimeLightmapScaleOffset, "m_LightmapTilingOffsetDynamic", 0x800001);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_StaticBatchInfo, "m_StaticBatchInfo", 0x1);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 0x1);
    if constexpr (TransferFunction::IsReading())
        m_RegisteredProbeAnchor = m_ProbeAnchor.GetInstanceID();
    transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor");
    transfer.Transfer(m_LightProbeVolumeOverride, "m_LightProbeVolumeOverride");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 0x800001);
    transfer.Transfer(m_SortingLayer, "m_SortingLayer", 0x1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 0x1);
    transfer.Align();
}
IMPLEMENT_OBJECT_SERIALIZE(Renderer)
