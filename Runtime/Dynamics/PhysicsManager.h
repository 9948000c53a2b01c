#pragma once
// The project's 3D physics settings and the run-time side of the one kit
// scene: start-up and shut-down of the kit, the fixed step, transform
// synchronisation and write-back, and the contact and trigger messages.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Dynamics/MessageParameters.h"
#include "Runtime/Math/Vector3f.h"

namespace pxkit
{
class PxFoundation;
class PxPhysics;
class PxScene;
class PxMaterial;
class PxCooking;
struct PxFilterData;
} // namespace pxkit

class PhysicMaterial;
struct InterpolationNode;
class PhysicsQuery;
class MessageIdentifier;

struct PhysicsAABB
{
    Vector3f m_Center = Vector3f::zero;
    Vector3f m_Extent = Vector3f(250.0f, 250.0f, 250.0f);
    DECLARE_SERIALIZE(AABB)
};

// A collider text logged by the next step once, then forgotten.
struct DeferredMessage
{
    const char* text = nullptr; // static text
    int32_t instanceID = 0;
    bool warning = true;
    bool linked = false;
};

class PhysicsManager : public GlobalGameManager
{
public:
    static constexpr int kMaxDepth = 64;

    PhysicsManager(MemLabelId label, ObjectCreationMode mode);
    ~PhysicsManager() override;

    void AfterLoad(AfterLoadMode mode) override;
    void ResetToDefaults() override;
    void PrepareForDestroy() override;

    // --- settings
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    static bool IsPairIgnoredByFilterData(const pxkit::PxFilterData& a, const pxkit::PxFilterData& b);
    void SetDefaultContactOffset(float offset);
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    float GetSleepThreshold() const { return m_SleepThreshold; }
    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    void SetQueriesHitTriggers(bool v) { m_QueriesHitTriggers = v; }
    bool GetQueriesHitBackfaces() const { return m_QueriesHitBackfaces; }
    void SetQueriesHitBackfaces(bool v) { m_QueriesHitBackfaces = v; }
    bool GetAutoSimulation() const { return m_AutoSimulation; }
    void SetAutoSimulation(bool v) { m_AutoSimulation = v; }
    bool GetAutoSyncTransforms() const { return m_AutoSyncTransforms; }
    void SetAutoSyncTransforms(bool v) { m_AutoSyncTransforms = v; }
    int32_t GetDefaultSolverIterations() const { return m_DefaultSolverIterations; }
    int32_t GetDefaultSolverVelocityIterations() const { return m_DefaultSolverVelocityIterations; }
    int32_t GetContactsGeneration() const { return m_ContactsGeneration; }
    int32_t GetBroadphaseType() const { return m_BroadphaseType; }
    const dynamic_array<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    float GetBounceThreshold() const { return m_BounceThreshold; }
    PhysicMaterial* GetDefaultMaterial() const { return m_DefaultMaterialObject; }
    void SetDefaultMaterialReference(PPtr<PhysicMaterial> material) { m_DefaultMaterial = material; }
    void ApplyDefaultMaterial();

    // --- the step
    void Simulate(float step);
    void FixedUpdate();
    bool IsSimulating() const { return m_Simulating; }
    double GetLastStepTime() const { return m_LastStepTime; }
    float GetLastStepDuration() const { return m_LastStepDuration; }
    void SyncTransforms();
    void AutoSyncTransforms();
    void SyncBatchQueries() {}
    // Transform interest of the collider and body change systems.
    void SetColliderTransformInterest(Collider* collider, bool interested);
    void SetRigidbodyTransformInterest(Rigidbody* body, bool interested);

    // --- interpolation between steps
    void AddInterpolationNode(InterpolationNode* node);
    void RemoveInterpolationNode(InterpolationNode* node);
    // Before the step: the pose each interpolating body starts from.
    void CaptureInterpolation();
    void InterpolateBodies();
    void ResetInterpolatedTransformPosition();

    // --- rigidbody ordering (parents are written back first)
    void AddBodyToDepthList(int depth, Rigidbody* body);
    void RemoveBodyFromDepthList(Rigidbody* body);

    // --- deferred collider messages
    void LinkDeferredMessage(DeferredMessage& message);
    void UnlinkDeferredMessage(DeferredMessage& message);

    // --- contacts and triggers
    std::vector<TriggerRecord>& GetTriggerRecords() { return m_TriggerRecords; }
    std::vector<CollisionRecord>& GetCollisionRecords() { return m_CollisionRecords; }
    void ProcessCallbacks();
    void PurgeRemovedTriggerPairs();
    void EnableTriggerStayForCollider(Collider* collider);
    void EnableTriggerStayForRigidbody(Rigidbody* body);
    void RemoveTriggerPairsForCollider(Collider* collider);
    void RemoveTriggerPairsForRigidbody(Rigidbody* body);
    // A destroyed component leaves no record behind that names it.
    void ForgetCollider(Collider* collider);
    void ForgetRigidbody(Rigidbody* body);

    PhysicsQuery& GetPhysicsQuery() { return *m_Query; }

    // Start-up and shut-down of the kit and its scene.
    static void InitializeClass();
    static void CleanupClass();
    // Scene load: a scene without actors is made again with the stored settings.
    void RecreateSceneIfEmpty();

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    struct TriggerPairKey
    {
        const void* trigger;
        const void* other;
        bool operator<(const TriggerPairKey& o) const
        {
            return trigger != o.trigger ? trigger < o.trigger : other < o.other;
        }
    };
    struct TriggerPair
    {
        bool removed = false;
        Collider* trigger = nullptr;
        Collider* other = nullptr;
    };
    typedef std::map<TriggerPairKey, TriggerPair> TriggerMap;

    template<class TransferFunction>
    void TransferSettings(TransferFunction& transfer);
    void SetDefaults();
    void ProcessTriggerEvents();
    void SendTriggerStayMessages();
    void SendCollisionMessages();
    void SendTriggerMessage(Collider* trigger, Collider* other, const MessageIdentifier& message);
    void WriteBackPoses();
    static void MarkRemoved(TriggerMap& map, std::vector<TriggerPairKey>& removals, const TriggerPairKey& key);
    void LogDeferredMessages();
    void InterpolateBody(InterpolationNode& node, float t, float elapsed);

    Vector3f m_Gravity;
    float m_SleepThreshold;
    float m_DefaultContactOffset;
    float m_BounceThreshold;
    bool m_QueriesHitTriggers;
    bool m_EnableAdaptiveForce;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    PhysicMaterial* m_DefaultMaterialObject = nullptr;
    std::vector<TriggerRecord> m_TriggerRecords;
    std::vector<CollisionRecord> m_CollisionRecords;
    TriggerMap m_StayMap;
    std::vector<TriggerPairKey> m_StayRemovals;
    TriggerMap m_EnterOnlyMap;
    std::vector<TriggerPairKey> m_EnterOnlyRemovals;
    int32_t m_DefaultSolverIterations;
    int32_t m_DefaultSolverVelocityIterations;
    std::vector<InterpolationNode*> m_Interpolation;
    std::vector<Rigidbody*> m_DepthLists[kMaxDepth];
    std::vector<DeferredMessage*> m_DeferredMessages;
    dynamic_array<uint32_t> m_LayerCollisionMatrix;
    PhysicsQuery* m_Query;
    int32_t m_ContactsGeneration;
    bool m_QueriesHitBackfaces;
    bool m_AutoSimulation;
    double m_LastStepTime = 0;
    float m_LastStepDuration = 0;
    bool m_AutoSyncTransforms;
    bool m_Simulating = false;
    float m_ClothInterCollisionDistance;
    float m_ClothInterCollisionStiffness;
    bool m_ClothInterCollisionSettingsToggle;
    int32_t m_ContactPairsMode;
    int32_t m_BroadphaseType;
    PhysicsAABB m_WorldBounds;
    int32_t m_WorldSubdivisions;
};

PhysicsManager& GetPhysicsManager();
PhysicsManager* GetPhysicsManagerIfExists();
pxkit::PxScene* GetDynamicsScene();
pxkit::PxPhysics* GetPhysicsSDK();
pxkit::PxMaterial* GetDefaultKitMaterial();
// The mesh cooker, made with the kit (null while the kit is not running).
pxkit::PxCooking* GetKitCooking();
