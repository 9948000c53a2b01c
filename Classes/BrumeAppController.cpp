#include "Classes/BrumeAppController.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "Classes/AppControllerHooks.h"
#include "Classes/BrumeView.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/RenderingAPI.h"
#include "Classes/iPhone_Sensors.h"
#include "PlatformDependent/iPhonePlayer/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/GLESDisplay.h"
#include "PlatformDependent/iPhonePlayer/NotificationStore.h"
#include "PlatformDependent/iPhonePlayer/PlayerEntry.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/CADisplayLink.h"

const char* const kBrumeAppControllerClassName = "BrumeAppController";

namespace
{
struct ShellState
{
    BrumeAppController* controller = nullptr;
    bool appReady = false;
    bool didResignActive = false;
    bool wasPausedExternal = false;
    bool startRoutineScheduled = false;
    int64_t statusBarOrientationMask = 0;
    bool renderingInited = false;
    bool skipPresent = false;
};
ShellState g_Shell;

void Line(const char* text)
{
    printf("%s\n", text);
    fflush(stdout);
}

std::unique_ptr<UIApplicationDelegate> MakeController()
{
    return std::make_unique<BrumeAppController>();
}

// Registered before main runs: UIApplicationMain makes the delegate by name.
struct RegisterController
{
    RegisterController() { RegisterApplicationDelegateClass(kBrumeAppControllerClassName, MakeController); }
} g_Register;

void HookTargetFrameRateChanged()
{
    if (BrumeAppController* controller = GetAppController())
        controller->callbackFramerateChange(-1);
}

void HookGfxInited()
{
    if (BrumeAppController* controller = GetAppController())
        controller->callbackGfxInited();
}

void HookPresent(const BrumeFrameStats* stats)
{
    if (BrumeAppController* controller = GetAppController())
        controller->callbackPresent(stats);
}

BrumeDisplaySurfaceBase* MainDisplaySurface()
{
    DisplayManager* manager = DisplayManager::InstanceIfAny();
    DisplayConnection* main = manager != nullptr ? manager->mainDisplay() : nullptr;
    return main != nullptr ? main->surface() : nullptr;
}
} // namespace

BrumeAppController* GetAppController()
{
    return g_Shell.controller;
}

bool AppControllerIsReady()
{
    return g_Shell.appReady;
}

bool AppControllerDidResignActive()
{
    return g_Shell.didResignActive;
}

bool AppControllerStartScheduled()
{
    return g_Shell.startRoutineScheduled;
}

void ResetAppControllerState()
{
    g_Shell = ShellState();
    ResetRenderingAPIChoice();
}

BrumeAppController::BrumeAppController()
{
    g_Shell.controller = this;
    AppControllerHooks& hooks = GetAppControllerHooks();
    hooks.quit = AppControllerQuit;
    hooks.destroyDisplayLink = AppControllerDestroyDisplayLink;
    hooks.targetFrameRateChanged = HookTargetFrameRateChanged;
    SetGfxInitedHandler(HookGfxInited);
    SetPresentHandler(HookPresent);
}

BrumeAppController::~BrumeAppController()
{
    destroyDisplayLink();
    if (g_Shell.controller == this)
    {
        g_Shell.controller = nullptr;
        SetPresentHandler(nullptr);
    }
}

bool AppControllerRenderingInited()
{
    return g_Shell.renderingInited;
}

UIView* AppControllerRenderingView()
{
    BrumeAppController* controller = GetAppController();
    return controller != nullptr ? controller->brumeView() : nullptr;
}

// ---------------------------------------------------------------- lifecycle

bool BrumeAppController::didFinishLaunching(UIApplication& application, const UIApplicationLaunchOptions& options)
{
    Line("-> applicationDidFinishLaunching()");
    if (options.localNotification)
        AppendLocalNotification(*options.localNotification);

    PlayerEntryInitWithoutGraphics(NSBundle::MainBundle().BundlePath().c_str());
    selectRenderingAPI();
    // The window and the rendering view on the main screen, handed to its
    // display connection; the surface follows once the device exists. The
    // keyboard delegate is installed by the keyboard view when one shows.
    m_Window = std::make_unique<UIWindow>(UIScreen::MainScreen()->Bounds());
    m_Window->screen = UIScreen::MainScreen();
    m_BrumeView = std::make_unique<BrumeView>();
    DisplayManager::Initialize();
    DisplayManager::Instance().mainDisplay()->createWithWindow(m_Window.get(), m_BrumeView.get());
    m_BrumeView->window = m_Window.get();
    m_Window->hidden = false;
    preStartBrume();

    QXSDK::didFinishLaunching(&application, NSDictionary());
    QXSDK::setSharedManagerDelegate(this);
    PushMessaging::Configure();
    registerRemoteNotfications(application);
    return true;
}

void BrumeAppController::didBecomeActive(UIApplication& application)
{
    Line("-> applicationDidBecomeActive()");
    // The snapshot view would be removed here: there is none without a window.
    if (g_Shell.appReady)
    {
        if (!PlayerEntryIsShutDown())
        {
            if (PlayerEntryIsPaused() && !g_Shell.wasPausedExternal)
            {
                PlayerEntryWillResume();
                BrumePause(false);
            }
            PlayerEntrySetFocus(true);
        }
    }
    else if (!g_Shell.startRoutineScheduled)
    {
        g_Shell.startRoutineScheduled = true;
        UIApplication* app = &application;
        NSRunLoop::Main().PerformAfterDelay(0, [this, app] { startBrume(*app); });
    }
    g_Shell.didResignActive = false;
}

void BrumeAppController::startBrume(UIApplication&)
{
    if (g_Shell.appReady)
        NSAssertionFailure("startBrume:", "[BrumeAppController startBrume:] called after Brume has been initialized");
    PlayerEntryInitGraphics();
    DisplayManager::Instance().updateDisplayListCacheInBrume();
    PlayerEntryLoadFirstScene();
    showGameUI();
    createDisplayLink();
    PlayerEntrySetFocus(true);
}

void BrumeAppController::showGameUI()
{
    // No loading indicator, splash view or orientation controllers here.
    if (m_BrumeView)
        m_BrumeView->recreateRenderingSurface();
    g_Shell.appReady = true;
    if (!PlayerEntryIsPaused())
        AppControllerRenderFrameWithoutPresent();
    repaint();
}

void BrumeAppController::willResignActive(UIApplication&)
{
    Line("-> applicationWillResignActive()");
    if (g_Shell.appReady && !PlayerEntryIsShutDown())
    {
        PlayerEntrySetFocus(false);
        g_Shell.wasPausedExternal = PlayerEntryIsPaused();
        if (!PlayerEntryIsPaused() && BackgroundBehaviour() < 2)
        {
            PlayerEntryWillPause();
            repaint();
            BrumePause(true);
        }
    }
    g_Shell.didResignActive = true;
}

void BrumeAppController::didEnterBackground(UIApplication&)
{
    Line("-> applicationDidEnterBackground()");
}

void BrumeAppController::willEnterForeground(UIApplication&)
{
    Line("-> applicationWillEnterForeground()");
    if (g_Shell.appReady && m_BrumeView && !PlayerEntryIsShutDown())
        m_BrumeView->recreateRenderingSurfaceIfNeeded();
}

void BrumeAppController::didReceiveMemoryWarning(UIApplication&)
{
    Line("WARNING -> applicationDidReceiveMemoryWarning()");
    PlayerEntryLowMemory();
}

void BrumeAppController::willTerminate(UIApplication&)
{
    Line("-> applicationWillTerminate()");
    // Does nothing when a quit request already shut the engine down.
    PlayerEntryShutdown();
    StopMotionSensors();
}

int64_t BrumeAppController::supportedInterfaceOrientationsForWindow(bool hasRootViewController, int64_t rootMask) const
{
    return hasRootViewController ? (rootMask | g_Shell.statusBarOrientationMask) : 30;
}

void BrumeAppController::willChangeStatusBarOrientation(int orientation)
{
    g_Shell.statusBarOrientationMask = int64_t(1) << orientation;
}

void AppControllerQuit()
{
    g_Shell.didResignActive = true;
    BrumeAppController* controller = GetAppController();
    if (controller != nullptr && controller->quitHandler())
    {
        controller->quitHandler()();
        return;
    }
    std::exit(0);
}

void AppControllerDestroyDisplayLink()
{
    if (BrumeAppController* controller = GetAppController())
        controller->destroyDisplayLink();
}

// ---------------------------------------------------------------- rendering

void BrumeAppController::selectRenderingAPI()
{
    if (BrumeSelectedRenderingAPI() != 0)
        NSAssertionFailure("selectRenderingApi", "[BrumeAppController selectRenderingApi] called twice");
    int32_t candidates[3];
    const int count = RenderingAPIList(candidates);
    for (int i = 0; i < count; ++i)
    {
        const int api = candidates[i];
        // No Metal framework on this platform; OpenGL ES needs its context.
        const bool made = (api == 2 || api == 3) && InitializeGLESDisplay(api);
        if (made)
        {
            SetShellRenderingAPI(api);
            return;
        }
    }
}

int BrumeAppController::renderingAPI() const
{
    if (BrumeSelectedRenderingAPI() == 0)
        NSAssertionFailure("renderingAPI", "[BrumeAppController renderingAPI] called before [BrumeAppController selectRenderingApi]");
    return BrumeSelectedRenderingAPI();
}

bool BrumeAppController::paused() const
{
    return PlayerEntryIsPaused();
}

void BrumeAppController::setPaused(bool pause)
{
    BrumePause(pause);
}

void BrumeAppController::createDisplayLink()
{
    m_DisplayLink = std::make_unique<CADisplayLink>([this] { repaintDisplayLink(); });
    callbackFramerateChange(-1);
    m_DisplayLink->AddToMainRunLoop();
}

void BrumeAppController::destroyDisplayLink()
{
    if (!m_DisplayLink)
        return;
    m_DisplayLink->Invalidate();
    if (m_RepaintingDisplayLink)
    {
        // Destroyed from inside its own tick: freed once the tick returns.
        m_DisplayLinkDestroyedWhileRepainting = true;
        return;
    }
    m_DisplayLink.reset();
}

void BrumeAppController::repaintDisplayLink()
{
    if (!m_DisplayLink)
        return;
    m_DisplayLink->SetPaused(true);
    m_RepaintingDisplayLink = true;
    if (!g_Shell.didResignActive)
    {
        repaint();
        processTouchEvents();
    }
    m_RepaintingDisplayLink = false;
    if (m_DisplayLinkDestroyedWhileRepainting)
    {
        m_DisplayLinkDestroyedWhileRepainting = false;
        m_DisplayLink.reset();
        return;
    }
    m_DisplayLink->SetPaused(false);
}

void BrumeAppController::repaint()
{
    // No orientation controllers to swap on this platform.
    if (m_BrumeView && !PlayerEntryIsShutDown())
        m_BrumeView->recreateRenderingSurfaceIfNeeded();
    PlayerEntryProcessDeferredRequests();
    if (!PlayerEntryIsPaused())
        AppControllerRenderFrame();
}

void BrumeAppController::processTouchEvents()
{
    // No touch input reaches this platform's run loop between frames.
}

void AppControllerRenderFrame()
{
    if (PlayerEntryIsShutDown())
        return;
    ScopedContextGLES context(MainDisplaySurface());
    PlayerEntryAfterFrame();
    PlayerEntryFrame();
}

void AppControllerRenderFrameWithoutPresent()
{
    const bool skipping = g_Shell.skipPresent;
    g_Shell.skipPresent = true;
    AppControllerRenderFrame();
    g_Shell.skipPresent = skipping;
}

void BrumeAppController::callbackGfxInited()
{
    InitRenderingGLES();
    g_Shell.renderingInited = true;
    shouldAttachRenderDelegate();
    if (m_RenderDelegate)
        m_RenderDelegate->mainDisplayInited(MainDisplaySurface());
    if (m_BrumeView)
        m_BrumeView->recreateRenderingSurface();
    if (BrumeDisplaySurfaceBase* surface = MainDisplaySurface())
        surface->screenshotEnabled = 1;
}

void BrumeAppController::callbackPresent(const BrumeFrameStats*)
{
    if (g_Shell.skipPresent || g_Shell.didResignActive)
        return;
    ++m_PresentCount;
    if (DisplayManager* manager = DisplayManager::InstanceIfAny())
        manager->present();
}

void BrumeAppController::callbackFramerateChange(int rate)
{
    const int maximum = UIScreenMaximumFramesPerSecond();
    if (rate <= 0)
        rate = TargetFrameRate();
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    m_TouchRunLoopEnabled = rate >= maximum && processors > 1;
    if (m_DisplayLink)
        m_DisplayLink->SetPreferredFramesPerSecond(rate < maximum ? rate : maximum);
}
