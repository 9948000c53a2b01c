#pragma once
// Transform: places a game object in space and in the parent/child tree of
// game objects. Local position, rotation and scale of every transform that
// shares a root live in one TransformHierarchy record (a slot per transform,
// depth-first); the component keeps its slot plus the object-level links
// (parent, ordered children, scene root list) the rest of the engine uses.
//
// World values are never cached: every query walks the parent slots from
// the local values. Setters store, compare, and raise change bits for the
// systems registered with TransformChangeDispatch. Slot pointers and indices
// change whenever a restructuring moves slots: never keep them across calls
// that can restructure.
#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/SceneManager/SceneRootNode.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Transform/TransformHierarchy.h"

class BrumeScene;
class MessageIdentifier;

extern MessageIdentifier kBeforeTransformParentChanged; // "OnBeforeTransformParentChanged"
extern MessageIdentifier kTransformParentChanged;       // "OnTransformParentChanged"
extern MessageIdentifier kTransformChildrenChanged;     // "OnTransformChildrenChanged"

class Transform : public Brume::Component
{
public:
    // Options of ChangeParent.
    enum ChangeParentOptions : uint32_t
    {
        kWorldPositionStays = 1,
        kLocalPositionStays = 2,
    };

    explicit Transform(MemLabelId label, ObjectCreationMode mode);
    ~Transform() override;

    // A root leaves its scene's root list; slot 0 frees the record.
    void PrepareForDestroy() override;
    // Builds the record of the whole tree on first need; mode 0 pushes the
    // stored values into the slot and marks them changed.
    void AfterLoad(AfterLoadMode mode) override;
    void ResetToDefaults() override;
    // Repairs loaded values (non-finite components become 0, the rotation is
    // normalised) and links (null, repeated and foreign children dropped,
    // logged; a parent that misses this transform gets it appended).
    void CheckConsistency() override;

    // --- slot access ---------------------------------------------------------
    // Waits for and clears the record's fence first.
    TransformAccess GetHierarchySlot() const;
    TransformAccess GetHierarchySlotNoSync() const { return TransformAccess{m_Hierarchy, m_Index}; }
    TransformHierarchy* GetHierarchy() const { return m_Hierarchy; }
    uint32_t GetHierarchyIndex() const { return m_Index; }
    void MarkHierarchyChanged();
    Vector3f GetLocalPosition() const;
    Quaternionf GetLocalRotation() const;
    Vector3f GetLocalScale() const;

    // --- tree (object links, no record access) --------------------------------
    Transform* GetParent() const { return m_Father; }
    size_t GetChildrenCount() const { return m_Children.size(); }
    Transform& GetChild(size_t i) const { return *m_Children[i]; }
    Transform& FindRoot();
    int GetDepth() const;
    // A null ancestor gives false.
    bool IsDescendantOrSelf(const Transform* ancestor) const;
    // 0 without a parent; the children count when missing from it.
    int FindSiblingIndex() const;
    // The end position when absent.
    size_t FindChildSlot(const Transform* child) const;
    int CountSubtree() const;
    int32_t GetLastDescendantIndex() const;
    BrumeScene* GetScene() const;
    SceneRootNode& GetSceneRootNode() { return m_SceneRootNode; }
    void SetSceneInternal(BrumeScene* scene) { m_Scene = scene; }

    // Masks offered to object cloning.
    static uint64_t GetPerTypeSystemsMask();
    static uint64_t GetDeprecatedSystemBit();
    static uint32_t GetRectTransformHierarchySystemBit();
    // Set by RectTransform's class set-up.
    static void SetRectTransformHierarchySystem(int32_t handle);

    // --- world-space queries -------------------------------------------------
    Vector3f GetWorldPosition() const;
    Quaternionf GetWorldRotation() const;
    void GetWorldPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    Matrix3x3f GetWorldScaleMatrix() const;
    // The lossy scale: the diagonal of the world scale matrix.
    Vector3f GetWorldScaleApprox() const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    void GetLocalToWorldMatrixInto(Matrix4x4f& out) const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    Vector3f PointToWorld(const Vector3f& point) const;
    Vector3f PointToLocal(const Vector3f& point) const;
    Vector3f VectorToWorld(const Vector3f& vector) const;
    Vector3f DirectionToWorld(const Vector3f& direction) const;
    Vector3f DirectionToLocal(const Vector3f& direction) const;
    // Degrees.
    Vector3f GetLocalEulerAngles(RotationOrder order) const;
    uint32_t GetWorldTransformType() const;

    // --- setters ---------------------------------------------------------------
    // Store, compare exactly with the old value, and only on a real change
    // raise change bits and list the record.
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalEulerAngles(const Vector3f& degrees, RotationOrder order);
    void SetWorldPosition(const Vector3f& position);
    void SetWorldRotation(const Quaternionf& rotation);
    bool SetWorldPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetWorldPositionWithLocalOffset(const Vector3f& worldPoint, const Vector3f& localPoint);
    // Batch forms: the caller lists the record once afterwards.
    void SetWorldPositionNoRegister(const Vector3f& position);
    void SetWorldRotationNoRegister(const Quaternionf& rotation);
    void SetLocalPositionExcluding(const Vector3f& position, uint64_t excludedSystems);
    void SetLocalPositionWithSystems(const Vector3f& position, uint64_t extraSystems);
    void SetLocalRotationWithSystems(const Quaternionf& rotation, uint64_t extraSystems);
    void SetLocalScaleWithSystems(const Vector3f& scale, uint64_t extraSystems);

    // --- restructuring ------------------------------------------------------------
    // False (nothing changed) when an object involved is being destroyed, a
    // parent is being activated (logged) or newParent is inside this subtree.
    bool ChangeParent(Transform* newParent, uint32_t options);
    void MoveToSiblingIndex(int32_t index, bool notify);
    void DetachForDestroy(bool notify);
    // Lays the whole tree of this transform into one new record. Loaded links
    // are repaired first (logged): a parent cycle is cut, and child entries
    // that are missing, name another parent or repeat are dropped.
    void RebuildHierarchy();
    void EnsureHierarchy();
    void ReleaseHierarchy();
    void EnsureHierarchyCapacity(uint32_t extraSlots);
    void SetHierarchyCapacity(uint32_t capacity);
    void UpdateSystemInterests();
    // Hands this transform's place under its parent (or among the scene
    // roots), its children and its slot to `survivor`, another transform of
    // the same game object; this one ends detached.
    void MergeInto(Transform& survivor);
    // As MergeInto, for a survivor that has no place of its own yet: it takes
    // over the slot in place.
    void HandOverTo(Transform& successor);
    // Takes the other's local position, rotation and scale (from its slot,
    // or its stored values when it has none) without marking changes.
    void TakeLocalValuesFrom(const Transform& other);
    // This game object first, then each child's subtree in sibling order.
    void BroadcastMessageToSubtree(const MessageIdentifier& message, MessageData& data);

    // --- stored values (serialization staging) -------------------------------------
    void ApplyStoredValues();
    void CaptureStoredValues();
    const Vector3f& GetStoredPosition() const { return m_LocalPosition; }
    const Quaternionf& GetStoredRotation() const { return m_LocalRotation; }
    const Vector3f& GetStoredScale() const { return m_LocalScale; }

    // --- scripting services -------------------------------------------------------------
    // Turns the forward axis towards a world position; the shortest turn
    // from forward when the up vector makes the look rotation undefined;
    // nothing within 1e-5 of the target.
    void LookAt(const Vector3f& worldPosition, const Vector3f& worldUp);
    // Null, with BrumeException "Transform child out of bounds" in the slot,
    // for an index outside the children.
    Transform* GetChildChecked(int32_t index, ScriptingExceptionPtr* exception) const;
    // ChangeParent keeping the world pose (flag set) or the local values.
    bool SetParentFromScripting(Transform* parent, bool worldPositionStays);

    // --- paths ------------------------------------------------------------------------
    Transform* FindByPath(const char* path, bool activeOnly);
    // Names from below `ancestor` down to this transform, joined by '/'.
    core::string BuildPathTo(const Transform* ancestor) const;

    // "m_LocalRotation", "m_LocalPosition", "m_LocalScale" (the stored copies,
    // synchronised with the slot around each pass), then "m_Children" and
    // "m_Father" (left out of in-memory copies).
    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    template<class TransferFunction>
    void TransferLinks(TransferFunction& transfer);
    friend void RebindTransformsFrom(TransformHierarchy& hierarchy, int32_t first);
    friend void ConnectClonedTransforms(TransformHierarchy& hierarchy, Transform* const* sourceBySlot,
                                        const int32_t* newSlotBySourceSlot, int32_t first);
    friend struct TransformTestAccess;
    friend struct SubtreeScanAccess;

    // Repairs of links that only loaded data can break (see RebuildHierarchy).
    Transform& RepairLinksToRoot();
    void CollectTreeRepairingLinks(dynamic_array<Transform*>& order);
    void RemoveChild(Transform* child);
    void SetLocalPositionInternal(const Vector3f& position, uint64_t addSystems, uint64_t removeSystems, bool registerHierarchy);
    void SetLocalRotationInternal(const Quaternionf& rotation, uint64_t addSystems, bool registerHierarchy);
    void SetLocalScaleInternal(const Vector3f& scale, uint64_t addSystems, bool registerHierarchy);
    void SetWorldPositionInternal(const Vector3f& position, bool registerHierarchy);
    void SetWorldRotationInternal(const Quaternionf& rotation, bool registerHierarchy);

    // What re-parenting asks of the game object (kReparenting... bits), as
    // learnt under a game-object facts epoch and a handler table version.
    uint8_t ReparentingFacts() const;
    mutable uint32_t m_FactsEpoch = 0;
    mutable uint32_t m_FactsTable = 0;
    mutable uint8_t m_Facts = 0;

    TransformHierarchy* m_Hierarchy = nullptr;
    uint32_t m_Index = 0;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    dynamic_array<Transform*> m_Children;
    Transform* m_Father = nullptr;
    SceneRootNode m_SceneRootNode;
    BrumeScene* m_Scene = nullptr;
};

// Points the owners of the deepChildCount(first) slots from `first` at the
// record and their slots, and sets the parent slots from the owners' parents.
void RebindTransformsFrom(TransformHierarchy& hierarchy, int32_t first);
// After a subtree was copied into `hierarchy` for freshly made transforms:
// sourceBySlot maps a new slot to the source transform it copies (its owner
// in the record is already the new transform), newSlotBySourceSlot a source
// slot to its new slot. Wires slots, parents and children from `first`; a
// copy whose first slot has a parent becomes that parent's last child.
void ConnectClonedTransforms(TransformHierarchy& hierarchy, Transform* const* sourceBySlot,
                             const int32_t* newSlotBySourceSlot, int32_t first);
// The parent is the transform itself or one of its ancestors.
bool Internal_IsChildOrSameTransform(const Transform& transform, const Transform& parent);

// Absolute lookup among the active game objects; the caller takes the game
// object of the result.
Transform* FindActiveTransformByPath(const char* path);

// The world pose of the slot, with a 3x3 world rotation-and-scale matrix that
// the local scale is fitted to; true when anything changed. No listing.
bool SetWorldPoseWithScaleMatrix(TransformHierarchy& hierarchy, int32_t slot, const Vector3f& position,
                                 const Quaternionf& rotation, const Matrix3x3f& scaleMatrix);
// The slot's local-to-world matrix without waiting for the hierarchy's jobs
// (for the jobs themselves).
void LocalToWorldMatrix(const TransformHierarchy& hierarchy, int32_t slot, Matrix4x4f& out);
// The slot's world position and rotation, without waiting either.
void WorldPositionAndRotation(const TransformHierarchy& hierarchy, int32_t slot, Vector3f& position,
                              Quaternionf& rotation);
// World values into the space of `slot` (its own local values included).
Vector3f WorldPointToLocal(const TransformHierarchy& hierarchy, int32_t slot, const Vector3f& point);
Quaternionf WorldRotationToLocal(const TransformHierarchy& hierarchy, int32_t slot, const Quaternionf& rotation);
void WorldPoseToLocal(const TransformHierarchy& hierarchy, int32_t slot, Vector3f& point, Quaternionf& rotation);
