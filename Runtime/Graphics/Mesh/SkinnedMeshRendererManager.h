#pragma once
// Tracks the skinned mesh renderers in the scene (dirty, visible and
// update-when-offscreen bits), refreshes their transform information each
// frame, also when only their bones moved, and gives them their skin
// matrices and the list of renderers to skin.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"

class SkinnedMeshRenderer;
class Matrix4x4f;
struct AABB;

class SkinnedMeshRendererManager
{
public:
    SkinnedMeshRendererManager();
    ~SkinnedMeshRendererManager();
    static SkinnedMeshRendererManager& Get();
    static void StaticInitialize();
    // Unregisters the hierarchy systems and frees the manager with every
    // prepared list (engine shutdown); a later Get makes a fresh one.
    static void StaticDestroy();

    void AddRenderer(SkinnedMeshRenderer& renderer);
    void RemoveRenderer(SkinnedMeshRenderer& renderer);
    void SetVisible(SkinnedMeshRenderer& renderer, bool visible);
    void SetUpdateWhenOffscreen(SkinnedMeshRenderer& renderer, bool update);
    void RefreshRendererState(SkinnedMeshRenderer& renderer);
    void MarkDirty(SkinnedMeshRenderer& renderer);

    bool IsVisible(const SkinnedMeshRenderer& renderer) const;
    size_t GetRegisteredCount() const { return m_RegisteredCount; }

    // Bone i's world matrix (identity for a bone that does not resolve);
    // false without any resolved bone or with fewer bones than asked.
    bool GetSkinMatrices(SkinnedMeshRenderer& renderer, Matrix4x4f* out, int count);
    // base × bone i × bind pose i.
    bool GetSkinMatricesWithBindposes(SkinnedMeshRenderer& renderer, const Matrix4x4f& base,
                                      const Matrix4x4f* bindposes, Matrix4x4f* out, int count);
    // Registered renderers that are visible or update when offscreen and
    // whose having no cloth equals withoutCloth, in index order.
    void CollectRenderersForSkinning(bool withoutCloth, dynamic_array<SkinnedMeshRenderer*>& out) const;

    // Prepares every dirty renderer's bone node list (start of each frame's
    // renderer update); renderers that cannot be prepared stay dirty and
    // take the slow path.
    void PrepareDirtyRenderers();
    // The same for one renderer (a single-renderer refresh).
    void PrepareRenderer(SkinnedMeshRenderer& renderer);
    bool IsPrepared(const SkinnedMeshRenderer& renderer) const;
    // The prepared nodes' hierarchy slots, node 0 (the virtual root) first; empty when not prepared.
    dynamic_array<int32_t> GetPreparedNodeSlots(const SkinnedMeshRenderer& renderer) const;
    // Bone matrices through the transforms, never the prepared nodes (tests compare both).
    bool GetSkinMatricesSlow(SkinnedMeshRenderer& renderer, Matrix4x4f* out, int count);
    // The hierarchy-change system watching prepared roots (-1 before the first preparation).
    int32_t GetRootSystem() const { return m_RootSystem; }
    // Every prepared renderer whose root is the game object `rootID` turns dirty.
    void InvalidateRoot(int32_t rootID);

    // The renderer's stored bounds changed: the prepared copy follows.
    void SetLocalAABB(SkinnedMeshRenderer& renderer, const AABB& bounds);

    // The frame's transform refresh (the renderer update manager's callbacks).
    void MarkPendingUpdates();
    // Refreshes the renderers through their own (slower) update on this thread.
    void UpdateRenderersSlowPath(SkinnedMeshRenderer* const* renderers, size_t count, int32_t frame, AABB* sceneBounds);
    // Refreshes a prepared renderer from its hierarchy's arrays; safe on job
    // threads while the hierarchy is not written. False when not prepared.
    bool UpdatePreparedRenderer(SkinnedMeshRenderer& renderer, int32_t frame, AABB* sceneBounds);
    // The pending renderers whose bit is set in `marked` (one bit per index):
    // prepared ones in jobs grouped by hierarchy, the others on this thread.
    void UpdatePendingRenderers(const uint32_t* marked, int32_t frame, AABB* sceneBounds);
    // Words of a bit set over every index.
    uint32_t GetIndexWordCount() const { return uint32_t((m_Entries.size() + 31) / 32); }
    // Copies the pending bits into `out` (GetIndexWordCount words) and clears them.
    void TakePendingBits(uint32_t* out);
    // Whether the renderer takes the prepared path (registered and prepared).
    bool CanUpdateInJobs(const SkinnedMeshRenderer& renderer) const;

    struct PreparedData;

private:
    struct Entry
    {
        PreparedData* prepared = nullptr;
        int32_t nextInRoot = -1;
        SkinnedMeshRenderer* renderer = nullptr;
        bool dirty = true;
        bool visible = false;
        bool updateWhenOffscreen = false;
        bool perFrame = false;
        bool pending = false;
    };
    Entry* Find(const SkinnedMeshRenderer& renderer);
    const Entry* Find(const SkinnedMeshRenderer& renderer) const;
    void RecomputePerFrame(Entry& entry);
    void ReleasePrepared(int32_t index);
    bool PrepareFromBones(int32_t index);
    void PrepareIndex(int32_t index);
    void Publish(int32_t index, PreparedData* data);
    bool EnsureSystems();
    static uint32_t RootBucket(int32_t rootKey);
    bool BucketHasKey(uint32_t bucket, int32_t rootKey) const;

    static constexpr uint32_t kRootBuckets = 1024;
    int32_t m_RootBuckets[kRootBuckets];
    int32_t m_RendererSystem = -1;
    int32_t m_RootSystem = -1;
    const void* m_SystemsDispatch = nullptr;

    dynamic_array<Entry> m_Entries;
    dynamic_array<int32_t> m_FreeIndices;
    size_t m_RegisteredCount = 0;
};
