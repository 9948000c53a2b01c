#include "Runtime/Transform/Transform.h"

#include <cmath>

#include "Runtime/BaseClasses/CoreMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/hash_set.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SceneManager/BrumeScene.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "serialize/MathSerializeTraits.h"
#include "serialize/TransferKinds.h"

MessageIdentifier kBeforeTransformParentChanged("OnBeforeTransformParentChanged", MessageIdentifier::kScriptMessage);
MessageIdentifier kTransformParentChanged("OnTransformParentChanged", MessageIdentifier::kScriptMessage);
MessageIdentifier kTransformChildrenChanged("OnTransformChildrenChanged", MessageIdentifier::kScriptMessage);

namespace
{
int32_t g_HasChangedSystem = -1;
int32_t g_RectTransformHierarchySystem = -1;

// Deeper chains than this gather their slots in temporary memory.
constexpr int kChainOnStack = 64;

// The slots from `slot` up to the root, nearest first.
class SlotChain
{
public:
    SlotChain(const TransformHierarchy& h, int32_t slot) : m_Slots(m_Stack)
    {
        for (int32_t s = slot; s != -1; s = h.parentIndices[s])
        {
            if (m_Count == m_Capacity)
                Grow();
            m_Slots[m_Count++] = s;
        }
    }
    ~SlotChain()
    {
        if (m_Slots != m_Stack)
            BRUME_FREE(kMemTempAlloc, m_Slots);
    }
    SlotChain(const SlotChain&) = delete;
    SlotChain& operator=(const SlotChain&) = delete;
    int Count() const { return m_Count; }
    int32_t operator[](int i) const { return m_Slots[i]; }

private:
    void Grow()
    {
        int32_t* grown = static_cast<int32_t*>(BRUME_MALLOC(kMemTempAlloc, sizeof(int32_t) * m_Capacity * 2));
        for (int i = 0; i < m_Count; ++i)
            grown[i] = m_Slots[i];
        if (m_Slots != m_Stack)
            BRUME_FREE(kMemTempAlloc, m_Slots);
        m_Slots = grown;
        m_Capacity *= 2;
    }
    int32_t m_Stack[kChainOnStack];
    int32_t* m_Slots;
    int m_Count = 0;
    int m_Capacity = kChainOnStack;
};

Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    return RotateVectorByQuat(q, v);
}

// Mirrors of a parent's scale applied to a child's rotation: each vector
// component flips when exactly one of the two other scale axes is negative.
Quaternionf FlipByScale(const Quaternionf& q, const Vector3f& s)
{
    const bool nx = std::signbit(s.x), ny = std::signbit(s.y), nz = std::signbit(s.z);
    return Quaternionf((ny != nz) ? -q.x : q.x, (nx != nz) ? -q.y : q.y, (nx != ny) ? -q.z : q.z, q.w);
}

// Directions flip on the axes whose scale is negative (zeros do not).
Vector3f FlipDirection(const Vector3f& v, const Vector3f& s)
{
    return Vector3f(s.x < 0.0f ? -v.x : v.x, s.y < 0.0f ? -v.y : v.y, s.z < 0.0f ? -v.z : v.z);
}

// A collapsed axis maps to 0 instead of infinity.
float InverseScale(float s)
{
    return std::fabs(s) >= 1e-9f ? 1.0f / s : 0.0f;
}

Vector3f InverseScale(const Vector3f& s)
{
    return Vector3f(InverseScale(s.x), InverseScale(s.y), InverseScale(s.z));
}

Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!(n > 1e-30f))
        return Quaternionf::identity;
    const float inv = 1.0f / std::sqrt(n);
    return Quaternionf(q.x * inv, q.y * inv, q.z * inv, q.w * inv);
}

// The rotation matrix of q as is (not normalised).
Matrix3x3f RotationMatrix(const Quaternionf& q)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    Matrix3x3f m;
    m.Get(0, 0) = 1.0f - (yy + zz);
    m.Get(1, 0) = xy + wz;
    m.Get(2, 0) = xz - wy;
    m.Get(0, 1) = xy - wz;
    m.Get(1, 1) = 1.0f - (xx + zz);
    m.Get(2, 1) = yz + wx;
    m.Get(0, 2) = xz + wy;
    m.Get(1, 2) = yz - wx;
    m.Get(2, 2) = 1.0f - (xx + yy);
    return m;
}

Matrix3x3f Multiply(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f out;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out.Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
    return out;
}

// R(q) with its columns scaled.
Matrix3x3f RotationScale(const Quaternionf& q, const Vector3f& s)
{
    Matrix3x3f m = RotationMatrix(q);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m.Get(r, c) *= s[c];
    return m;
}

// diag(inverse scale) · R(q)ᵀ.
Matrix3x3f InverseRotationScale(const Quaternionf& q, const Vector3f& s)
{
    const Matrix3x3f rot = RotationMatrix(q);
    const Vector3f inv = InverseScale(s);
    Matrix3x3f m;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m.Get(r, c) = rot.Get(c, r) * inv[r];
    return m;
}

// [m | t] with the fourth row (0, 0, 0, 1).
Matrix4x4f AffineMatrix(const Matrix3x3f& m, const Vector3f& t)
{
    Matrix4x4f out;
    out.FromMatrix3x3(m);
    out.Get(0, 3) = t.x;
    out.Get(1, 3) = t.y;
    out.Get(2, 3) = t.z;
    return out;
}

// The inverse of TRS(a): diag(inverse scale) · Rᵀ with translation N·(-T).
Matrix4x4f InverseTRSMatrix(const TransformTRS& trs)
{
    const Matrix3x3f m = InverseRotationScale(trs.rotation, trs.scale);
    return AffineMatrix(m, m.MultiplyVector3(-trs.position));
}

// A point of the space of `slot` (-1: world space) in world space.
Vector3f LocalPointToWorld(const TransformHierarchy& h, int32_t slot, Vector3f v)
{
    for (int32_t s = slot; s != -1; s = h.parentIndices[s])
    {
        const TransformTRS& trs = h.localTRS[s];
        v = trs.position + Rotate(trs.rotation, Scale(trs.scale, v));
    }
    return v;
}

// A rotation in the space of `slot` (-1: world space) as a world rotation.
Quaternionf LocalRotationToWorld(const TransformHierarchy& h, int32_t slot, Quaternionf q)
{
    for (int32_t s = slot; s != -1; s = h.parentIndices[s])
        q = h.localTRS[s].rotation * FlipByScale(q, h.localTRS[s].scale);
    return q;
}

bool SameVector(const Vector3f& a, const Vector3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool SameRotation(const Quaternionf& a, const Quaternionf& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Message handlers of the Transform type.
void OnDidAddComponent(Brume::Component* receiver, int, MessageData& data)
{
    Transform* transform = static_cast<Transform*>(receiver);
    TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance();
    if (transform->GetHierarchy() == nullptr || dispatch == nullptr || data.data == nullptr)
        return;
    TransformAccess a = transform->GetHierarchySlot();
    dispatch->AddTypeInterest(*a.hierarchy, static_cast<int32_t>(a.index), *static_cast<Brume::Component*>(data.data));
}

void OnDidRemoveComponent(Brume::Component* receiver, int, MessageData& data)
{
    Transform* transform = static_cast<Transform*>(receiver);
    TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance();
    if (transform->GetHierarchy() == nullptr || dispatch == nullptr || data.data == nullptr)
        return;
    TransformAccess a = transform->GetHierarchySlot();
    dispatch->RecalculateInterest(*a.hierarchy, static_cast<int32_t>(a.index), static_cast<Brume::Component*>(data.data));
}

void InitializeTransformClass()
{
    MessageHandlerRegistry::RegisterHandler(&Transform::s_TypeRecord, kDidAddComponent, OnDidAddComponent,
                                            &Brume::Component::s_TypeRecord);
    MessageHandlerRegistry::RegisterHandler(&Transform::s_TypeRecord, kDidRemoveComponent, OnDidRemoveComponent,
                                            &Brume::Component::s_TypeRecord);
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance())
    {
        g_HasChangedSystem = dispatch->RegisterSystemForType("gHasChangedDeprecatedSystem", &Transform::s_TypeRecord,
                                                             kTransformChangePosition | kTransformChangeRotation |
                                                                 kTransformChangeScale);
        if (g_HasChangedSystem != -1)
            dispatch->AddExcludedSystems(uint64_t(1) << g_HasChangedSystem);
    }
}

void CleanupTransformClass()
{
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance())
        dispatch->UnregisterSystem(g_HasChangedSystem);
    g_HasChangedSystem = -1;
}

}

BRUME_IMPLEMENT_OBJECT_CLASS(Transform, &Brume::Component::s_TypeRecord, "Transform", "", 4, false, InitializeTransformClass, nullptr,
                             CleanupTransformClass)

Transform::Transform(MemLabelId label, ObjectCreationMode mode)
    : Brume::Component(label, mode), m_LocalRotation(Quaternionf::identity), m_LocalPosition(Vector3f::zero),
      m_LocalScale(Vector3f::one), m_Children(label)
{
    m_SceneRootNode.owner = this;
}

Transform::~Transform() = default;

void Transform::PrepareForDestroy()
{
    if (m_Father == nullptr)
        RuntimeSceneManager::RemoveRoot(*this);
    if (m_Hierarchy != nullptr && m_Index == 0)
        TransformHierarchy::Destroy(m_Hierarchy);
    m_Hierarchy = nullptr;
}

void Transform::ResetToDefaults()
{
    m_LocalRotation = Quaternionf::identity;
    m_LocalPosition = Vector3f::zero;
    m_LocalScale = Vector3f::one;
}

void Transform::AfterLoad(AfterLoadMode mode)
{
    if (m_Hierarchy == nullptr)
        RebuildHierarchy();
    TransformAccess a = GetHierarchySlot();
    if (mode == kAfterLoadDefault)
    {
        ApplyStoredValues();
        TransformHierarchy& h = *a.hierarchy;
        const uint64_t trs = h.positionSystems | h.rotationSystems | h.scaleSystems;
        h.MarkChanged(static_cast<int32_t>(a.index), h.localChangeSystems | trs, trs);
        h.QueueChanges();
    }
    if (!m_SceneRootNode.IsInList() && m_Father == nullptr && !IsPersistent())
    {
        // A root loaded with a scene joins that scene, not the active one.
        RuntimeSceneManager& scenes = GetSceneManager();
        BrumeScene* scene = scenes.GetIntegratingScene();
        if (scene == nullptr)
            scene = scenes.GetSceneForNewRoots();
        if (scene != nullptr)
            scenes.AddRoot(*scene, *this);
    }
}

// --- serialization -------------------------------------------------------------------

namespace
{
// Null unless the id names a transform.
Transform* ResolveTransform(int32_t instanceID, bool threaded)
{
    Object* target = ResolveInstanceId(instanceID, threaded);
    return target != nullptr && target->Is<Transform>() ? static_cast<Transform*>(target) : nullptr;
}

bool IsFinite(float v)
{
    return std::isfinite(v);
}

template<class T>
void ZeroNonFinite(T& value, int components)
{
    for (int i = 0; i < components; ++i)
        if (!IsFinite(value[i]))
            value[i] = 0.0f;
}
}

template<class TransferFunction>
void Transform::TransferLinks(TransferFunction& transfer)
{
    const bool threaded = transfer.HasOption(TransferOptions::NoReferenceLoading);
    // Filled from the links for every kind: a tolerant read keeps the links of
    // fields absent from the stored layout.
    dynamic_array<PPtr<Transform>> children(kMemTempAlloc);
    children.resize_uninitialized(m_Children.size());
    for (size_t i = 0; i < m_Children.size(); ++i)
        children[i] = PPtr<Transform>(m_Children[i]);
    PPtr<Transform> father(m_Father);
    transfer.Transfer(children, "m_Children", TransferMetaFlags::StrongReference | 0x1);
    transfer.Transfer(father, "m_Father", 0x1);
    if (!TransferUpdatesReferences(transfer))
        return;
    m_Children.resize_uninitialized(children.size());
    for (size_t i = 0; i < children.size(); ++i)
        m_Children[i] = ResolveTransform(children[i].GetInstanceID(), threaded);
    m_Father = ResolveTransform(father.GetInstanceID(), threaded);
}

template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Brume::Component::Transfer(transfer);
    if constexpr (TransferFunction::IsWriting())
        CaptureStoredValues();
    transfer.Transfer(m_LocalRotation, "m_LocalRotation");
    transfer.Transfer(m_LocalPosition, "m_LocalPosition");
    transfer.Transfer(m_LocalScale, "m_LocalScale");
    if (!transfer.HasOption(TransferOptions::InMemoryCopy))
        TransferLinks(transfer);
    if constexpr (TransferFunction::IsReading())
        ApplyStoredValues();
}

IMPLEMENT_OBJECT_SERIALIZE(Transform)

void Transform::CheckConsistency()
{
    Brume::Component::CheckConsistency();
    ZeroNonFinite(m_LocalRotation, 4);
    ZeroNonFinite(m_LocalPosition, 3);
    ZeroNonFinite(m_LocalScale, 3);
    Quaternionf& q = m_LocalRotation;
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length < 0.00001f)
        q = Quaternionf::identity;
    else if (!(std::fabs(length - 1.0f) < 0.00001f))
        q = Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);

    if (m_Father != nullptr && m_Father->FindChildSlot(this) == m_Father->m_Children.size())
        m_Father->m_Children.push_back(this);

    // Sets instead of comparing each entry with every later one: a loaded
    // children array can be long. Messages come in the order of the walk
    // from the front, the repeat message with the first occurrence.
    core::hash_set<Transform*> seen(kMemTempAlloc);
    core::hash_set<Transform*> repeated(kMemTempAlloc);
    for (Transform* child : m_Children)
        if (child != nullptr && !seen.insert(child).second)
            repeated.insert(child);
    core::hash_set<Transform*> kept(kMemTempAlloc);
    size_t out = 0;
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            LOG_ERROR_OBJ(GetInstanceID(), "CheckConsistency: Transform child can't be loaded");
            continue;
        }
        if (child->m_Father != this)
        {
            LOG_ERROR_OBJ(child->GetInstanceID(), "CheckConsistency: Transform child has another parent");
            continue;
        }
        if (!kept.insert(child).second)
            continue;
        if (repeated.contains(child))
            LOG_ERROR_OBJ(child->GetInstanceID(),
                          "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent");
        m_Children[out++] = child;
    }
    m_Children.resize_uninitialized(out);
}

// --- slot access --------------------------------------------------------------------

TransformAccess Transform::GetHierarchySlot() const
{
    // A transform used before any after-load step gets its record here.
    if (m_Hierarchy == nullptr)
        const_cast<Transform*>(this)->EnsureHierarchy();
    m_Hierarchy->fence.WaitAndClear();
    return TransformAccess{m_Hierarchy, m_Index};
}

void Transform::MarkHierarchyChanged()
{
    if (m_Hierarchy != nullptr)
        m_Hierarchy->QueueChanges();
}

Vector3f Transform::GetLocalPosition() const
{
    TransformAccess a = GetHierarchySlot();
    return a.hierarchy->localTRS[a.index].position;
}

Quaternionf Transform::GetLocalRotation() const
{
    TransformAccess a = GetHierarchySlot();
    return a.hierarchy->localTRS[a.index].rotation;
}

Vector3f Transform::GetLocalScale() const
{
    TransformAccess a = GetHierarchySlot();
    return a.hierarchy->localTRS[a.index].scale;
}

void Transform::ApplyStoredValues()
{
    if (m_Hierarchy != nullptr)
        m_Hierarchy->SetLocalTRS(static_cast<int32_t>(m_Index), m_LocalPosition, m_LocalRotation, m_LocalScale);
}

void Transform::CaptureStoredValues()
{
    if (m_Hierarchy == nullptr)
        return;
    const TransformTRS& trs = m_Hierarchy->localTRS[m_Index];
    m_LocalPosition = trs.position;
    m_LocalRotation = trs.rotation;
    m_LocalScale = trs.scale;
}

// --- tree queries ---------------------------------------------------------------------

Transform& Transform::FindRoot()
{
    Transform* t = this;
    while (t->m_Father != nullptr)
        t = t->m_Father;
    return *t;
}

int Transform::GetDepth() const
{
    int depth = 0;
    for (const Transform* t = m_Father; t != nullptr; t = t->m_Father)
        ++depth;
    return depth;
}

bool Transform::IsDescendantOrSelf(const Transform* ancestor) const
{
    if (ancestor == nullptr)
        return false;
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
        if (t == ancestor)
            return true;
    return false;
}

int Transform::FindSiblingIndex() const
{
    if (m_Father == nullptr)
        return 0;
    return static_cast<int>(m_Father->FindChildSlot(this));
}

size_t Transform::FindChildSlot(const Transform* child) const
{
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (m_Children[i] == child)
            return i;
    return m_Children.size();
}

int Transform::CountSubtree() const
{
    // Iterative: deep chains must not exhaust the stack.
    int count = 0;
    dynamic_array<const Transform*> pending(kMemTempAlloc);
    pending.push_back(this);
    while (!pending.empty())
    {
        const Transform* t = pending.back();
        pending.pop_back();
        ++count;
        for (const Transform* child : t->m_Children)
            pending.push_back(child);
    }
    return count;
}

int32_t Transform::GetLastDescendantIndex() const
{
    const Transform* t = this;
    while (!t->m_Children.empty())
        t = t->m_Children.back();
    return static_cast<int32_t>(t->m_Index);
}

BrumeScene* Transform::GetScene() const
{
    const Transform* root = this;
    if (!m_SceneRootNode.IsInList())
        while (root->m_Father != nullptr)
            root = root->m_Father;
    return root->m_Scene;
}

uint64_t Transform::GetPerTypeSystemsMask()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance();
    return dispatch != nullptr ? dispatch->GetTypeDrivenMask() : 0;
}

uint64_t Transform::GetDeprecatedSystemBit()
{
    return g_HasChangedSystem != -1 ? uint64_t(1) << g_HasChangedSystem : 0;
}

uint32_t Transform::GetRectTransformHierarchySystemBit()
{
    return g_RectTransformHierarchySystem != -1 ? 1u << g_RectTransformHierarchySystem : 0;
}

void Transform::SetRectTransformHierarchySystem(int32_t handle)
{
    g_RectTransformHierarchySystem = handle;
}

// --- world-space queries ---------------------------------------------------------------

Vector3f Transform::GetWorldPosition() const
{
    TransformAccess a = GetHierarchySlot();
    const TransformHierarchy& h = *a.hierarchy;
    return LocalPointToWorld(h, h.parentIndices[a.index], h.localTRS[a.index].position);
}

Quaternionf Transform::GetWorldRotation() const
{
    TransformAccess a = GetHierarchySlot();
    const TransformHierarchy& h = *a.hierarchy;
    return LocalRotationToWorld(h, h.parentIndices[a.index], h.localTRS[a.index].rotation);
}

void Transform::GetWorldPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    TransformAccess a = GetHierarchySlot();
    WorldPositionAndRotation(*a.hierarchy, static_cast<int32_t>(a.index), position, rotation);
}

void WorldPositionAndRotation(const TransformHierarchy& h, int32_t slot, Vector3f& position, Quaternionf& rotation)
{
    int32_t s = slot;
    Vector3f v = h.localTRS[s].position;
    Quaternionf q = h.localTRS[s].rotation;
    for (s = h.parentIndices[s]; s != -1; s = h.parentIndices[s])
    {
        const TransformTRS& trs = h.localTRS[s];
        v = trs.position + Rotate(trs.rotation, Scale(trs.scale, v));
        q = trs.rotation * FlipByScale(q, trs.scale);
    }
    position = v;
    rotation = q;
}

Matrix3x3f Transform::GetWorldScaleMatrix() const
{
    TransformAccess a = GetHierarchySlot();
    const TransformHierarchy& h = *a.hierarchy;
    int32_t s = static_cast<int32_t>(a.index);
    Matrix3x3f w = RotationScale(h.localTRS[s].rotation, h.localTRS[s].scale);
    Quaternionf q = h.localTRS[s].rotation;
    for (s = h.parentIndices[s]; s != -1; s = h.parentIndices[s])
    {
        const TransformTRS& trs = h.localTRS[s];
        w = Multiply(RotationScale(trs.rotation, trs.scale), w);
        q = trs.rotation * FlipByScale(q, trs.scale);
    }
    return Multiply(RotationMatrix(Conjugate(q)), w);
}

Vector3f Transform::GetWorldScaleApprox() const
{
    const Matrix3x3f m = GetWorldScaleMatrix();
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

void Transform::GetLocalToWorldMatrixInto(Matrix4x4f& out) const
{
    TransformAccess a = GetHierarchySlot();
    LocalToWorldMatrix(*a.hierarchy, static_cast<int32_t>(a.index), out);
}

void LocalToWorldMatrix(const TransformHierarchy& h, int32_t slot, Matrix4x4f& out)
{
    int32_t s = slot;
    // Kept as basis and translation: L = TRS(a) · L needs no fourth row.
    Matrix3x3f basis = RotationScale(h.localTRS[s].rotation, h.localTRS[s].scale);
    Vector3f translation = h.localTRS[s].position;
    for (s = h.parentIndices[s]; s != -1; s = h.parentIndices[s])
    {
        const TransformTRS& trs = h.localTRS[s];
        const Matrix3x3f m = RotationScale(trs.rotation, trs.scale);
        basis = Multiply(m, basis);
        translation = m.MultiplyVector3(translation) + trs.position;
    }
    out = AffineMatrix(basis, translation);
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f m;
    GetLocalToWorldMatrixInto(m);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    TransformAccess a = GetHierarchySlot();
    const TransformHierarchy& h = *a.hierarchy;
    int32_t s = static_cast<int32_t>(a.index);
    Matrix4x4f n = InverseTRSMatrix(h.localTRS[s]);
    for (s = h.parentIndices[s]; s != -1; s = h.parentIndices[s])
    {
        const Matrix4x4f inner = n;
        MultiplyMatrices3x4(inner, InverseTRSMatrix(h.localTRS[s]), n);
    }
    return n;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f p;
    Quaternionf q;
    GetWorldPositionAndRotation(p, q);
    return AffineMatrix(RotationMatrix(q), p);
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f p;
    Quaternionf q;
    GetWorldPositionAndRotation(p, q);
    const Quaternionf inverse = Conjugate(q);
    return AffineMatrix(RotationMatrix(inverse), -Rotate(inverse, p));
}

Vector3f Transform::PointToWorld(const Vector3f& point) const
{
    TransformAccess a = GetHierarchySlot();
    return LocalPointToWorld(*a.hierarchy, static_cast<int32_t>(a.index), point);
}

Vector3f Transform::VectorToWorld(const Vector3f& vector) const
{
    TransformAccess a = GetHierarchySlot();
    const TransformHierarchy& h = *a.hierarchy;
    Vector3f v = vector;
    for (int32_t s = static_cast<int32_t>(a.index); s != -1; s = h.parentIndices[s])
        v = Rotate(h.localTRS[s].rotation, Scale(h.localTRS[s].scale, v));
    return v;
}

Vector3f Transform::DirectionToWorld(const Vector3f& direction) const
{
    TransformAccess a = GetHierarchySlot();
    const TransformHierarchy& h = *a.hierarchy;
    int32_t s = static_cast<int32_t>(a.index);
    Vector3f v = Rotate(h.localTRS[s].rotation, direction);
    for (s = h.parentIndices[s]; s != -1; s = h.parentIndices[s])
        v = Rotate(h.localTRS[s].rotation, FlipDirection(v, h.localTRS[s].scale));
    return v;
}

Vector3f Transform::DirectionToLocal(const Vector3f& direction) const
{
    TransformAccess a = GetHierarchySlot();
    const TransformHierarchy& h = *a.hierarchy;
    const SlotChain chain(h, static_cast<int32_t>(a.index));
    Vector3f v = direction;
    for (int i = chain.Count() - 1; i >= 1; --i)
    {
        const TransformTRS& trs = h.localTRS[chain[i]];
        v = FlipDirection(Rotate(Conjugate(trs.rotation), v), trs.scale);
    }
    return Rotate(Conjugate(h.localTRS[chain[0]].rotation), v);
}

Vector3f Transform::PointToLocal(const Vector3f& point) const
{
    TransformAccess a = GetHierarchySlot();
    return WorldPointToLocal(*a.hierarchy, static_cast<int32_t>(a.index), point);
}

Vector3f Transform::GetLocalEulerAngles(RotationOrder order) const
{
    return QuaternionToEulerSimd(GetLocalRotation(), order) * 57.29578f;
}

uint32_t Transform::GetWorldTransformType() const
{
    TransformAccess a = GetHierarchySlot();
    return a.hierarchy->GetWorldScaleClass(static_cast<int32_t>(a.index));
}

Vector3f WorldPointToLocal(const TransformHierarchy& h, int32_t slot, const Vector3f& point)
{
    const SlotChain chain(h, slot);
    Vector3f v = point;
    for (int i = chain.Count() - 1; i >= 0; --i)
    {
        const TransformTRS& trs = h.localTRS[chain[i]];
        v = Scale(InverseScale(trs.scale), Rotate(Conjugate(trs.rotation), v - trs.position));
    }
    return v;
}

Quaternionf WorldRotationToLocal(const TransformHierarchy& h, int32_t slot, const Quaternionf& rotation)
{
    const SlotChain chain(h, slot);
    Quaternionf q = rotation;
    for (int i = chain.Count() - 1; i >= 0; --i)
    {
        const TransformTRS& trs = h.localTRS[chain[i]];
        q = FlipByScale(Conjugate(trs.rotation) * q, trs.scale);
    }
    return q;
}

void WorldPoseToLocal(const TransformHierarchy& h, int32_t slot, Vector3f& point, Quaternionf& rotation)
{
    const SlotChain chain(h, slot);
    for (int i = chain.Count() - 1; i >= 0; --i)
    {
        const TransformTRS& trs = h.localTRS[chain[i]];
        const Quaternionf inverse = Conjugate(trs.rotation);
        point = Scale(InverseScale(trs.scale), Rotate(inverse, point - trs.position));
        rotation = FlipByScale(inverse * rotation, trs.scale);
    }
}

// --- setters -------------------------------------------------------------------------

void Transform::SetLocalPositionInternal(const Vector3f& position, uint64_t addSystems, uint64_t removeSystems,
                                         bool registerHierarchy)
{
    TransformAccess a = GetHierarchySlot();
    TransformHierarchy& h = *a.hierarchy;
    TransformTRS& trs = h.localTRS[a.index];
    const Vector3f old = trs.position;
    trs.position = position;
    if (SameVector(old, position))
        return;
    const uint64_t descendants = (h.positionSystems | addSystems) & ~removeSystems;
    h.MarkChanged(static_cast<int32_t>(a.index), (h.localChangeSystems | descendants) & ~removeSystems, descendants);
    if (registerHierarchy)
        h.QueueChanges();
}

void Transform::SetLocalRotationInternal(const Quaternionf& rotation, uint64_t addSystems, bool registerHierarchy)
{
    TransformAccess a = GetHierarchySlot();
    TransformHierarchy& h = *a.hierarchy;
    TransformTRS& trs = h.localTRS[a.index];
    const Quaternionf old = trs.rotation;
    trs.rotation = NormalizeOrIdentity(rotation);
    if (SameRotation(old, trs.rotation))
        return;
    const uint64_t descendants = h.positionSystems | h.rotationSystems | addSystems;
    h.MarkChanged(static_cast<int32_t>(a.index), h.localChangeSystems | h.rotationSystems | addSystems, descendants);
    if (registerHierarchy)
        h.QueueChanges();
}

void Transform::SetLocalScaleInternal(const Vector3f& scale, uint64_t addSystems, bool registerHierarchy)
{
    TransformAccess a = GetHierarchySlot();
    TransformHierarchy& h = *a.hierarchy;
    TransformTRS& trs = h.localTRS[a.index];
    const Vector3f old = trs.scale;
    trs.scale = scale;
    if (SameVector(old, scale))
        return;
    h.UpdateScaleClass(static_cast<int32_t>(a.index));
    const uint64_t descendants = h.positionSystems | h.rotationSystems | h.scaleSystems | addSystems;
    h.MarkChanged(static_cast<int32_t>(a.index), h.localChangeSystems | h.scaleSystems | addSystems, descendants);
    if (registerHierarchy)
        h.QueueChanges();
}

void Transform::SetLocalPosition(const Vector3f& position)
{
    SetLocalPositionInternal(position, 0, 0, true);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    SetLocalRotationInternal(rotation, 0, true);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    SetLocalScaleInternal(scale, 0, true);
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees, RotationOrder order)
{
    const float toRadians = 0.017453292f;
    SetLocalRotationInternal(EulerToQuaternion(degrees * toRadians, order), 0, true);
}

void Transform::SetLocalPositionExcluding(const Vector3f& position, uint64_t excludedSystems)
{
    SetLocalPositionInternal(position, 0, excludedSystems, false);
}

void Transform::SetLocalPositionWithSystems(const Vector3f& position, uint64_t extraSystems)
{
    SetLocalPositionInternal(position, extraSystems, 0, false);
}

void Transform::SetLocalRotationWithSystems(const Quaternionf& rotation, uint64_t extraSystems)
{
    SetLocalRotationInternal(rotation, extraSystems, false);
}

void Transform::SetLocalScaleWithSystems(const Vector3f& scale, uint64_t extraSystems)
{
    SetLocalScaleInternal(scale, extraSystems, false);
}

void Transform::SetWorldPositionInternal(const Vector3f& position, bool registerHierarchy)
{
    TransformAccess a = GetHierarchySlot();
    const TransformHierarchy& h = *a.hierarchy;
    const int32_t parent = h.parentIndices[a.index];
    SetLocalPositionInternal(parent == -1 ? position : WorldPointToLocal(h, parent, position), 0, 0, registerHierarchy);
}

void Transform::SetWorldRotationInternal(const Quaternionf& rotation, bool registerHierarchy)
{
    TransformAccess a = GetHierarchySlot();
    const TransformHierarchy& h = *a.hierarchy;
    const int32_t parent = h.parentIndices[a.index];
    SetLocalRotationInternal(parent == -1 ? rotation : WorldRotationToLocal(h, parent, rotation), 0, registerHierarchy);
}

void Transform::SetWorldPosition(const Vector3f& position)
{
    SetWorldPositionInternal(position, true);
}

void Transform::SetWorldRotation(const Quaternionf& rotation)
{
    SetWorldRotationInternal(rotation, true);
}

void Transform::SetWorldPositionNoRegister(const Vector3f& position)
{
    SetWorldPositionInternal(position, false);
}

void Transform::SetWorldRotationNoRegister(const Quaternionf& rotation)
{
    SetWorldRotationInternal(rotation, false);
}

namespace
{
// Position and rotation in one descent, with the marking of both; no listing.
bool SetWorldPoseNoRegister(TransformHierarchy& h, int32_t slot, const Vector3f& position, const Quaternionf& rotation)
{
    Vector3f p = position;
    Quaternionf q = rotation;
    const int32_t parent = h.parentIndices[slot];
    if (parent != -1)
        WorldPoseToLocal(h, parent, p, q);
    q = NormalizeOrIdentity(q);
    TransformTRS& trs = h.localTRS[slot];
    const bool movedT = !SameVector(trs.position, p);
    const bool movedR = !SameRotation(trs.rotation, q);
    trs.position = p;
    trs.rotation = q;
    if (!movedT && !movedR)
        return false;
    uint64_t self = h.localChangeSystems, descendants = 0;
    if (movedT)
    {
        self |= h.positionSystems;
        descendants |= h.positionSystems;
    }
    if (movedR)
    {
        self |= h.rotationSystems;
        descendants |= h.positionSystems | h.rotationSystems;
    }
    h.MarkChanged(slot, self, descendants);
    return true;
}
}

bool Transform::SetWorldPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    TransformAccess a = GetHierarchySlot();
    const bool changed = SetWorldPoseNoRegister(*a.hierarchy, static_cast<int32_t>(a.index), position, rotation);
    if (changed)
        a.hierarchy->QueueChanges();
    return changed;
}

void Transform::SetWorldPositionWithLocalOffset(const Vector3f& worldPoint, const Vector3f& localPoint)
{
    SetWorldPosition(worldPoint - PointToWorld(localPoint) + GetWorldPosition());
}

bool SetWorldPoseWithScaleMatrix(TransformHierarchy& h, int32_t slot, const Vector3f& position, const Quaternionf& rotation,
                                 const Matrix3x3f& scaleMatrix)
{
    bool changed = SetWorldPoseNoRegister(h, slot, position, rotation);
    Matrix3x3f m = Multiply(RotationMatrix(rotation), scaleMatrix);
    const int32_t parent = h.parentIndices[slot];
    if (parent != -1)
    {
        // The inverse of the parent's world rotation-and-scale, parent first.
        Matrix3x3f inverse = InverseRotationScale(h.localTRS[parent].rotation, h.localTRS[parent].scale);
        for (int32_t a = h.parentIndices[parent]; a != -1; a = h.parentIndices[a])
            inverse = Multiply(inverse, InverseRotationScale(h.localTRS[a].rotation, h.localTRS[a].scale));
        m = Multiply(inverse, m);
    }
    const Matrix3x3f local = Multiply(RotationMatrix(Conjugate(h.localTRS[slot].rotation)), m);
    const Vector3f scale(local.Get(0, 0), local.Get(1, 1), local.Get(2, 2));
    TransformTRS& trs = h.localTRS[slot];
    if (!SameVector(trs.scale, scale))
    {
        trs.scale = scale;
        h.UpdateScaleClass(slot);
        h.MarkChanged(slot, h.localChangeSystems | h.scaleSystems,
                           h.positionSystems | h.rotationSystems | h.scaleSystems);
        changed = true;
    }
    return changed;
}
