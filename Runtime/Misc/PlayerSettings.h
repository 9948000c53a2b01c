#pragma once
// The project's player configuration (manager slot 0): identity, screen and
// orientation behaviour, rendering choices, the splash screen, input back-end
// switches, log stack-trace modes, the preload list, and other platforms'
// options the same record carries (stored and written back, read by nobody
// here). Loaded with the global managers; read-only at run time.
#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Utilities/GUID.h"

class Sprite;
class Texture2D;

struct PlayerSettingsRect
{
    static const char* GetTypeString() { return "Rectf"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    float x = 0, y = 0, width = 0, height = 0;
};

struct SplashScreenLogo
{
    static const char* GetTypeString() { return "SplashScreenLogo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    PPtr<Sprite> logo;
    float duration = 2.0f;
};

struct AspectRatios
{
    static const char* GetTypeString() { return "AspectRatios"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    bool ratio4x3 = true, ratio5x4 = true, ratio16x10 = true, ratio16x9 = true, others = true;
};

struct VRSettings
{
    static const char* GetTypeString() { return "VRSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    struct Cardboard
    {
        static const char* GetTypeString() { return "Google"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
        int32_t depthFormat = 0;
        bool enableTransitionView = false;
    };
    struct Daydream
    {
        static const char* GetTypeString() { return "Google"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
        int32_t depthFormat = 0;
        bool useSustainedPerformanceMode = false;
        bool enableVideoLayer = false;
        bool useProtectedVideoMemory = false;
        int32_t minimumSupportedHeadTracking = 0;
        int32_t maximumSupportedHeadTracking = 1;
    };
    struct HoloLens
    {
        static const char* GetTypeString() { return "HoloLens"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
        int32_t depthFormat = 1;
        bool depthBufferSharingEnabled = false;
    };
    struct Oculus
    {
        static const char* GetTypeString() { return "Oculus"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
        bool sharedDepthBuffer = false;
        bool dashSupport = false;
    };

    Cardboard cardboard;
    Daydream daydream;
    HoloLens hololens;
    Oculus oculus;
    bool enable360StereoCapture = false;
};

class PlayerSettings;

// The splash screen's part of the settings, as the splash drawing reads it.
struct SplashScreenSettings
{
    explicit SplashScreenSettings(PlayerSettings* owner, MemLabelId label);
    void ResetToDefaults();

    bool GetShowSplashScreen() const { return m_ShowBrumeSplashScreen; }
    float GetLandscapeAspect() const { return m_SplashScreenBackgroundLandscapeAspect; }
    float GetPortraitAspect() const { return m_SplashScreenBackgroundPortraitAspect; }
    const PlayerSettingsRect& GetLandscapeUvs() const { return m_SplashScreenBackgroundLandscapeUvs; }
    const PlayerSettingsRect& GetPortraitUvs() const { return m_SplashScreenBackgroundPortraitUvs; }
    PPtr<Texture2D> GetBackgroundLandscape() const { return m_SplashScreenBackgroundLandscape; }
    PPtr<Texture2D> GetBackgroundPortrait() const { return m_SplashScreenBackgroundPortrait; }
    float GetOverlayOpacity() const { return m_SplashScreenOverlayOpacity < 0.0f ? 0.0f : m_SplashScreenOverlayOpacity; }

    PlayerSettings* m_Owner; // borrowed: the settings this is part of
    ColorRGBAf m_SplashScreenBackgroundColor{0, 0, 0, 0};
    bool m_ShowBrumeSplashScreen = true;
    bool m_ShowBrumeSplashLogo = true;
    float m_SplashScreenOverlayOpacity = 1.0f;
    int32_t m_SplashScreenAnimation = 1;
    int32_t m_SplashScreenLogoStyle = 1;
    int32_t m_SplashScreenDrawMode = 0;
    float m_SplashScreenBackgroundAnimationZoom = 1.0f;
    float m_SplashScreenLogoAnimationZoom = 1.0f;
    float m_SplashScreenBackgroundLandscapeAspect = 1.0f;
    float m_SplashScreenBackgroundPortraitAspect = 1.0f;
    PlayerSettingsRect m_SplashScreenBackgroundLandscapeUvs;
    PlayerSettingsRect m_SplashScreenBackgroundPortraitUvs;
    dynamic_array<SplashScreenLogo> m_SplashScreenLogos;
    PPtr<Texture2D> m_SplashScreenBackgroundLandscape;
    PPtr<Texture2D> m_SplashScreenBackgroundPortrait;
    PPtr<Texture2D> m_VirtualRealitySplashScreen;
};

class PlayerSettings : public GlobalGameManager
{
public:
    explicit PlayerSettings(MemLabelId label, ObjectCreationMode mode);

    void AfterLoad(AfterLoadMode mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;

    // Orientation 0-3 (portrait, upside down, landscape right, left); any
    // other value logs "orientation out of range" and answers false.
    bool IsOrientationAllowed(int orientation) const;
    SplashScreenSettings& GetSplashScreenSettings() { return m_Splash; }
    const SplashScreenSettings& GetSplashScreenSettings() const { return m_Splash; }

    GUID productGUID;
    bool AndroidProfiler = false;
    bool AndroidFilterTouchesWhenObscured = false;
    bool AndroidEnableSustainedPerformanceMode = false;
    int32_t defaultScreenOrientation = 4;
    int32_t targetDevice = 2;
    bool useOnDemandResources = false;
    int32_t accelerometerFrequency = 60;
    core::string companyName;
    core::string productName;
    PPtr<Texture2D> defaultCursor;
    Vector2f cursorHotspot{0.0f, 0.0f};
    SplashScreenSettings m_Splash;
    PPtr<Texture2D> m_HolographicTrackingLossScreen;
    int32_t defaultScreenWidth = 1024;
    int32_t defaultScreenHeight = 768;
    int32_t defaultScreenWidthWeb = 960;
    int32_t defaultScreenHeightWeb = 600;
    int32_t m_StereoRenderingPath = 0;
    int32_t m_ActiveColorSpace = 0; // 0 gamma, 1 linear
    bool m_MTRendering = true;
    bool mobileMTRenderingBaked = false; // read when stored, never written
    dynamic_array<int32_t> m_StackTraceTypes;
    int32_t iosShowActivityIndicatorOnLoading = -1;
    int32_t androidShowActivityIndicatorOnLoading = -1;
    int32_t iosAppInBackgroundBehavior = 0;
    int32_t displayResolutionDialog = 1;
    bool iosAllowHTTPDownload = true;
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    bool use32BitDisplayBuffer = true;
    bool preserveFramebufferAlpha = false;
    bool disableDepthAndStencilBuffers = false;
    int32_t androidBlitType = 0;
    bool defaultIsNativeResolution = true;
    bool macRetinaSupport = true;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    bool muteOtherAudioSources = false;
    bool prepareIOSForRecording = false;
    bool forceIOSSpeakersWhenRecording = false;
    int32_t deferSystemGesturesMode = 0;
    bool hideHomeButton = false;
    bool submitAnalytics = true;
    bool usePlayerLog = true;
    bool bakeCollisionMeshes = false;
    bool forceSingleInstance = false;
    bool resizableWindow = false;
    bool useMacAppStoreValidation = false;
    core::string macAppStoreCategory;
    bool gpuSkinning = false;
    bool graphicsJobs = false;
    bool xboxPIXTextureCapture = false;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableFitness = false;
    bool visibleInBackground = true;
    bool allowFullscreenSwitch = true;
    int32_t graphicsJobMode = 0;
    int32_t fullscreenMode = 1;
    uint32_t xboxSpeechDB = 0;
    bool xboxEnableHeadOrientation = false;
    bool xboxEnableGuest = false;
    bool xboxEnablePIXSampling = false;
    bool metalFramebufferOnly = false;
    bool n3dsDisableStereoscopicView = false;
    bool n3dsEnableSharedListOpt = true;
    bool n3dsEnableVSync = false;
    int32_t xboxOneResolution = 0;
    int32_t xboxOneSResolution = 0;
    int32_t xboxOneXResolution = 3;
    int32_t xboxOneMonoLoggingLevel = 0;
    int32_t xboxOneLoggingLevel = 1;
    bool xboxOneDisableEsram = false;
    uint32_t xboxOnePresentImmediateThreshold = 0;
    int32_t switchQueueCommandMemory = 0;
    int32_t videoMemoryForVertexBuffers = 0;
    int32_t psp2PowerMode = 0;
    bool psp2AcquireBGM = true;
    bool vulkanEnableSetSRGBWrite = false;
    bool vulkanUseSWCommandBuffers = false;
    AspectRatios m_SupportedAspectRatios;
    core::string bundleVersion;
    dynamic_array<PPtr<Object>> preloadedAssets;
    int32_t metroInputSource = 0;
    bool wsaTransparentSwapchain = false;
    bool m_HolographicPauseOnTrackingLoss = true;
    bool xboxOneDisableKinectGpuReservation = false;
    bool xboxOneEnable7thCore = true;
    bool isWsaHolographicRemotingEnabled = false;
    VRSettings vrSettings;
    bool protectGraphicsMemory = false;
    bool useHDRDisplay = false;
    dynamic_array<int32_t> m_ColorGamuts;
    int32_t targetPixelDensity = 0;
    int32_t resolutionScalingMode = 0;
    int32_t androidSupportedAspectRatio = 1;
    float androidMaxAspectRatio = 2.1f;
    core::string cloudProjectId;
    core::string projectName;
    core::string organizationId;
    bool cloudEnabled = false;
    bool enableNativePlatformBackendsForNewInputSystem = false;
    bool disableOldInputManagerSupport = false;

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS
};

// The manager of slot 0 (present after start-up).
PlayerSettings& GetPlayerSettings();
// Null before the global managers are loaded.
PlayerSettings* TryGetPlayerSettings();
bool GetRunInBackground();
// The two home-indicator settings the shell reads (defaults without settings).
bool GetHideHomeButton();
// Edge bits 1, 2, 4, 8.
uint32_t GetDeferSystemGesturesMode();
inline int GetActiveColorSpace(const PlayerSettings& settings)
{
    return settings.m_ActiveColorSpace;
}
// Hands the default cursor texture and hot spot to the input layer's cursor.
void ApplyDefaultCursor();
