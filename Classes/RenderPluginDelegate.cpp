#include "Classes/RenderPluginDelegate.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"

RenderPluginDelegate::~RenderPluginDelegate()
{
    NSNotificationCenter::DefaultCenter().RemoveObserver(this);
}

void RenderPluginDelegate::mainDisplayInited(BrumeDisplaySurfaceBase* surface)
{
    mainDisplaySurface = surface;
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    struct Row
    {
        Method method;
        const char* name;
        void (RenderPluginDelegate::*handler)(const NSNotification&);
    };
    static const Row kRows[] = {
        {kDidFinishLaunching, UIApplicationDidFinishLaunchingNotification, &RenderPluginDelegate::didFinishLaunching},
        {kDidBecomeActive, UIApplicationDidBecomeActiveNotification, &RenderPluginDelegate::didBecomeActive},
        {kWillResignActive, UIApplicationWillResignActiveNotification, &RenderPluginDelegate::willResignActive},
        {kDidEnterBackground, UIApplicationDidEnterBackgroundNotification, &RenderPluginDelegate::didEnterBackground},
        {kWillEnterForeground, UIApplicationWillEnterForegroundNotification, &RenderPluginDelegate::willEnterForeground},
        {kWillTerminate, UIApplicationWillTerminateNotification, &RenderPluginDelegate::willTerminate},
    };
    for (const Row& row : kRows)
        if (Responds(row.method))
        {
            auto handler = row.handler;
            center.AddObserver(this, row.name, [this, handler](const NSNotification& n) { (this->*handler)(n); });
        }
}

uint32_t RenderPluginArrayDelegate::RespondsTo() const
{
    uint32_t methods = kMainDisplayInited;
    for (const auto& delegate : delegateArray)
        methods |= delegate->RespondsTo();
    return methods;
}

namespace
{
template<class Call>
void ForEachResponding(const std::vector<std::shared_ptr<RenderPluginDelegate>>& delegates,
                       RenderPluginDelegate::Method method, Call call)
{
    for (const auto& delegate : delegates)
        if (delegate->Responds(method))
            call(*delegate);
}
} // namespace

void RenderPluginArrayDelegate::mainDisplayInited(BrumeDisplaySurfaceBase* surface)
{
    RenderPluginDelegate::mainDisplayInited(surface);
    ForEachResponding(delegateArray, kMainDisplayInited, [&](RenderPluginDelegate& d) { d.mainDisplayInited(surface); });
}

void RenderPluginArrayDelegate::onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    ForEachResponding(delegateArray, kBeforeSurfaceRecreate,
                      [&](RenderPluginDelegate& d) { d.onBeforeMainDisplaySurfaceRecreate(params); });
}

void RenderPluginArrayDelegate::onAfterMainDisplaySurfaceRecreate()
{
    ForEachResponding(delegateArray, kAfterSurfaceRecreate, [](RenderPluginDelegate& d) { d.onAfterMainDisplaySurfaceRecreate(); });
}

void RenderPluginArrayDelegate::onFrameResolved()
{
    ForEachResponding(delegateArray, kFrameResolved, [](RenderPluginDelegate& d) { d.onFrameResolved(); });
}

#define BRUME_FORWARD_NOTIFICATION(method, flag)                                                                       \
    void RenderPluginArrayDelegate::method(const NSNotification& n)                                                    \
    {                                                                                                                  \
        ForEachResponding(delegateArray, flag, [&](RenderPluginDelegate& d) { d.method(n); });                         \
    }
BRUME_FORWARD_NOTIFICATION(didFinishLaunching, kDidFinishLaunching)
BRUME_FORWARD_NOTIFICATION(didBecomeActive, kDidBecomeActive)
BRUME_FORWARD_NOTIFICATION(willResignActive, kWillResignActive)
BRUME_FORWARD_NOTIFICATION(didEnterBackground, kDidEnterBackground)
BRUME_FORWARD_NOTIFICATION(willEnterForeground, kWillEnterForeground)
BRUME_FORWARD_NOTIFICATION(willTerminate, kWillTerminate)
#undef BRUME_FORWARD_NOTIFICATION
