#include "Runtime/Misc/PlayerSettings.h"

#include <type_traits>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/ColorUtility.h"
#include "serialize/MathSerializeTraits.h"
#include "serialize/SerializedFieldRenames.h"
#include "serialize/TransferKinds.h"

namespace
{
// The splash background of files of version 12 and older, and today's.
const ColorRGBAf kOldSplashColor(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f);
const ColorRGBAf kSplashColor(35.0f / 255.0f, 31.0f / 255.0f, 32.0f / 255.0f, 1.0f);

int QueryActiveColorSpace()
{
    const PlayerSettings* settings = TryGetPlayerSettings();
    return settings != nullptr ? GetActiveColorSpace(*settings) : kUninitializedColorSpace;
}

void InitializePlayerSettingsClass()
{
    static const char* const kRenames[][2] = {
        {"defaultWebScreenWidth", "defaultScreenWidthWeb"},
        {"defaultWebScreenHeight", "defaultScreenHeightWeb"},
        {"iPhoneBundleVersion", "bundleVersion"},
        {"enableHWStatistics", "submitAnalytics"},
        {"preloadShaders", "keepLoadedShadersAlive"},
        {"Override IPod Music", "muteOtherAudioSources"},
        {"singlePassStereoRendering", "m_StereoRenderingPath"},
    };
    for (const auto& rename : kRenames)
        SerializedFieldRenames::Add("PlayerSettings", rename[0], rename[1]);
    SetActiveColorSpaceQuery(&QueryActiveColorSpace);
}

// Applies the default cursor when a loaded settings record arrives.
void PostInitializePlayerSettingsClass()
{
    ApplyDefaultCursor();
}

void CleanupPlayerSettingsClass()
{
    SetActiveColorSpaceQuery(nullptr);
}

bool SameColor(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

void MakeDefaultStackTraceTypes(dynamic_array<int32_t>& types)
{
    types.clear();
    types.resize_initialized(kLogTypeCount, 1);
}
} // namespace

BRUME_IMPLEMENT_OBJECT_CLASS(PlayerSettings, &GlobalGameManager::s_TypeRecord, "PlayerSettings", "", 129, false,
                             InitializePlayerSettingsClass, PostInitializePlayerSettingsClass,
                             CleanupPlayerSettingsClass)

template<class TransferFunction>
void PlayerSettingsRect::Transfer(TransferFunction& transfer)
{
    TRANSFER(x);
    TRANSFER(y);
    TRANSFER(width);
    TRANSFER(height);
}

template<class TransferFunction>
void SplashScreenLogo::Transfer(TransferFunction& transfer)
{
    TRANSFER(logo);
    TRANSFER(duration);
    transfer.Align();
}

template<class TransferFunction>
void AspectRatios::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(ratio4x3, "4:3");
    transfer.Transfer(ratio5x4, "5:4");
    transfer.Transfer(ratio16x10, "16:10");
    transfer.Transfer(ratio16x9, "16:9");
    transfer.Transfer(others, "Others");
    transfer.Align();
}

namespace
{
struct DeviceNone
{
    static const char* GetTypeString() { return "DeviceNone"; }
    template<class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }
};
} // namespace

template<class TransferFunction>
void VRSettings::Cardboard::Transfer(TransferFunction& transfer)
{
    TRANSFER(depthFormat);
    transfer.Align();
    TRANSFER(enableTransitionView);
}

template<class TransferFunction>
void VRSettings::Daydream::Transfer(TransferFunction& transfer)
{
    TRANSFER(depthFormat);
    TRANSFER(useSustainedPerformanceMode);
    TRANSFER(enableVideoLayer);
    TRANSFER(useProtectedVideoMemory);
    transfer.Align();
    TRANSFER(minimumSupportedHeadTracking);
    TRANSFER(maximumSupportedHeadTracking);
}

template<class TransferFunction>
void VRSettings::HoloLens::Transfer(TransferFunction& transfer)
{
    TRANSFER(depthFormat);
    TRANSFER(depthBufferSharingEnabled);
}

template<class TransferFunction>
void VRSettings::Oculus::Transfer(TransferFunction& transfer)
{
    TRANSFER(sharedDepthBuffer);
    TRANSFER(dashSupport);
    transfer.Align();
}

template<class TransferFunction>
void VRSettings::Transfer(TransferFunction& transfer)
{
    DeviceNone none;
    transfer.Transfer(none, "none");
    transfer.Align();
    TRANSFER(cardboard);
    transfer.Align();
    TRANSFER(daydream);
    transfer.Align();
    TRANSFER(hololens);
    transfer.Align();
    TRANSFER(oculus);
    transfer.Align();
    TRANSFER(enable360StereoCapture);
    transfer.Align();
}

SplashScreenSettings::SplashScreenSettings(PlayerSettings* owner, MemLabelId label)
    : m_Owner(owner), m_SplashScreenLogos(label)
{
}

void SplashScreenSettings::ResetToDefaults()
{
    m_SplashScreenBackgroundColor = kSplashColor;
    m_ShowBrumeSplashScreen = true;
    m_ShowBrumeSplashLogo = true;
    m_SplashScreenOverlayOpacity = 1.0f;
    m_SplashScreenAnimation = 1;
    m_SplashScreenLogoStyle = 1;
    m_SplashScreenDrawMode = 0;
    m_SplashScreenBackgroundAnimationZoom = 1.0f;
    m_SplashScreenLogoAnimationZoom = 1.0f;
    m_SplashScreenBackgroundLandscapeAspect = 1.0f;
    m_SplashScreenBackgroundPortraitAspect = 1.0f;
    m_SplashScreenBackgroundLandscapeUvs = PlayerSettingsRect{0, 0, 1, 1};
    m_SplashScreenBackgroundPortraitUvs = PlayerSettingsRect{0, 0, 1, 1};
    m_SplashScreenLogos.clear_dealloc();
    m_SplashScreenBackgroundLandscape = PPtr<Texture2D>();
    m_SplashScreenBackgroundPortrait = PPtr<Texture2D>();
    m_VirtualRealitySplashScreen = PPtr<Texture2D>();
}

PlayerSettings::PlayerSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , companyName(label)
    , productName(label)
    , m_Splash(this, label)
    , m_StackTraceTypes(label)
    , macAppStoreCategory(label)
    , bundleVersion(label)
    , preloadedAssets(label)
    , m_ColorGamuts(label)
    , cloudProjectId(label)
    , projectName(label)
    , organizationId(label)
{
}

void PlayerSettings::ResetToDefaults()
{
    // Every plain field at the default its declaration gives.
    AndroidProfiler = false;
    AndroidFilterTouchesWhenObscured = false;
    AndroidEnableSustainedPerformanceMode = false;
    defaultScreenOrientation = 4;
    targetDevice = 2;
    useOnDemandResources = false;
    accelerometerFrequency = 60;
    defaultScreenWidth = 1024;
    defaultScreenHeight = 768;
    defaultScreenWidthWeb = 960;
    defaultScreenHeightWeb = 600;
    m_StereoRenderingPath = 0;
    m_ActiveColorSpace = 0;
    m_MTRendering = true;
    mobileMTRenderingBaked = false;
    iosShowActivityIndicatorOnLoading = -1;
    androidShowActivityIndicatorOnLoading = -1;
    iosAppInBackgroundBehavior = 0;
    displayResolutionDialog = 1;
    iosAllowHTTPDownload = true;
    allowedAutorotateToPortrait = true;
    allowedAutorotateToPortraitUpsideDown = true;
    allowedAutorotateToLandscapeRight = true;
    allowedAutorotateToLandscapeLeft = true;
    useOSAutorotation = true;
    use32BitDisplayBuffer = true;
    preserveFramebufferAlpha = false;
    disableDepthAndStencilBuffers = false;
    androidBlitType = 0;
    defaultIsNativeResolution = true;
    macRetinaSupport = true;
    runInBackground = false;
    captureSingleScreen = false;
    muteOtherAudioSources = false;
    prepareIOSForRecording = false;
    forceIOSSpeakersWhenRecording = false;
    deferSystemGesturesMode = 0;
    hideHomeButton = false;
    submitAnalytics = true;
    usePlayerLog = true;
    bakeCollisionMeshes = false;
    forceSingleInstance = false;
    resizableWindow = false;
    useMacAppStoreValidation = false;
    gpuSkinning = false;
    graphicsJobs = false;
    xboxPIXTextureCapture = false;
    xboxEnableAvatar = false;
    xboxEnableKinect = false;
    xboxEnableKinectAutoTracking = false;
    xboxEnableFitness = false;
    visibleInBackground = true;
    allowFullscreenSwitch = true;
    graphicsJobMode = 0;
    fullscreenMode = 1;
    xboxSpeechDB = 0;
    xboxEnableHeadOrientation = false;
    xboxEnableGuest = false;
    xboxEnablePIXSampling = false;
    metalFramebufferOnly = false;
    n3dsDisableStereoscopicView = false;
    n3dsEnableSharedListOpt = true;
    n3dsEnableVSync = false;
    xboxOneResolution = 0;
    xboxOneSResolution = 0;
    xboxOneXResolution = 3;
    xboxOneMonoLoggingLevel = 0;
    xboxOneLoggingLevel = 1;
    xboxOneDisableEsram = false;
    xboxOnePresentImmediateThreshold = 0;
    switchQueueCommandMemory = 0;
    videoMemoryForVertexBuffers = 0;
    psp2PowerMode = 0;
    psp2AcquireBGM = true;
    vulkanEnableSetSRGBWrite = false;
    vulkanUseSWCommandBuffers = false;
    metroInputSource = 0;
    wsaTransparentSwapchain = false;
    m_HolographicPauseOnTrackingLoss = true;
    xboxOneDisableKinectGpuReservation = false;
    xboxOneEnable7thCore = true;
    isWsaHolographicRemotingEnabled = false;
    protectGraphicsMemory = false;
    useHDRDisplay = false;
    targetPixelDensity = 0;
    resolutionScalingMode = 0;
    androidSupportedAspectRatio = 1;
    androidMaxAspectRatio = 2.1f;
    cloudEnabled = false;
    enableNativePlatformBackendsForNewInputSystem = false;
    disableOldInputManagerSupport = false;
    productGUID = GUID();
    defaultCursor = PPtr<Texture2D>();
    cursorHotspot = Vector2f(0.0f, 0.0f);
    m_Splash.ResetToDefaults();
    m_HolographicTrackingLossScreen = PPtr<Texture2D>();
    MakeDefaultStackTraceTypes(m_StackTraceTypes);
    // Strings other than these two keep their value (a new record has them empty).
    macAppStoreCategory = "public.app-category.games";
    bundleVersion = "1.0";
    preloadedAssets.clear_dealloc();
    m_ColorGamuts.clear();
    m_ColorGamuts.push_back(0);
    m_SupportedAspectRatios = AspectRatios();
    vrSettings = VRSettings();
}

void PlayerSettings::CheckConsistency()
{
    m_ActiveColorSpace = m_ActiveColorSpace < 0 ? 0 : m_ActiveColorSpace > 1 ? 1 : m_ActiveColorSpace;
    targetPixelDensity = targetPixelDensity < 30 ? 30 : targetPixelDensity > 1000 ? 1000 : targetPixelDensity;
    if (m_StackTraceTypes.size() != kLogTypeCount)
        MakeDefaultStackTraceTypes(m_StackTraceTypes);
    if (xboxOnePresentImmediateThreshold > 100)
        xboxOnePresentImmediateThreshold = 100;
}

void PlayerSettings::AfterLoad(AfterLoadMode mode)
{
    if ((mode & kAfterLoadFromFile) != 0 && IsGfxDevicePresent())
        ApplyDefaultCursor();
    for (int type = 0; type < kLogTypeCount && type < static_cast<int>(m_StackTraceTypes.size()); ++type)
        SetStackTraceLogType(static_cast<LogType>(type), static_cast<StackTraceLogType>(m_StackTraceTypes[type]));
}

bool PlayerSettings::IsOrientationAllowed(int orientation) const
{
    switch (orientation)
    {
    case 0: return allowedAutorotateToPortrait;
    case 1: return allowedAutorotateToPortraitUpsideDown;
    case 2: return allowedAutorotateToLandscapeRight;
    case 3: return allowedAutorotateToLandscapeLeft;
    default: LOG_ERROR("orientation out of range"); return false;
    }
}

template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(15);
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
    {
        TRANSFER(defaultCursor);
        for (SplashScreenLogo& logo : m_Splash.m_SplashScreenLogos)
            transfer.Transfer(logo.logo, "logo");
        transfer.Transfer(m_Splash.m_SplashScreenBackgroundLandscape, "m_SplashScreenBackgroundLandscape");
        transfer.Transfer(m_Splash.m_SplashScreenBackgroundPortrait, "m_SplashScreenBackgroundPortrait");
        transfer.Transfer(m_Splash.m_VirtualRealitySplashScreen, "m_VirtualRealitySplashScreen");
        TRANSFER(m_HolographicTrackingLossScreen);
        for (PPtr<Object>& asset : preloadedAssets)
            transfer.Transfer(asset, "data");
        return;
    }
    else
    {
        TRANSFER(productGUID);
        TRANSFER(AndroidProfiler);
        TRANSFER(AndroidFilterTouchesWhenObscured);
        TRANSFER(AndroidEnableSustainedPerformanceMode);
        transfer.Align();
        TRANSFER(defaultScreenOrientation);
        TRANSFER(targetDevice);
        TRANSFER(useOnDemandResources);
        transfer.Align();
        TRANSFER(accelerometerFrequency);
        TRANSFER(companyName);
        TRANSFER(productName);
        TRANSFER(defaultCursor);
        TRANSFER(cursorHotspot);
        SplashScreenSettings& s = m_Splash;
        transfer.Transfer(s.m_SplashScreenBackgroundColor, "m_SplashScreenBackgroundColor");
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            if (transfer.IsStoredVersionAtMost(12) && SameColor(s.m_SplashScreenBackgroundColor, kOldSplashColor))
                s.m_SplashScreenBackgroundColor = kSplashColor;
        transfer.Transfer(s.m_ShowBrumeSplashScreen, "m_ShowBrumeSplashScreen");
        transfer.Transfer(s.m_ShowBrumeSplashLogo, "m_ShowBrumeSplashLogo");
        transfer.Align();
        transfer.Transfer(s.m_SplashScreenOverlayOpacity, "m_SplashScreenOverlayOpacity");
        transfer.Transfer(s.m_SplashScreenAnimation, "m_SplashScreenAnimation");
        transfer.Transfer(s.m_SplashScreenLogoStyle, "m_SplashScreenLogoStyle");
        transfer.Transfer(s.m_SplashScreenDrawMode, "m_SplashScreenDrawMode");
        transfer.Align();
        transfer.Transfer(s.m_SplashScreenBackgroundAnimationZoom, "m_SplashScreenBackgroundAnimationZoom");
        transfer.Transfer(s.m_SplashScreenLogoAnimationZoom, "m_SplashScreenLogoAnimationZoom");
        transfer.Transfer(s.m_SplashScreenBackgroundLandscapeAspect, "m_SplashScreenBackgroundLandscapeAspect");
        transfer.Transfer(s.m_SplashScreenBackgroundPortraitAspect, "m_SplashScreenBackgroundPortraitAspect");
        transfer.Transfer(s.m_SplashScreenBackgroundLandscapeUvs, "m_SplashScreenBackgroundLandscapeUvs");
        transfer.Transfer(s.m_SplashScreenBackgroundPortraitUvs, "m_SplashScreenBackgroundPortraitUvs");
        transfer.Transfer(s.m_SplashScreenLogos, "m_SplashScreenLogos");
        transfer.Align();
        transfer.Transfer(s.m_SplashScreenBackgroundLandscape, "m_SplashScreenBackgroundLandscape");
        transfer.Transfer(s.m_SplashScreenBackgroundPortrait, "m_SplashScreenBackgroundPortrait");
        transfer.Transfer(s.m_VirtualRealitySplashScreen, "m_VirtualRealitySplashScreen");
        TRANSFER(m_HolographicTrackingLossScreen);
        TRANSFER(defaultScreenWidth);
        TRANSFER(defaultScreenHeight);
        TRANSFER(defaultScreenWidthWeb);
        TRANSFER(defaultScreenHeightWeb);
        TRANSFER(m_StereoRenderingPath);
        TRANSFER(m_ActiveColorSpace);
        TRANSFER(m_MTRendering);
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            TRANSFER(mobileMTRenderingBaked);
        transfer.Align();
        TRANSFER(m_StackTraceTypes);
        transfer.Align();
        TRANSFER(iosShowActivityIndicatorOnLoading);
        TRANSFER(androidShowActivityIndicatorOnLoading);
        TRANSFER(iosAppInBackgroundBehavior);
        TRANSFER(displayResolutionDialog);
        TRANSFER(iosAllowHTTPDownload);
        TRANSFER(allowedAutorotateToPortrait);
        TRANSFER(allowedAutorotateToPortraitUpsideDown);
        TRANSFER(allowedAutorotateToLandscapeRight);
        TRANSFER(allowedAutorotateToLandscapeLeft);
        TRANSFER(useOSAutorotation);
        TRANSFER(use32BitDisplayBuffer);
        TRANSFER(preserveFramebufferAlpha);
        TRANSFER(disableDepthAndStencilBuffers);
        transfer.Align();
        TRANSFER(androidBlitType);
        transfer.Align();
        TRANSFER(defaultIsNativeResolution);
        TRANSFER(macRetinaSupport);
        TRANSFER(runInBackground);
        TRANSFER(captureSingleScreen);
        TRANSFER(muteOtherAudioSources);
        transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
        transfer.Transfer(forceIOSSpeakersWhenRecording, "Force IOS Speakers When Recording");
        transfer.Align();
        TRANSFER(deferSystemGesturesMode);
        TRANSFER(hideHomeButton);
        TRANSFER(submitAnalytics);
        TRANSFER(usePlayerLog);
        TRANSFER(bakeCollisionMeshes);
        TRANSFER(forceSingleInstance);
        TRANSFER(resizableWindow);
        TRANSFER(useMacAppStoreValidation);
        transfer.Align();
        TRANSFER(macAppStoreCategory);
        TRANSFER(gpuSkinning);
        TRANSFER(graphicsJobs);
        TRANSFER(xboxPIXTextureCapture);
        TRANSFER(xboxEnableAvatar);
        TRANSFER(xboxEnableKinect);
        TRANSFER(xboxEnableKinectAutoTracking);
        TRANSFER(xboxEnableFitness);
        TRANSFER(visibleInBackground);
        TRANSFER(allowFullscreenSwitch);
        transfer.Align();
        TRANSFER(graphicsJobMode);
        TRANSFER(fullscreenMode);
        TRANSFER(xboxSpeechDB);
        TRANSFER(xboxEnableHeadOrientation);
        transfer.Align();
        TRANSFER(xboxEnableGuest);
        transfer.Align();
        TRANSFER(xboxEnablePIXSampling);
        transfer.Align();
        TRANSFER(metalFramebufferOnly);
        TRANSFER(n3dsDisableStereoscopicView);
        TRANSFER(n3dsEnableSharedListOpt);
        TRANSFER(n3dsEnableVSync);
        TRANSFER(xboxOneResolution);
        TRANSFER(xboxOneSResolution);
        TRANSFER(xboxOneXResolution);
        TRANSFER(xboxOneMonoLoggingLevel);
        TRANSFER(xboxOneLoggingLevel);
        TRANSFER(xboxOneDisableEsram);
        transfer.Align();
        TRANSFER(xboxOnePresentImmediateThreshold);
        TRANSFER(switchQueueCommandMemory);
        TRANSFER(videoMemoryForVertexBuffers);
        TRANSFER(psp2PowerMode);
        TRANSFER(psp2AcquireBGM);
        transfer.Align();
        TRANSFER(vulkanEnableSetSRGBWrite);
        TRANSFER(vulkanUseSWCommandBuffers);
        transfer.Align();
        TRANSFER(m_SupportedAspectRatios);
        TRANSFER(bundleVersion);
        TRANSFER(preloadedAssets);
        transfer.Align();
        TRANSFER(metroInputSource);
        TRANSFER(wsaTransparentSwapchain);
        transfer.Align();
        TRANSFER(m_HolographicPauseOnTrackingLoss);
        TRANSFER(xboxOneDisableKinectGpuReservation);
        TRANSFER(xboxOneEnable7thCore);
        transfer.Align();
        TRANSFER(isWsaHolographicRemotingEnabled);
        transfer.Align();
        TRANSFER(vrSettings);
        transfer.Align();
        TRANSFER(protectGraphicsMemory);
        transfer.Align();
        TRANSFER(useHDRDisplay);
        transfer.Align();
        TRANSFER(m_ColorGamuts);
        transfer.Align();
        TRANSFER(targetPixelDensity);
        TRANSFER(resolutionScalingMode);
        TRANSFER(androidSupportedAspectRatio);
        TRANSFER(androidMaxAspectRatio);
        transfer.Align();
        TRANSFER(cloudProjectId);
        TRANSFER(projectName);
        TRANSFER(organizationId);
        TRANSFER(cloudEnabled);
        TRANSFER(enableNativePlatformBackendsForNewInputSystem);
        TRANSFER(disableOldInputManagerSupport);
        transfer.Align();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

PlayerSettings* TryGetPlayerSettings()
{
    GameManager* manager = GameManagerTable::GetByIndex(kPlayerSettingsSlot);
    return manager != nullptr && manager->Is<PlayerSettings>() ? static_cast<PlayerSettings*>(manager) : nullptr;
}

PlayerSettings& GetPlayerSettings()
{
    PlayerSettings* settings = TryGetPlayerSettings();
    BRUME_ASSERT(settings != nullptr);
    return *settings;
}

bool GetRunInBackground()
{
    const PlayerSettings* settings = TryGetPlayerSettings();
    return settings != nullptr && settings->runInBackground;
}

void ApplyDefaultCursor()
{
    // The input layer has no cursor to hand the texture to yet, and no
    // texture loads; the settings' reference and hot spot stay for it.
}

bool GetHideHomeButton()
{
    const PlayerSettings* settings = TryGetPlayerSettings();
    return settings != nullptr && settings->hideHomeButton;
}

uint32_t GetDeferSystemGesturesMode()
{
    const PlayerSettings* settings = TryGetPlayerSettings();
    return settings != nullptr ? uint32_t(settings->deferSystemGesturesMode) : 0u;
}
