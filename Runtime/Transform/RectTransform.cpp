#include "Runtime/Transform/RectTransform.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "serialize/SerializedFieldRenames.h"

MessageIdentifier kRectTransformDimensionsChange("OnRectTransformDimensionsChange", MessageIdentifier::kScriptMessage);
MessageIdentifier kRectTransformRemoved("OnRectTransformRemoved", MessageIdentifier::kScriptMessage);

namespace
{
int32_t g_GlobalTChangeSystem = -1;
RectTransformPropertyBinding* g_PropertyBinding = nullptr;
int32_t g_ParentHierarchyChangeSystem = -1;
// Nesting of rect operations: only the outermost one syncs moved transforms.
int g_Depth = 0;

struct DepthScope
{
    DepthScope() { ++g_Depth; }
    ~DepthScope() { --g_Depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
};

uint64_t GlobalTBit()
{
    return g_GlobalTChangeSystem != -1 ? uint64_t(1) << g_GlobalTChangeSystem : 0;
}

bool IsExactlyRectTransform(const Transform* t)
{
    return t != nullptr && t->GetRuntimeTypeIndex() == RectTransform::s_TypeRecord.runtimeTypeIndex;
}

void OnBeforeParentChanged(Brume::Component*, int, MessageData&)
{
    RectTransform::UpdateMovedRectTransforms();
}

void InitializeRectTransformClass()
{
    SerializedFieldRenames::Add("RectTransform", "m_Position", "m_AnchoredPosition");
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance())
        g_GlobalTChangeSystem = dispatch->RegisterSystemForType("gRectTransformGlobalTChangeSystem", &RectTransform::s_TypeRecord,
                                                                kTransformChangePosition);
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::GetInstance())
        g_ParentHierarchyChangeSystem = dispatch->RegisterSystem("gRectTransformParentHierarchyChangeSystem",
                                                                 kHierarchyChangeParent, RectTransform::OnParentHierarchyChanged);
    Transform::SetRectTransformHierarchySystem(g_ParentHierarchyChangeSystem);
    MessageHandlerRegistry::RegisterHandler(&RectTransform::s_TypeRecord, kBeforeTransformParentChanged, OnBeforeParentChanged,
                                            nullptr);
    RectTransformPropertyBinding::Register();
    GetPlayerLoopCallbacks().systems[kPostLateUpdate_UpdateRectTransform] = &RectTransform::UpdateMovedRectTransforms;
}

void CleanupRectTransformClass()
{
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance())
        dispatch->UnregisterSystem(g_GlobalTChangeSystem);
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::GetInstance())
        dispatch->UnregisterSystem(g_ParentHierarchyChangeSystem);
    g_GlobalTChangeSystem = g_ParentHierarchyChangeSystem = -1;
    Transform::SetRectTransformHierarchySystem(-1);
    RectTransformPropertyBinding::Cleanup();
    GetPlayerLoopCallbacks().systems[kPostLateUpdate_UpdateRectTransform] = nullptr;
}

uint32_t SignMagnitude(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

bool ApproximatelyEqualUlps(float a, float b, uint32_t units)
{
    const uint32_t ia = SignMagnitude(a), ib = SignMagnitude(b);
    if ((ia ^ ib) & 0x80000000u)
        return a == b;
    const uint32_t ma = ia & 0x7fffffffu, mb = ib & 0x7fffffffu;
    return (ma > mb ? ma - mb : mb - ma) <= units;
}
}

bool ApproximatelyEqualUlps(const Vector2f& a, const Vector2f& b, uint32_t units)
{
    return ApproximatelyEqualUlps(a.x, b.x, units) && ApproximatelyEqualUlps(a.y, b.y, units);
}

// "UI" namespace; the persistent class number rect transforms carry in stored data.
BRUME_IMPLEMENT_OBJECT_CLASS(RectTransform, &Transform::s_TypeRecord, "RectTransform", "UI", 224, false, InitializeRectTransformClass,
                             nullptr, CleanupRectTransformClass)

RectTransform::RectTransform(MemLabelId label, ObjectCreationMode mode)
    : Transform(label, mode), m_Rect{0, 0, 0, 0}, m_AnchorMin(0.5f, 0.5f), m_AnchorMax(0.5f, 0.5f), m_AnchoredPosition(0, 0),
      m_SizeDelta(100, 100), m_Pivot(0.5f, 0.5f), m_PositionFromAnchorsPending(0), m_RectDirty(1)
{
}

int32_t RectTransform::GetGlobalTChangeSystem()
{
    return g_GlobalTChangeSystem;
}

void RectTransform::ResetToDefaults()
{
    Transform::ResetToDefaults();
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_SizeDelta = Vector2f(100, 100);
    m_Pivot = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f(0, 0);
    m_RectDirty = 1;
}

void RectTransform::ResetRect()
{
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_SizeDelta = Vector2f(100, 100);
    m_Pivot = Vector2f(0.5f, 0.5f);
    m_RectDirty = 1;
    ResetDependentDefaults();
}

void RectTransform::ResetDependentDefaults()
{
    // Sizes come from a sprite renderer of the game object; that class does
    // not exist in this build, so there is nothing to take them from.
}

void RectTransform::AfterLoad(AfterLoadMode mode)
{
    Transform::AfterLoad(mode);
    DepthScope depth;
    const uint32_t m = static_cast<uint32_t>(mode);
    if (m & 8)
        SyncMovedTransforms(true);
    m_PositionFromAnchorsPending = 1;
    if ((m & 13) == 0)
        UpdateRectAndChildren(1);
    m_PositionFromAnchorsPending = 0;
    if (m == 8 || (m & 13) == 0)
        SendReapplyDrivenProperties();
}

void RectTransform::Deactivate(int mode)
{
    if (mode == 1)
    {
        MessageData none;
        BroadcastMessageToSubtree(kRectTransformRemoved, none);
    }
    SendReapplyDrivenProperties();
}

void RectTransform::SendReapplyDrivenProperties()
{
    // The scripting side hears of it through its manager; without one nobody
    // listens.
    if (!GameManagerTable::Has(kScriptingManagerSlot))
        return;
    ScriptingMethodPtr method = GetCoreScriptingClasses().RectTransform_SendReapplyDrivenProperties;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation;
    invocation.InitWithMethod(method);
    invocation.AddObject(ScriptingWrapperForObject(this));
    invocation.Invoke();
}

// --- geometry ----------------------------------------------------------------------------------

void RectTransform::GetAnchorCorners(Vector2f& anchorMin, Vector2f& anchorMax)
{
    Rect parent{0, 0, 0, 0};
    Transform* father = GetParent();
    if (father != nullptr && father->Is<RectTransform>())
    {
        RectTransform* p = static_cast<RectTransform*>(father);
        if (p->m_RectDirty)
            p->UpdateRectAndChildren(0);
        parent = p->m_Rect;
    }
    anchorMin = Vector2f(parent.x + parent.width * m_AnchorMin.x, parent.y + parent.height * m_AnchorMin.y);
    anchorMax = Vector2f(parent.x + parent.width * m_AnchorMax.x, parent.y + parent.height * m_AnchorMax.y);
}

Vector2f RectTransform::CalculateLocalPosition()
{
    Vector2f amin, amax;
    GetAnchorCorners(amin, amax);
    return Vector2f(amin.x + (amax.x - amin.x) * m_Pivot.x + m_AnchoredPosition.x,
                    amin.y + (amax.y - amin.y) * m_Pivot.y + m_AnchoredPosition.y);
}

void RectTransform::CalculateRectInParent(float& x, float& y, float& width, float& height)
{
    Vector2f amin, amax;
    GetAnchorCorners(amin, amax);
    width = m_SizeDelta.x + (amax.x - amin.x);
    height = m_SizeDelta.y + (amax.y - amin.y);
    x = amin.x + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x;
    y = amin.y + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y;
}

uint32_t RectTransform::UpdateRect()
{
    uint32_t flags = 0;
    const Vector3f local = GetLocalPosition();
    const Vector2f xy = CalculateLocalPosition();
    const Vector3f want(xy.x, xy.y, local.z);
    if (local != want)
    {
        SetLocalPositionExcluding(want, GlobalTBit());
        GetHierarchy()->QueueChanges();
        flags |= kPositionChanged;
    }
    float x, y, w, h;
    CalculateRectInParent(x, y, w, h);
    const Rect rect{-w * m_Pivot.x, -h * m_Pivot.y, w, h};
    if (!(rect == m_Rect))
    {
        m_Rect = rect;
        flags |= kRectChanged;
    }
    m_RectDirty = 0;
    return flags;
}

void RectTransform::UpdateRectAndChildren(uint32_t messageFlags)
{
    if ((UpdateRect() & kRectChanged) == 0)
        return;
    for (size_t i = 0; i < GetChildrenCount(); ++i)
    {
        Transform& child = GetChild(i);
        if (child.Is<RectTransform>())
            static_cast<RectTransform&>(child).UpdateRectAndChildren(messageFlags);
    }
    if (messageFlags & 1)
    {
        MessageData none;
        SendMessageToGameObject(kRectTransformDimensionsChange, none);
    }
}

void RectTransform::UpdateAnchoredPositionFromLocal(bool useSetter)
{
    Vector3f local = GetLocalPosition();
    if (m_PositionFromAnchorsPending)
    {
        const Vector2f xy = CalculateLocalPosition();
        local = Vector3f(xy.x, xy.y, local.z);
        SetLocalPositionExcluding(local, GlobalTBit());
        m_PositionFromAnchorsPending = 0;
    }
    Vector2f amin, amax;
    GetAnchorCorners(amin, amax);
    const Vector2f anchored(local.x - (amin.x + (amax.x - amin.x) * m_Pivot.x), local.y - (amin.y + (amax.y - amin.y) * m_Pivot.y));
    if (useSetter)
        SetAnchoredPosition(anchored);
    else
        m_AnchoredPosition = anchored;
}

void RectTransform::SyncMovedTransforms(bool useSetter)
{
    const uint64_t b = GlobalTBit();
    if (g_Depth > 1 || b == 0)
        return;
    TransformAccess a = GetHierarchySlot();
    TransformHierarchy& h = *a.hierarchy;
    int32_t d = static_cast<int32_t>(a.index);
    while (h.parentIndices[d] != -1 && (h.changedMask[h.parentIndices[d]] & b))
        d = h.parentIndices[d];
    int32_t s = d;
    for (uint32_t n = h.deepChildCount[d]; n != 0; --n, s = h.next[s])
    {
        if ((h.changedMask[s] & b) == 0)
            continue;
        h.changedMask[s] &= ~b;
        if (IsExactlyRectTransform(h.transforms[s]))
            static_cast<RectTransform*>(h.transforms[s])->UpdateAnchoredPositionFromLocal(useSetter);
    }
    GetHierarchy()->QueueChanges();
}

// --- getters and setters --------------------------------------------------------------------------

Vector2f RectTransform::GetAnchoredPosition()
{
    SyncMovedTransforms(false);
    return m_AnchoredPosition;
}

const RectTransform::Rect& RectTransform::GetRect()
{
    SyncMovedTransforms(false);
    if (m_RectDirty)
        UpdateRectAndChildren(0);
    return m_Rect;
}

void RectTransform::SetRectVector(Vector2f& field, const Vector2f& value)
{
    DepthScope depth;
    SyncMovedTransforms(false);
    if (ApproximatelyEqualUlps(value, field, 10))
        return;
    field = value;
    UpdateRectAndChildren(1);
}

void RectTransform::SetAnchorMin(const Vector2f& value)
{
    SetRectVector(m_AnchorMin, value);
}

void RectTransform::SetAnchorMax(const Vector2f& value)
{
    SetRectVector(m_AnchorMax, value);
}

void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    SetRectVector(m_AnchoredPosition, value);
}

void RectTransform::SetSizeDelta(const Vector2f& value)
{
    SetRectVector(m_SizeDelta, value);
}

void RectTransform::SetPivot(const Vector2f& value)
{
    SetRectVector(m_Pivot, value);
}

void RectTransform::GetWorldPositionAndSize(Vector3f& position, Vector2f& size)
{
    SyncMovedTransforms(false);
    const Rect& rect = GetRect();
    size = Vector2f(rect.width, rect.height);
    position = GetWorldPosition();
}

void RectTransform::SetWorldPositionAndSize(const Vector3f& position, const Vector2f& size, uint32_t messageFlags)
{
    DepthScope depth;
    SyncMovedTransforms(false);
    float x, y, w, h;
    CalculateRectInParent(x, y, w, h);
    m_SizeDelta.x += size.x - w;
    m_SizeDelta.y += size.y - h;
    UpdateRect();
    const Vector3f current = GetWorldPosition();
    const Matrix4x4f m = GetParent() != nullptr ? GetParent()->GetWorldToLocalMatrix() : GetWorldToLocalMatrix();
    const Vector3f d = position - current;
    m_AnchoredPosition.x += m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
    m_AnchoredPosition.y += m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
    UpdateRectAndChildren(messageFlags);
}

void RectTransform::SetLocalPositionZ(float z)
{
    const Vector3f local = GetLocalPosition();
    if (z == local.z)
        return;
    SetLocalPosition(Vector3f(local.x, local.y, z));
    AfterLoad(static_cast<AfterLoadMode>(16));
}

void RectTransform::UpdateMovedRectTransforms()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance();
    const uint64_t b = GlobalTBit();
    if (dispatch == nullptr || b == 0)
        return;
    dynamic_array<TransformAccess> moved(kMemTempAlloc);
    dispatch->GetChangedTransforms(b, moved);
    for (const TransformAccess& a : moved)
    {
        Transform* t = a.hierarchy->transforms[a.index];
        if (t->Is<RectTransform>())
            static_cast<RectTransform*>(t)->UpdateAnchoredPositionFromLocal(true);
        a.hierarchy->QueueChanges();
    }
}

void RectTransform::OnParentHierarchyChanged(const TransformAccess* transforms, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* t = transforms[i].hierarchy->transforms[transforms[i].index];
        if (!t->Is<RectTransform>())
            continue;
        DepthScope depth;
        static_cast<RectTransform*>(t)->UpdateRectAndChildren(1);
    }
}

// --- animation binding ------------------------------------------------------------------------------

namespace
{
RectTransform& Target(void* target)
{
    return *static_cast<RectTransform*>(target);
}

float GetLocalZ(void* t, const BoundCurve&) { return Target(t).GetLocalPosition().z; }
void SetLocalZ(void* t, const BoundCurve&, float v) { Target(t).SetLocalPositionZ(v); }

// Every rect setter is followed by the driven-properties call.
template<void (RectTransform::*Set)(const Vector2f&), Vector2f (*Get)(RectTransform&), int Axis>
void SetAxis(void* t, const BoundCurve&, float v)
{
    RectTransform& r = Target(t);
    Vector2f value = Get(r);
    (Axis == 0 ? value.x : value.y) = v;
    (r.*Set)(value);
    r.SendReapplyDrivenProperties();
}

template<Vector2f (*Get)(RectTransform&), int Axis>
float GetAxis(void* t, const BoundCurve&)
{
    const Vector2f value = Get(Target(t));
    return Axis == 0 ? value.x : value.y;
}

Vector2f Anchored(RectTransform& r) { return r.GetAnchoredPosition(); }
Vector2f AnchorMin(RectTransform& r) { return r.GetAnchorMin(); }
Vector2f AnchorMax(RectTransform& r) { return r.GetAnchorMax(); }
Vector2f SizeDelta(RectTransform& r) { return r.GetSizeDelta(); }
Vector2f Pivot(RectTransform& r) { return r.GetPivot(); }
}

RectTransformPropertyBinding::RectTransformPropertyBinding()
{
    const TypeRecord* f = &NonObjectTypes::Float;
    m_Properties.RegisterProperty("m_LocalPosition.z", f, GetLocalZ, SetLocalZ, 0);
    m_Properties.RegisterProperty("m_AnchoredPosition.x", f, GetAxis<Anchored, 0>, SetAxis<&RectTransform::SetAnchoredPosition, Anchored, 0>, 0);
    m_Properties.RegisterProperty("m_AnchoredPosition.y", f, GetAxis<Anchored, 1>, SetAxis<&RectTransform::SetAnchoredPosition, Anchored, 1>, 0);
    m_Properties.RegisterProperty("m_AnchorMin.x", f, GetAxis<AnchorMin, 0>, SetAxis<&RectTransform::SetAnchorMin, AnchorMin, 0>, 0);
    m_Properties.RegisterProperty("m_AnchorMin.y", f, GetAxis<AnchorMin, 1>, SetAxis<&RectTransform::SetAnchorMin, AnchorMin, 1>, 0);
    m_Properties.RegisterProperty("m_AnchorMax.x", f, GetAxis<AnchorMax, 0>, SetAxis<&RectTransform::SetAnchorMax, AnchorMax, 0>, 0);
    m_Properties.RegisterProperty("m_AnchorMax.y", f, GetAxis<AnchorMax, 1>, SetAxis<&RectTransform::SetAnchorMax, AnchorMax, 1>, 0);
    m_Properties.RegisterProperty("m_SizeDelta.x", f, GetAxis<SizeDelta, 0>, SetAxis<&RectTransform::SetSizeDelta, SizeDelta, 0>, 0);
    m_Properties.RegisterProperty("m_SizeDelta.y", f, GetAxis<SizeDelta, 1>, SetAxis<&RectTransform::SetSizeDelta, SizeDelta, 1>, 0);
    m_Properties.RegisterProperty("m_Pivot.x", f, GetAxis<Pivot, 0>, SetAxis<&RectTransform::SetPivot, Pivot, 0>, 0);
    m_Properties.RegisterProperty("m_Pivot.y", f, GetAxis<Pivot, 1>, SetAxis<&RectTransform::SetPivot, Pivot, 1>, 0);
}

void RectTransformPropertyBinding::Register()
{
    IAnimation* animation = ModuleInterfaces::GetAnimation();
    if (animation == nullptr || g_PropertyBinding != nullptr)
        return;
    g_PropertyBinding = BRUME_NEW(RectTransformPropertyBinding, kMemAnimation)();
    animation->RegisterIAnimationBinding(&RectTransform::s_TypeRecord, kBindingKind, g_PropertyBinding);
}

void RectTransformPropertyBinding::Cleanup()
{
    if (g_PropertyBinding != nullptr)
        BRUME_DELETE(g_PropertyBinding, kMemAnimation);
    g_PropertyBinding = nullptr;
}
