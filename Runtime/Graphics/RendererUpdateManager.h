#pragma once
// Keeps every renderer's transform information current: each renderer class
// registers a batch job per renderer type, the manager gives the type a
// transform-change system, and once per frame runs the job over the
// transforms that changed. Single renderers are updated on demand when stale,
// and renderers that stopped moving get their previous-frame matrix synced.
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Camera/BaseRenderer.h"

class Renderer;
class RendererScene;
struct TransformAccess;

// The first fields of every type's context record.
struct RendererUpdateContext
{
    AABB* sceneBounds = nullptr; // null: the renderer is outside the scene
    int32_t frame = -1;
    uint64_t interestBit = 0;
};

// jobIndex (0-15) names the job running the call; calls with one index never overlap.
typedef void (*RendererBatchJob)(RendererUpdateContext* context, int jobIndex, const TransformAccess* transforms,
                                 const uint64_t* changed, int count);
typedef RendererUpdateContext* (*RendererCreateBatchContext)(RendererScene& scene, MemLabelId label);
typedef RendererUpdateContext* (*RendererCreateSingleContext)(RendererScene& scene, Renderer& renderer,
                                                              MemLabelId label);
typedef void (*RendererFinishContext)(RendererUpdateContext* context, MemLabelId label);
typedef void (*RendererFramePreparation)(RendererScene& scene, int32_t frame);

// The default context functions: the scene's bounds, nothing else.
RendererUpdateContext* CreateDefaultRendererBatchContext(RendererScene& scene, MemLabelId label);
RendererUpdateContext* CreateDefaultRendererSingleContext(RendererScene& scene, Renderer& renderer, MemLabelId label);
void FinishDefaultRendererContext(RendererUpdateContext* context, MemLabelId label);

// Recomputes one renderer's world matrix, type and bounds from a world
// matrix and transform type, keeping the previous-frame matrix for the
// context's frame.
void UpdateRendererTransformInfo(RendererUpdateContext& context, BaseRenderer& renderer, const Matrix4x4f& world,
                                 uint32_t transformType);

class RendererUpdateManager
{
public:
    RendererUpdateManager();
    ~RendererUpdateManager();

    void RegisterType(int type, uint64_t extraMask, RendererBatchJob batchJob,
                      RendererCreateBatchContext createBatchContext, RendererCreateSingleContext createSingleContext,
                      RendererFinishContext finish);
    void SetFramePreparation(int type, RendererFramePreparation function) { m_Types[type].prepare = function; }
    void PrepareFrame(RendererScene& scene);

    void UpdateAll(RendererScene& scene);
    void UpdateType(RendererScene& scene, int type);
    void UpdateRendererNow(Renderer& renderer);

    void AddRenderer(Renderer& renderer);
    void RemoveRenderer(Renderer& renderer);
    void MarkDirty(Renderer& renderer);
    bool IsUpToDate(Renderer& renderer) const;

    // Once per frame, before the frame's updates.
    void AdvanceFrame()
    {
        ++m_CurrentFrame;
        m_SynchronizedTypes = 0;
    }
    int32_t GetCurrentFrame() const { return m_CurrentFrame; }
    int32_t GetSystemHandle(int type) const { return m_Types[type].handle; }

private:
    struct TypeEntry
    {
        bool registered = false;
        RendererFramePreparation prepare = nullptr;
        int32_t handle = -1;
        uint64_t interestMask = 0;
        RendererCreateBatchContext createBatchContext = nullptr;
        RendererCreateSingleContext createSingleContext = nullptr;
        RendererFinishContext finish = nullptr;
        RendererBatchJob batchJob = nullptr;
    };
    void RunType(RendererScene& scene, int type);
    void MarkPending(Renderer& renderer, bool setInterest);

    TypeEntry m_Types[kRendererTypeKinds];
    uint64_t m_CombinedMask = 0;
    int32_t m_LastSynchronizedFrame = 0;
    int32_t m_CurrentFrame = 0;
    uint32_t m_SynchronizedTypes = 0;
};

// Made by the engine's graphics start, gone at its shutdown; null outside.
RendererUpdateManager* GetRendererUpdateManagerPtr();
RendererUpdateManager& GetRendererUpdateManager();
