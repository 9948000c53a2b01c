#pragma once
// The application delegate: it owns the display link and turns the system's
// lifecycle callbacks into calls of the player entry points (launch without
// graphics, the start routine on the first activation, pause and resume,
// focus, low memory, shutdown), chooses the rendering interface, drives one
// frame per display-link tick, and receives notifications, opened URLs and
// the maker SDK's results. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform-sdk/QXSDK.h"
#include "platform/pushmessaging/PushMessaging.h"
#include "platform/uikit/UIApplication.h"

class BrumeView;
class CADisplayLink;
class RenderPluginDelegate;
class UIView;
class UIWindow;
struct BrumeFrameStats;

extern const char* const kBrumeAppControllerClassName; // "BrumeAppController"

class BrumeAppController : public UIApplicationDelegate, public QXSDKDelegate, public PushMessagingDelegate
{
public:
    // Becomes GetAppController (replacing an earlier one).
    BrumeAppController();
    ~BrumeAppController() override;

    // Lifecycle (each prints its line first).
    bool willFinishLaunching(UIApplication&, const UIApplicationLaunchOptions&) override { return true; }
    bool didFinishLaunching(UIApplication& application, const UIApplicationLaunchOptions& options) override;
    void didBecomeActive(UIApplication& application) override;
    void willResignActive(UIApplication& application) override;
    void didEnterBackground(UIApplication& application) override;
    void willEnterForeground(UIApplication& application) override;
    void didReceiveMemoryWarning(UIApplication& application) override;
    void willTerminate(UIApplication& application) override;
    void startBrume(UIApplication& application);
    // The game view is shown: its surface built, one frame unpresented, then a repaint.
    void showGameUI();
    // Hooks for subclasses.
    virtual void preStartBrume() {}
    virtual void shouldAttachRenderDelegate() {}
    // Mask of window orientations: the root controller's OR the status-bar bit; 30 without one.
    int64_t supportedInterfaceOrientationsForWindow(bool hasRootViewController, int64_t rootMask) const;
    void willChangeStatusBarOrientation(int orientation);

    // Rendering interface and frames.
    void selectRenderingAPI();
    int renderingAPI() const;
    bool paused() const;
    void setPaused(bool paused);
    void createDisplayLink();
    void destroyDisplayLink();
    void repaintDisplayLink();
    void repaint();
    void processTouchEvents();
    void callbackGfxInited();
    void callbackPresent(const BrumeFrameStats* stats);
    void callbackFramerateChange(int rate);
    CADisplayLink* brumeDisplayLink() const { return m_DisplayLink.get(); }
    BrumeView* brumeView() const { return m_BrumeView.get(); }
    UIWindow* window() const { return m_Window.get(); }
    bool touchRunLoopEnabled() const { return m_TouchRunLoopEnabled; }
    int presentCount() const { return m_PresentCount; }

    RenderPluginDelegate* renderDelegate() const { return m_RenderDelegate.get(); }
    void setRenderDelegate(std::shared_ptr<RenderPluginDelegate> delegate) { m_RenderDelegate = std::move(delegate); }
    const std::function<void()>& quitHandler() const { return m_QuitHandler; }
    void setQuitHandler(std::function<void()> handler) { m_QuitHandler = std::move(handler); }

    // Notifications and URLs.
    void didReceiveLocalNotification(UIApplication& application, const UILocalNotification& notification) override;
    void didReceiveRemoteNotification(UIApplication& application, const NSDictionary& payload) override;
    void didReceiveRemoteNotificationWithHandler(UIApplication& application, const NSDictionary& payload,
                                                 const std::function<void(UIBackgroundFetchResult)>& handler) override;
    void didRegisterForRemoteNotificationsWithDeviceToken(UIApplication& application, const std::string& token) override;
    void didFailToRegisterForRemoteNotificationsWithError(UIApplication& application, const NSError& error) override;
    bool openURL(UIApplication& application, const std::string& url, const std::string* sourceApplication,
                 const NSValue& annotation) override;
    void registerRemoteNotfications(UIApplication& application);
    // The push service's registration token.
    void didReceiveRegistrationToken(const std::string& token) override;

    // The maker SDK's results, forwarded to the game's "QXListener".
    void didFinishedShowLogo() override;
    void didFinishedLogin() override;
    void didFinishedLoginForLink() override;
    void didFailedLogin(int code) override;
    void didFinishedLogout() override;
    void didFailedLogout() override;
    void didNotConnectedNetwork() override;
    void didAgreedTerms() override;
    void didAgreedTermsAndNightPush() override;
    void didFinishedAgreedPush() override;
    void didReceivePushUrl(const char* url) override;
    void didFinishedBilling(int result) override;
    void didFinishedGetAccountLinkStatus() override;
    void didReceivedBannerLink(const char* link) override;
    void didFinishedBanner(const char* name) override;
    void didFinishedGetAllProducts(const char* list) override;

private:
    std::unique_ptr<UIWindow> m_Window;
    std::unique_ptr<BrumeView> m_BrumeView;
    std::unique_ptr<CADisplayLink> m_DisplayLink;
    std::shared_ptr<RenderPluginDelegate> m_RenderDelegate;
    std::function<void()> m_QuitHandler;
    bool m_TouchRunLoopEnabled = false;
    bool m_RepaintingDisplayLink = false;
    bool m_DisplayLinkDestroyedWhileRepainting = false;
    int m_PresentCount = 0;
};

BrumeAppController* GetAppController();

// Process-wide shell state.
bool AppControllerIsReady();          // appReady: the game view was first shown
bool AppControllerDidResignActive();  // didResignActive
bool AppControllerStartScheduled();   // startRoutineScheduled
// Quit requested by the engine after its shutdown: no more repaints; the
// quit handler, or the process ends with status 0.
void AppControllerQuit();
void AppControllerDestroyDisplayLink();
// The shell's frame: the input feed, then the engine's frame, with the main
// display's context current.
void AppControllerRenderFrame();
// The same frame, not presented (a frame right after the surface changed).
void AppControllerRenderFrameWithoutPresent();
// The graphics device has called back.
bool AppControllerRenderingInited();
// The view the engine renders into (null before launch).
UIView* AppControllerRenderingView();
// Back to the state before launch (tests).
void ResetAppControllerState();
