#include "Runtime/Graphics/QualitySettings.h"

#include <algorithm>
#include <type_traits>

#include "PlatformDependent/iPhonePlayer/Preferences.h"
#include "Runtime/Graphics/LODRegistry.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "serialize/MathSerializeTraits.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_OBJECT_CLASS(QualitySettings, &GlobalGameManager::s_TypeRecord, "QualitySettings", "", 47, false, nullptr,
                             nullptr, nullptr)

const char* const kGraphicsQualityPreference = "BrumeGraphicsQuality";

namespace
{
const char* const kLevelNames[kQualityLevelCount] = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
// Names of the six levels in files of version 3 and older.
const char* const kOldLevelFields[kQualityLevelCount] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};

int Clamp(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

template<class TransferFunction>
constexpr bool kIsTolerantRead = std::is_same_v<TransferFunction, SafeReadTransfer>;
} // namespace

QualitySetting::QualitySetting() : name(kMemRenderer)
{
}

QualitySetting MakeDefaultQualitySetting(int level)
{
    struct Row
    {
        int pixelLights, shadows, shadowResolution, cascades;
        float shadowDistance;
        int shadowmask, blendWeights, textureQuality, aniso, antiAliasing, vSync;
        bool softParticles, highDetail;
        float lodBias;
        int raycastBudget;
    };
    static const Row kRows[kQualityLevelCount] = {
        {0, 0, 0, 1, 15.0f, 0, 1, 1, 0, 0, 0, false, false, 0.3f, 4},
        {0, 0, 0, 1, 20.0f, 0, 2, 0, 0, 0, 0, false, false, 0.4f, 16},
        {1, 1, 0, 1, 20.0f, 0, 2, 0, 1, 0, 1, false, false, 0.7f, 64},
        {2, 2, 1, 2, 40.0f, 1, 2, 0, 1, 0, 1, false, true, 1.0f, 256},
        {3, 2, 2, 2, 70.0f, 1, 4, 0, 2, 2, 1, true, true, 1.5f, 1024},
        {4, 2, 2, 4, 150.0f, 1, 4, 0, 2, 2, 1, true, true, 2.0f, 4096},
    };
    const Row& row = kRows[Clamp(level, 0, kQualityLevelCount - 1)];
    QualitySetting setting;
    setting.name = kLevelNames[Clamp(level, 0, kQualityLevelCount - 1)];
    setting.pixelLightCount = row.pixelLights;
    setting.shadows = row.shadows;
    setting.shadowResolution = row.shadowResolution;
    setting.shadowCascades = row.cascades;
    setting.shadowDistance = row.shadowDistance;
    setting.shadowmaskMode = row.shadowmask;
    setting.blendWeights = row.blendWeights;
    setting.textureQuality = row.textureQuality;
    setting.anisotropicTextures = row.aniso;
    setting.antiAliasing = row.antiAliasing;
    setting.vSyncCount = row.vSync;
    setting.softParticles = row.softParticles;
    setting.softVegetation = row.highDetail;
    setting.realtimeReflectionProbes = row.highDetail;
    setting.billboardsFaceCameraPosition = row.highDetail;
    setting.lodBias = row.lodBias;
    setting.particleRaycastBudget = row.raycastBudget;
    return setting;
}

template<class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(name);
    TRANSFER(pixelLightCount);
    TRANSFER(shadows);
    TRANSFER(shadowResolution);
    TRANSFER(shadowProjection);
    TRANSFER(shadowCascades);
    TRANSFER(shadowDistance);
    TRANSFER(shadowNearPlaneOffset);
    TRANSFER(shadowCascade2Split);
    TRANSFER(shadowCascade4Split);
    TRANSFER(shadowmaskMode);
    TRANSFER(blendWeights);
    TRANSFER(textureQuality);
    TRANSFER(anisotropicTextures);
    TRANSFER(antiAliasing);
    TRANSFER(softParticles);
    transfer.Transfer(softVegetation, "softVegetation", 0x1);
    TRANSFER(realtimeReflectionProbes);
    TRANSFER(billboardsFaceCameraPosition);
    transfer.Align();
    TRANSFER(vSyncCount);
    if constexpr (kIsTolerantRead<TransferFunction>)
        if (transfer.IsStoredVersionAtMost(1))
        {
            bool syncToVBL = false;
            transfer.Transfer(syncToVBL, "syncToVBL");
            vSyncCount = syncToVBL ? 1 : 0;
        }
    TRANSFER(lodBias);
    TRANSFER(maximumLODLevel);
    TRANSFER(streamingMipmapsActive);
    TRANSFER(streamingMipmapsAddAllCameras);
    transfer.Align();
    TRANSFER(streamingMipmapsMemoryBudget);
    TRANSFER(streamingMipmapsRenderersPerFrame);
    TRANSFER(streamingMipmapsMaxLevelReduction);
    TRANSFER(streamingMipmapsMaxFileIORequests);
    TRANSFER(particleRaycastBudget);
    TRANSFER(asyncUploadTimeSlice);
    TRANSFER(asyncUploadBufferSize);
    TRANSFER(resolutionScalingFixedDPIFactor);
    transfer.Align();
}

QualitySettings::QualitySettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_QualitySettings(label)
{
}

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(5);
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
        return;
    else
    {
        TRANSFER(m_CurrentQuality);
        TRANSFER(m_QualitySettings);
        TRANSFER(m_StrippedMaximumLODLevel);
        if constexpr (kIsTolerantRead<TransferFunction>)
        {
            if (transfer.IsStoredVersionAtMost(3))
            {
                dynamic_array<QualitySetting> levels(kMemRenderer);
                for (int level = 0; level < kQualityLevelCount; ++level)
                {
                    levels.push_back(MakeDefaultQualitySetting(level));
                    transfer.Transfer(levels.back(), kOldLevelFields[level]);
                    if (transfer.IsStoredVersionAtMost(2))
                        levels.back().shadowProjection = 0;
                }
                m_QualitySettings.swap(levels);
            }
            if (transfer.IsStoredVersionAtMost(4))
            {
                int32_t standalone = 0, mobile = 2, editor = 0;
                transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
                transfer.Transfer(mobile, "m_DefaultMobileQuality");
                transfer.Transfer(editor, "m_EditorQuality");
                m_CurrentQuality = mobile;
                if (m_QualitySettings.size() == kQualityLevelCount)
                    for (int level = 0; level < kQualityLevelCount; ++level)
                        m_QualitySettings[level].name = kLevelNames[level];
            }
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

void QualitySettings::ResetToDefaults()
{
    m_QualitySettings.clear();
    for (int level = 0; level < kQualityLevelCount; ++level)
        m_QualitySettings.push_back(MakeDefaultQualitySetting(level));
    m_CurrentQuality = kQualityUltra;
}

void QualitySettings::CheckConsistency()
{
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeDefaultQualitySetting(kQualityHigh));
    for (QualitySetting& q : m_QualitySettings)
    {
        q.pixelLightCount = std::max(q.pixelLightCount, 0);
        q.shadows = Clamp(q.shadows, 0, 2);
        q.shadowResolution = Clamp(q.shadowResolution, 0, 3);
        q.shadowProjection = Clamp(q.shadowProjection, 0, 1);
        q.shadowCascades = Clamp(q.shadowCascades, 1, 4);
        if (q.shadowCascades == 3)
            q.shadowCascades = 2;
        q.antiAliasing = q.antiAliasing <= 1 ? 0 : q.antiAliasing < 4 ? 2 : q.antiAliasing < 8 ? 4 : 8;
        q.shadowDistance = std::max(q.shadowDistance, 0.0f);
        q.shadowNearPlaneOffset = std::max(q.shadowNearPlaneOffset, 0.0f);
        q.blendWeights = Clamp(q.blendWeights, 1, 4);
        if (q.blendWeights == 3)
            q.blendWeights = 2;
        q.textureQuality = Clamp(q.textureQuality, 0, 10);
        q.anisotropicTextures = Clamp(q.anisotropicTextures, 0, 2);
        q.vSyncCount = Clamp(q.vSyncCount, 0, 4);
        if (!(q.lodBias > 0.01f))
            q.lodBias = 0.01f;
        q.maximumLODLevel = Clamp(q.maximumLODLevel, 0, 7);
        q.streamingMipmapsMemoryBudget = std::min(std::max(q.streamingMipmapsMemoryBudget, 0.0f), 4096.0f);
        q.streamingMipmapsRenderersPerFrame = std::max(q.streamingMipmapsRenderersPerFrame, 1);
        q.streamingMipmapsMaxFileIORequests = std::max(q.streamingMipmapsMaxFileIORequests, 1);
        q.streamingMipmapsMaxLevelReduction = Clamp(q.streamingMipmapsMaxLevelReduction, 1, 7);
    }
    m_CurrentQuality = Clamp(m_CurrentQuality, 0, GetQualityLevelCount() - 1);
}

void QualitySettings::AfterLoad(AfterLoadMode)
{
    m_CurrentQuality = Clamp(PrefsGetInt(kGraphicsQualityPreference, m_CurrentQuality), 0, GetQualityLevelCount() - 1);
    ApplySettings(-1, false);
}

void QualitySettings::SetQualityLevel(int level, bool applyExpensiveChanges)
{
    const int previous = m_CurrentQuality;
    m_CurrentQuality = Clamp(level, 0, GetQualityLevelCount() - 1);
    PrefsSetInt(kGraphicsQualityPreference, m_CurrentQuality);
    ApplySettings(previous, applyExpensiveChanges);
}

void QualitySettings::ApplySettings(int previousLevel, bool applyExpensiveChanges)
{
    if (m_QualitySettings.empty())
        return;
    const QualitySetting& level = GetCurrent();
    TextureSettings::SetAnisotropicFilteringMode(level.anisotropicTextures);
    TextureSettings::SetGlobalMipLimit(level.textureQuality);
    if (LODRegistry* registry = GetLODRegistryPtr())
    {
        registry->lodBias = level.lodBias;
        registry->maximumLODLevel = m_StrippedMaximumLODLevel > level.maximumLODLevel && IsWorldPlaying()
                                        ? m_StrippedMaximumLODLevel
                                        : level.maximumLODLevel;
    }
    TextureStreamingManager& streaming = GetTextureStreamingManager();
    streaming.SetActive(level.streamingMipmapsActive);
    streaming.SetMemoryBudget(level.streamingMipmapsMemoryBudget);
    if (streaming.GetRenderersPerFrame() != level.streamingMipmapsRenderersPerFrame)
        streaming.SetRenderersPerFrame(level.streamingMipmapsRenderersPerFrame);

    if (!applyExpensiveChanges || previousLevel < 0 || previousLevel >= GetQualityLevelCount())
        return;
    const QualitySetting& previous = m_QualitySettings[previousLevel];
    // Anti-aliasing and vertical sync are properties of the surface.
    if (previous.antiAliasing != level.antiAliasing || previous.vSyncCount != level.vSyncCount)
        GetScreenManager().ApplySurfaceSettings();
}

void QualitySettings::SetShadowDistance(float distance)
{
    m_QualitySettings[m_CurrentQuality].shadowDistance = std::max(distance, 0.0f);
}

QualitySettings* GetQualitySettingsPtr()
{
    GameManager* manager = GameManagerTable::GetByIndex(kQualitySettingsSlot);
    return manager != nullptr && manager->Is<QualitySettings>() ? static_cast<QualitySettings*>(manager) : nullptr;
}

QualitySettings& GetQualitySettings()
{
    QualitySettings* settings = GetQualitySettingsPtr();
    BRUME_ASSERT(settings != nullptr);
    return *settings;
}
