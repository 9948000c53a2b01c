// The application controller over the real engine on the generated sample
// bundle: launch, the start routine, frames from the display link, the pause
// messages of a resign/become-active cycle, the quit path and termination.
// Each case runs in a child process: the engine starts once per process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/BrumeAppController.h"
#include "Classes/BrumeView.h"
#include "Classes/ShellStartup.h"
#include "PlatformDependent/iPhonePlayer/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/PlayerEntry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/BaseClasses/CoreMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/opengles/EAGLContext.h"
#include "platform/uikit/CADisplayLink.h"
#include "platform/uikit/UIApplication.h"

namespace shelltests
{
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// Records the pause messages it receives.
class PauseProbe : public Brume::Component
{
public:
    using Brume::Component::Component;
    BRUME_DECLARE_OBJECT_CLASS
};

void OnPause(Brume::Component*, int, MessageData& data)
{
    Log().push_back(*static_cast<const bool*>(data.data) ? "pause true" : "pause false");
}

void InitPauseProbe()
{
    MessageHandlerRegistry::RegisterHandler(&PauseProbe::s_TypeRecord, kApplicationPause, OnPause,
                                            &NonObjectTypes::Bool);
}
} // namespace shelltests

using namespace shelltests;
BRUME_IMPLEMENT_OBJECT_CLASS(PauseProbe, &Brume::Component::s_TypeRecord, "ShellPauseProbe", "", 91101, false,
                             InitPauseProbe, nullptr, nullptr)

namespace
{
int g_Failures = 0;
void Check(bool condition, const std::string& what)
{
    if (!condition)
    {
        ++g_Failures;
        fprintf(stderr, "FAILED: %s\n", what.c_str());
    }
}

void Turn(double seconds)
{
    NSRunLoop::Main().RunUntilDate(NSRunLoop::Now() + seconds);
}

// The process entry up to the application loop, on the sample bundle.
BrumeAppController& Launch(UIApplication& app)
{
    setenv("BRUME_BUNDLE_PATH", BRUME_SAMPLE_BUNDLE, 1);
    static const char* argv[] = {"player"}; // the command line keeps it
    PlayerRuntimeInitialize(1, argv);
    static BrumeAppController controller;
    app.SetDelegate(&controller);
    app.Launch(UIApplicationLaunchOptions());
    return controller;
}

class AppController : public testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(AppController, StartsOnceRunsFramesPausesOnResignAndQuitsThroughTheHandler)
{
    EXPECT_EXIT(
        {
            UIApplication& app = UIApplication::SharedApplication();
            BrumeAppController& controller = Launch(app);
            Check(controller.renderingAPI() == 3, "{16, 11}: no Metal here, OpenGL ES 3 is made");

            // Two activations before the start routine ran schedule it once.
            app.BecomeActive();
            app.BecomeActive();
            Check(AppControllerStartScheduled() && !AppControllerIsReady(), "scheduled, not yet run");
            Turn(0.05);
            Check(AppControllerIsReady(), "the start routine ran");
            Check(controller.brumeDisplayLink() != nullptr, "the display link exists");
            Check(controller.brumeDisplayLink()->FrameInterval() == 1.0 / 30, "no script target: 30 frames a second");

            GameObject* listener = CreateGameObjectWithComponents("Listener", "Transform", nullptr);
            AddComponent(*listener, TypeOf<PauseProbe>(), nullptr, nullptr);
            Turn(0.2);

            // The device renders into the main display's surface, built at the
            // view's size when the device called back, and frames reach it.
            DisplayConnection* main = DisplayManager::Instance().mainDisplay();
            BrumeDisplaySurfaceGLES* surface = main->surfaceGLES();
            Check(main->view() == controller.brumeView() && surface != nullptr, "the view's display has a surface");
            Check(surface->systemWidth == 1280 && surface->targetWidth == 1280 && surface->targetHeight == 720,
                  "drawn at the main screen's 1280 x 720");
            Check(surface->engineColorBuffer != nullptr && surface->screenshotEnabled == 1, "engine buffers");
            Check(GetGfxDevice().GetBackBufferColorSurface() != nullptr, "the device has a back buffer");
            Check(GetScreenManager().GetWidth() == 1280 && GetScreenManager().GetHeight() == 720, "screen size");
            Check(controller.presentCount() > 0 && surface->context->PresentCount() > 0,
                  "presents go through the display manager");

            // A script resolution is applied by the next repaint's surface check.
            GetScreenManager().SetResolution(640, 360);
            Turn(0.2);
            Check(surface->targetWidth == 640 && surface->targetHeight == 360 && surface->systemWidth == 1280,
                  "rebuilt at the requested resolution");
            Check(GetScreenManager().GetWidth() == 640, "the screen takes the surface's size");
            const uint64_t presented = surface->context->PresentCount();
            Turn(0.2);
            Check(surface->context->PresentCount() > presented, "frames still presented after the rebuild");
            GetScreenManager().SetResolution(0, 0);

            // Resign: one "true", delivered by the extra frame; become active: one "false".
            Log().clear();
            app.ResignActive();
            Check(PlayerEntryIsPaused(), "paused while resigned");
            Check(Log() == std::vector<std::string>{"pause true"}, "one pause true");
            const int presentsWhenResigned = controller.presentCount();
            Turn(0.1);
            Check(controller.presentCount() == presentsWhenResigned, "nothing presented while resigned");
            app.BecomeActive();
            Turn(0.2);
            Check(!PlayerEntryIsPaused(), "running again");
            Check(Log() == (std::vector<std::string>{"pause true", "pause false"}), "then one pause false");

            // Already paused when resigning: no message, and still paused after.
            Log().clear();
            BrumePause(true);
            Log().clear();
            app.ResignActive();
            app.BecomeActive();
            Turn(0.1);
            Check(Log().empty() && PlayerEntryIsPaused(), "a paused player stays paused and silent");
            BrumePause(false);

            // Background behaviour 2 keeps the player running while resigned.
            GetPlayerSettings().iosAppInBackgroundBehavior = 2;
            app.ResignActive();
            Check(!PlayerEntryIsPaused(), "behaviour 2 keeps running");
            app.BecomeActive();
            GetPlayerSettings().iosAppInBackgroundBehavior = 0;

            // A quit request shuts down once, then calls the handler.
            int handled = 0;
            controller.setQuitHandler([&] { ++handled; });
            GetInputManager().QuitApplication();
            Turn(0.2);
            Check(PlayerEntryIsShutDown() && handled == 1, "shut down once, handler called once");
            Check(AppControllerDidResignActive(), "no more repaints after the quit");
            // A later termination only prints its line.
            app.Terminate();
            // Without the exit-time checks: the graphics driver's own
            // start-up allocations outlive the engine's memory manager.
            _exit(g_Failures == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(AppController, DisplayLinkRateFollowsTheTargetWithinTheScreenMaximum)
{
    ResetAppControllerState();
    BrumeAppController controller;
    controller.createDisplayLink();
    struct Row
    {
        int rate;
        double interval;
        bool atMaximum;
    } rows[] = {{0, 1.0 / 30, false}, {-1, 1.0 / 30, false}, {45, 1.0 / 45, false}, {60, 1.0 / 60, true},
                {240, 1.0 / 60, true}};
    for (const Row& row : rows)
    {
        controller.callbackFramerateChange(row.rate);
        EXPECT_DOUBLE_EQ(row.interval, controller.brumeDisplayLink()->FrameInterval()) << row.rate;
        if (sysconf(_SC_NPROCESSORS_ONLN) > 1)
        {
            EXPECT_EQ(row.atMaximum, controller.touchRunLoopEnabled()) << row.rate;
        }
    }
    controller.destroyDisplayLink();
    EXPECT_EQ(nullptr, controller.brumeDisplayLink());
}

TEST_F(AppController, RenderingAPIBeforeTheChoiceAssertsAndTheWindowMaskDefaults)
{
    ResetAppControllerState();
    BrumeAppController controller;
    EXPECT_THROW(controller.renderingAPI(), std::logic_error);
    EXPECT_EQ(30, controller.supportedInterfaceOrientationsForWindow(false, 2));
    controller.willChangeStatusBarOrientation(3);
    EXPECT_EQ(2 | 8, controller.supportedInterfaceOrientationsForWindow(true, 2));
}
} // namespace
