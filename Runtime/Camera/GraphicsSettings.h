#pragma once
// The project-wide rendering choices (manager slot 6): the shaders of the
// built-in full-screen and lighting steps, the shaders and variant
// collections that are always present, per-tier options, shader defines per
// shader platform, the default sprite material, the custom render pipeline,
// the transparency sort rule and the two light-colour switches. Loaded with
// the global managers; the render paths only read it.
#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Vector3f.h"

class Material;
class Shader;
class ShaderVariantCollection;
class MonoBehaviour;

struct BuiltinShaderSettings
{
    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The shader when it resolves, else none (and the slot is left alone).
    // Material creation waits for the shader class: no shader resolves yet.
    static Shader* CreateMaterialIfNeeded(const BuiltinShaderSettings& settings, Material*& slot, int minimumPasses);

    // 0 turns the feature off; anything else uses the shader.
    int32_t m_Mode = 1;
    PPtr<Shader> m_Shader;
};

struct TierGraphicsSettings
{
    static const char* GetTypeString() { return "TierGraphicsSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t renderingPath = 0;
    int32_t hdrMode = 0;
    int32_t realtimeGICPUUsage = 0;
    bool useCascadedShadowMaps = false;
    bool prefer32BitShadowMaps = false;
    bool enableLPPV = false;
    bool useHDR = false;
};

struct PlatformShaderDefines
{
    static const char* GetTypeString() { return "PlatformShaderDefines"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t shaderPlatform = 0;
    // One word of define bits per tier.
    uint32_t defines[3] = {0, 0, 0};
};

// Kinds of the query operations (the stored order of 4 and 5 differs).
enum BuiltinShaderKind
{
    kBuiltinShaderDeferred = 0,
    kBuiltinShaderDeferredReflections = 1,
    kBuiltinShaderLegacyDeferred = 2,
    kBuiltinShaderScreenSpaceShadows = 3,
    kBuiltinShaderDepthNormals = 4,
    kBuiltinShaderMotionVectors = 5,
    kBuiltinShaderLightHalo = 6,
    kBuiltinShaderLensFlare = 7,
    kBuiltinShaderKindCount = 8,
};

class GraphicsSettings : public GlobalGameManager
{
public:
    explicit GraphicsSettings(MemLabelId label, ObjectCreationMode mode);

    // Kinds outside 1-7 give kind 0.
    const BuiltinShaderSettings& GetBuiltinShaderSettings(int kind) const;
    int GetShaderMode(int kind) const { return GetBuiltinShaderSettings(kind).m_Mode; }
    int32_t GetCustomRenderPipeline() const { return m_CustomRenderPipeline.GetInstanceID(); }
    // Kind 0: the pipeline's default 2D material when it answers, else the
    // stored one; any other kind: none.
    int32_t GetDefaultSpriteMaterial(int kind) const;
    // Tier 0-2, clamped.
    const TierGraphicsSettings& GetTierSettings(int tier) const;
    const PlatformShaderDefines& GetCurrentPlatformDefines() const { return m_CurrentPlatformDefines; }

    void WarmUpPreloadedShaders();
    // The first stored entry of the running shader platform; without one the
    // previous choice stays.
    void SelectPlatformShaderDefines();

    void ResetDependentDefaults() override;

    BuiltinShaderSettings m_Deferred;
    BuiltinShaderSettings m_DeferredReflections;
    BuiltinShaderSettings m_ScreenSpaceShadows;
    BuiltinShaderSettings m_LegacyDeferred;
    BuiltinShaderSettings m_MotionVectors;
    BuiltinShaderSettings m_DepthNormals;
    BuiltinShaderSettings m_LightHalo;
    BuiltinShaderSettings m_LensFlare;
    dynamic_array<PPtr<Shader>> m_AlwaysIncludedShaders;
    dynamic_array<PPtr<ShaderVariantCollection>> m_PreloadedShaders;
    PPtr<Material> m_SpritesDefaultMaterial;
    PPtr<MonoBehaviour> m_CustomRenderPipeline;
    int32_t m_TransparencySortMode = 0;
    Vector3f m_TransparencySortAxis{0.0f, 0.0f, 1.0f};
    TierGraphicsSettings m_TierSettings[3];
    dynamic_array<PlatformShaderDefines> m_ShaderDefinesPerShaderCompiler;
    bool m_LightsUseLinearIntensity = false;
    bool m_LightsUseColorTemperature = false;

    PlatformShaderDefines m_CurrentPlatformDefines;

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    template<class TransferFunction>
    void TransferLightSwitches(TransferFunction& transfer);
};

// Null before the global managers are loaded.
GraphicsSettings* GetGraphicsSettings();
