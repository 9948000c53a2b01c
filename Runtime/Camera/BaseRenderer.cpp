#include "Runtime/Camera/BaseRenderer.h"

namespace
{
const char* const kRendererTypeNames[kRendererTypeKinds] = {
    "Unknown",   "MeshRenderer",           "SkinnedMeshRenderer", "SpriteRenderer",    "TilemapRenderer",
    "ParticleRenderer", "TrailRenderer",   "LineRenderer",        "ParticleSystemRenderer", "BillboardRenderer",
    "SpriteMask", "SpriteShapeRenderer",   "IntermediateRenderer"};

// Shadows cast and received, motion vectors per object, blended probes,
// dynamic occludee.
constexpr uint32_t kDefaultFlags = (1u << BaseRenderer::kShadowCastingShift) | BaseRenderer::kReceiveShadowsBit |
                                   (1u << BaseRenderer::kMotionVectorsShift) |
                                   (1u << BaseRenderer::kReflectionProbeShift) |
                                   (1u << BaseRenderer::kLightProbeShift) | BaseRenderer::kDynamicOccludeeBit;
} // namespace

const char* GetRendererTypeName(int type)
{
    return type >= 0 && type < kRendererTypeKinds ? kRendererTypeNames[type] : "Unknown";
}

BaseRenderer::BaseRenderer(RendererType type) : m_Flags(kDefaultFlags | (uint32_t(type) & kTypeMask))
{
}

BaseRenderer::~BaseRenderer() = default;
