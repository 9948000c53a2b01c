#pragma once
// Tracks the skinned mesh renderers in the scene (dirty, visible and
// update-when-offscreen bits), refreshes their transform information each
// frame, also when only their bones moved, and gives them their skin
// matrices and the list of renderers to skin.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"

class SkinnedMeshRenderer;
class Matrix4x4f;

class SkinnedMeshRendererManager
{
public:
    static SkinnedMeshRendererManager& Get();
    static void StaticInitialize();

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

    // The frame's transform refresh (the renderer update manager's callbacks).
    void MarkPendingUpdates();
    void UpdateRenderers(SkinnedMeshRenderer* const* renderers, size_t count, int32_t frame, bool ownTransformMoved);
    void UpdatePendingRenderers(int32_t frame);

private:
    struct Entry
    {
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

    dynamic_array<Entry> m_Entries;
    dynamic_array<int32_t> m_FreeIndices;
    size_t m_RegisteredCount = 0;
};
