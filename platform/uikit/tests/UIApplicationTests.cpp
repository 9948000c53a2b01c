// The application object's lifecycle and the display link's rate rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/CADisplayLink.h"
#include "platform/uikit/UIApplication.h"

namespace
{
class RecordingDelegate : public UIApplicationDelegate
{
public:
    std::vector<std::string> calls;
    bool didFinishLaunching(UIApplication&, const UIApplicationLaunchOptions&) override
    {
        calls.push_back("launch");
        return true;
    }
    void didBecomeActive(UIApplication&) override { calls.push_back("active"); }
    void willResignActive(UIApplication&) override { calls.push_back("resign"); }
    void willTerminate(UIApplication&) override { calls.push_back("terminate"); }
};

TEST(UIApplication, LifecycleCallsTheDelegateThenPostsAndTerminatesOnce)
{
    UIApplication& app = UIApplication::SharedApplication();
    app.Reset();
    RecordingDelegate delegate;
    app.SetDelegate(&delegate);
    int observer = 0;
    std::vector<std::string> posted;
    NSNotificationCenter::DefaultCenter().AddObserver(&observer, UIApplicationWillTerminateNotification,
                                                      [&](const NSNotification& n) { posted.push_back(n.name); });
    app.Launch(UIApplicationLaunchOptions());
    app.BecomeActive();
    EXPECT_EQ(UIApplication::kActive, app.ApplicationState());
    app.ResignActive();
    app.Terminate();
    app.Terminate();
    EXPECT_EQ((std::vector<std::string>{"launch", "active", "resign", "terminate"}), delegate.calls);
    EXPECT_EQ(1u, posted.size());
    NSNotificationCenter::DefaultCenter().RemoveObserver(&observer);
    app.Reset();
}

TEST(UIApplication, UnknownDelegateClassIsRefused)
{
    char* argv[] = {nullptr};
    EXPECT_EQ(1, UIApplicationMain(0, argv, nullptr, "NoSuchDelegate"));
}

TEST(CADisplayLink, RateIsCappedAtTheScreenMaximumAndPausedLinksDoNotFire)
{
    struct Row
    {
        int preferred;
        double interval;
    } rows[] = {{0, 1.0 / 60}, {30, 1.0 / 30}, {120, 1.0 / 60}, {-5, 1.0 / 60}};
    for (const Row& row : rows)
    {
        CADisplayLink link([] {});
        link.SetPreferredFramesPerSecond(row.preferred);
        EXPECT_DOUBLE_EQ(row.interval, link.FrameInterval()) << row.preferred;
    }

    NSRunLoop::Main().Reset();
    int frames = 0;
    {
        CADisplayLink link([&] { ++frames; });
        link.SetPreferredFramesPerSecond(60);
        link.SetPaused(true);
        link.AddToMainRunLoop();
        NSRunLoop::Main().RunUntilDate(NSRunLoop::Now() + 0.05);
        EXPECT_EQ(0, frames);
        link.SetPaused(false);
        NSRunLoop::Main().RunUntilDate(NSRunLoop::Now() + 0.1);
        EXPECT_GT(frames, 0);
    }
    EXPECT_EQ(0u, NSRunLoop::Main().TimerCount()) << "a destroyed link leaves the loop";
}
} // namespace
