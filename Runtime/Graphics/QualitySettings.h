#pragma once
// The graphics quality levels and the active one (manager slot 11). Selecting
// a level stores it in the preference "BrumeGraphicsQuality" and pushes the
// values other systems cache (texture settings, level-of-detail registry,
// texture streaming, screen surface); everything else is read on demand from
// the active level.
#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Vector3f.h"

struct QualitySetting
{
    static const char* GetTypeString() { return "QualitySetting"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The "Very Low" level.
    QualitySetting();

    core::string name;
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;
    int32_t shadowResolution = 0;
    int32_t shadowProjection = 1;
    int32_t shadowCascades = 1;
    float shadowDistance = 15.0f;
    float shadowNearPlaneOffset = 3.0f;
    float shadowCascade2Split = 1.0f / 3.0f;
    Vector3f shadowCascade4Split{1.0f / 15.0f, 0.2f, 7.0f / 15.0f};
    int32_t shadowmaskMode = 0;
    int32_t blendWeights = 1;
    int32_t textureQuality = 1;
    int32_t anisotropicTextures = 0;
    int32_t antiAliasing = 0;
    int32_t vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0;
    int32_t particleRaycastBudget = 4;
    bool streamingMipmapsActive = false;
    bool streamingMipmapsAddAllCameras = true;
    float streamingMipmapsMemoryBudget = 512.0f;
    int32_t streamingMipmapsRenderersPerFrame = 512;
    int32_t streamingMipmapsMaxLevelReduction = 2;
    int32_t streamingMipmapsMaxFileIORequests = 1024;
    int32_t asyncUploadTimeSlice = 2;
    int32_t asyncUploadBufferSize = 4;
    float resolutionScalingFixedDPIFactor = 1.0f;
};

enum QualityLevel
{
    kQualityVeryLow = 0,
    kQualityLow,
    kQualityMedium,
    kQualityHigh,
    kQualityVeryHigh,
    kQualityUltra,
    kQualityLevelCount
};

// One of the six default levels.
QualitySetting MakeDefaultQualitySetting(int level);

class QualitySettings : public GlobalGameManager
{
public:
    explicit QualitySettings(MemLabelId label, ObjectCreationMode mode);

    int GetQualityLevelCount() const { return static_cast<int>(m_QualitySettings.size()); }
    int GetCurrentIndex() const { return m_CurrentQuality; }
    const QualitySetting& GetCurrent() const { return m_QualitySettings[m_CurrentQuality]; }

    // Clamped into the level list; stored in the preferences, then applied.
    void SetQualityLevel(int level, bool applyExpensiveChanges);
    // `previousLevel` -1 (or any index outside the list) compares with nothing.
    void ApplySettings(int previousLevel, bool applyExpensiveChanges);
    float GetShadowDistance() const { return GetCurrent().shadowDistance; }
    void SetShadowDistance(float distance);

    void AfterLoad(AfterLoadMode mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;

    dynamic_array<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel = 0;
    int32_t m_CurrentQuality = 0;

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS
};

// The manager of slot 11, null before the global managers are loaded.
QualitySettings* GetQualitySettingsPtr();
QualitySettings& GetQualitySettings();

extern const char* const kGraphicsQualityPreference; // "BrumeGraphicsQuality"
