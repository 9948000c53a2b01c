#include "Runtime/Camera/GraphicsSettings.h"

#include <type_traits>

#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "serialize/MathSerializeTraits.h"
#include "serialize/TransferKinds.h"

namespace
{
void InitializeGraphicsSettingsClass()
{
    // The registry of cameras and what draws around them live as long as
    // the class: from engine start to shutdown.
    CreateRenderManager();
    CreateHaloManager();
    CreateFlareManager();
}

void CleanupGraphicsSettingsClass()
{
    DestroyFlareManager();
    DestroyHaloManager();
    DestroyRenderManager();
}

// Lights recompute their final colour when a switch the colour depends on
// changes; no light component exists yet.
void RecalculateAllLightsFinalColor()
{
}

// One word of define bits stored as an "Array" of "data": the stored array
// carries its own count, and anything but one word is refused so that a
// file never writes past the word.
struct FixedBitset
{
    static const char* GetTypeString() { return "fixed_bitset"; }
    uint32_t* word;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        dynamic_array<uint32_t> data(kMemTempAlloc);
        data.push_back(*word);
        transfer.TransferSTLStyleArray(data, 0);
        if constexpr (TransferFunction::IsReading())
        {
            if (data.size() == 1)
                *word = data[0];
            else
                LOG_ERROR("Shader defines hold one word of define bits; %u words stored were ignored.",
                          static_cast<unsigned>(data.size()));
        }
    }
};
} // namespace

BRUME_IMPLEMENT_OBJECT_CLASS(GraphicsSettings, &GlobalGameManager::s_TypeRecord, "GraphicsSettings", "", 30, false,
                             InitializeGraphicsSettingsClass, nullptr, CleanupGraphicsSettingsClass)

template<class TransferFunction>
void BuiltinShaderSettings::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Mode);
    TRANSFER(m_Shader);
}

template<class TransferFunction>
void TierGraphicsSettings::Transfer(TransferFunction& transfer)
{
    TRANSFER(renderingPath);
    TRANSFER(hdrMode);
    TRANSFER(realtimeGICPUUsage);
    TRANSFER(useCascadedShadowMaps);
    TRANSFER(prefer32BitShadowMaps);
    TRANSFER(enableLPPV);
    TRANSFER(useHDR);
    transfer.Align();
}

template<class TransferFunction>
void PlatformShaderDefines::Transfer(TransferFunction& transfer)
{
    TRANSFER(shaderPlatform);
    static const char* const kNames[3] = {"defines_Tier1", "defines_Tier2", "defines_Tier3"};
    for (int tier = 0; tier < 3; ++tier)
    {
        FixedBitset bits{&defines[tier]};
        transfer.Transfer(bits, kNames[tier]);
    }
    transfer.Align();
}

Shader* BuiltinShaderSettings::CreateMaterialIfNeeded(const BuiltinShaderSettings& /*settings*/, Material*& /*slot*/,
                                                      int /*minimumPasses*/)
{
    // Without the shader class no reference resolves, so the slot stays as
    // it is and the feature stays off.
    return nullptr;
}

GraphicsSettings::GraphicsSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_AlwaysIncludedShaders(label)
    , m_PreloadedShaders(label)
    , m_ShaderDefinesPerShaderCompiler(MemLabelId{kMemShaderId})
{
}

const BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int kind) const
{
    switch (kind)
    {
    case kBuiltinShaderDeferredReflections: return m_DeferredReflections;
    case kBuiltinShaderLegacyDeferred: return m_LegacyDeferred;
    case kBuiltinShaderScreenSpaceShadows: return m_ScreenSpaceShadows;
    case kBuiltinShaderDepthNormals: return m_DepthNormals;
    case kBuiltinShaderMotionVectors: return m_MotionVectors;
    case kBuiltinShaderLightHalo: return m_LightHalo;
    case kBuiltinShaderLensFlare: return m_LensFlare;
    default: return m_Deferred;
    }
}

int32_t GraphicsSettings::GetDefaultSpriteMaterial(int kind) const
{
    // A custom pipeline answers through the scripting side, which has none yet.
    return kind == 0 ? m_SpritesDefaultMaterial.GetInstanceID() : 0;
}

const TierGraphicsSettings& GraphicsSettings::GetTierSettings(int tier) const
{
    return m_TierSettings[tier < 0 ? 0 : tier > 2 ? 2 : tier];
}

void GraphicsSettings::WarmUpPreloadedShaders()
{
    for (const PPtr<ShaderVariantCollection>& reference : m_PreloadedShaders)
        if (ShaderVariantCollection* collection = ResolveShaderVariantCollection(reference.GetInstanceID()))
            WarmUpShaderVariantCollection(*collection);
}

void GraphicsSettings::SelectPlatformShaderDefines()
{
    const int platform = GetGraphicsCaps().shaderPlatform;
    for (const PlatformShaderDefines& entry : m_ShaderDefinesPerShaderCompiler)
        if (entry.shaderPlatform == platform)
        {
            m_CurrentPlatformDefines = entry;
            return;
        }
}

void GraphicsSettings::ResetDependentDefaults()
{
    for (int kind = 0; kind < kBuiltinShaderKindCount; ++kind)
        const_cast<BuiltinShaderSettings&>(GetBuiltinShaderSettings(kind)).m_Mode = 1;
    m_PreloadedShaders.clear_dealloc();
    for (TierGraphicsSettings& tier : m_TierSettings)
        tier = TierGraphicsSettings();
    m_TransparencySortMode = 0;
    m_TransparencySortAxis = Vector3f(0.0f, 0.0f, 1.0f);
    m_LightsUseLinearIntensity = false;
    m_LightsUseColorTemperature = false;
}

template<class TransferFunction>
void GraphicsSettings::TransferLightSwitches(TransferFunction& transfer)
{
    if constexpr (!TransferFunction::IsReading())
    {
        TRANSFER(m_LightsUseLinearIntensity);
        TRANSFER(m_LightsUseColorTemperature);
    }
    else
    {
        bool linearIntensity = m_LightsUseLinearIntensity;
        bool colorTemperature = m_LightsUseColorTemperature;
        transfer.Transfer(linearIntensity, "m_LightsUseLinearIntensity");
        transfer.Transfer(colorTemperature, "m_LightsUseColorTemperature");
        // Files older than the switches light as before them.
        if (transfer.IsStoredVersionAtMost(10))
        {
            m_LightsUseLinearIntensity = false;
            m_LightsUseColorTemperature = false;
            return;
        }
        if (linearIntensity != m_LightsUseLinearIntensity)
        {
            m_LightsUseLinearIntensity = linearIntensity;
            RecalculateAllLightsFinalColor();
        }
        if (colorTemperature != m_LightsUseColorTemperature)
        {
            m_LightsUseColorTemperature = colorTemperature;
            RecalculateAllLightsFinalColor();
        }
    }
}

template<class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(12);
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
    {
        // Built-in shaders in memory order.
        for (BuiltinShaderSettings* settings : {&m_Deferred, &m_DeferredReflections, &m_ScreenSpaceShadows,
                                                &m_LegacyDeferred, &m_MotionVectors, &m_DepthNormals, &m_LightHalo,
                                                &m_LensFlare})
            transfer.Transfer(settings->m_Shader, "m_Shader");
        TRANSFER(m_AlwaysIncludedShaders);
        TRANSFER(m_PreloadedShaders);
        TRANSFER(m_SpritesDefaultMaterial);
        TRANSFER(m_CustomRenderPipeline);
    }
    else
    {
        TRANSFER(m_Deferred);
        TRANSFER(m_DeferredReflections);
        TRANSFER(m_ScreenSpaceShadows);
        TRANSFER(m_LegacyDeferred);
        TRANSFER(m_DepthNormals);
        TRANSFER(m_MotionVectors);
        TRANSFER(m_LightHalo);
        TRANSFER(m_LensFlare);
        TRANSFER(m_AlwaysIncludedShaders);
        transfer.Align();
        TRANSFER(m_PreloadedShaders);
        transfer.Align();
        TRANSFER(m_SpritesDefaultMaterial);
        TRANSFER(m_CustomRenderPipeline);
        TRANSFER(m_TransparencySortMode);
        TRANSFER(m_TransparencySortAxis);
        transfer.Transfer(m_TierSettings[0], "m_TierSettings_Tier1");
        transfer.Transfer(m_TierSettings[1], "m_TierSettings_Tier2");
        transfer.Transfer(m_TierSettings[2], "m_TierSettings_Tier3");
        TRANSFER(m_ShaderDefinesPerShaderCompiler);
        transfer.Align();
        TransferLightSwitches(transfer);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)

GraphicsSettings* GetGraphicsSettings()
{
    GameManager* manager = GameManagerTable::GetByIndex(kGraphicsSettingsSlot);
    return manager != nullptr && manager->Is<GraphicsSettings>() ? static_cast<GraphicsSettings*>(manager) : nullptr;
}
