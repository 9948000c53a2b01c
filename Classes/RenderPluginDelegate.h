#pragma once
// Render plug-ins observe the main display surface and the application's
// lifecycle. Every method is optional: a delegate says which it implements
// with RespondsTo, and only those are called or registered.
#include <cstdint>
#include <memory>
#include <vector>

struct NSNotification;
struct BrumeDisplaySurfaceBase;
struct RenderingSurfaceParams;

class RenderPluginDelegate
{
public:
    enum Method : uint32_t
    {
        kMainDisplayInited = 1u << 0,
        kBeforeSurfaceRecreate = 1u << 1,
        kAfterSurfaceRecreate = 1u << 2,
        kFrameResolved = 1u << 3,
        kDidFinishLaunching = 1u << 4,
        kDidBecomeActive = 1u << 5,
        kWillResignActive = 1u << 6,
        kDidEnterBackground = 1u << 7,
        kWillEnterForeground = 1u << 8,
        kWillTerminate = 1u << 9,
    };

    virtual ~RenderPluginDelegate();
    virtual uint32_t RespondsTo() const { return kMainDisplayInited; }
    bool Responds(Method method) const { return (RespondsTo() & method) != 0; }

    // Keeps the surface, then registers for each application notification
    // whose method the delegate implements.
    virtual void mainDisplayInited(BrumeDisplaySurfaceBase* surface);
    virtual void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) {}
    virtual void onAfterMainDisplaySurfaceRecreate() {}
    virtual void onFrameResolved() {}
    virtual void didFinishLaunching(const NSNotification&) {}
    virtual void didBecomeActive(const NSNotification&) {}
    virtual void willResignActive(const NSNotification&) {}
    virtual void didEnterBackground(const NSNotification&) {}
    virtual void willEnterForeground(const NSNotification&) {}
    virtual void willTerminate(const NSNotification&) {}

    BrumeDisplaySurfaceBase* mainDisplaySurface = nullptr;
};

// Forwards every method, in array order, to the elements that implement it.
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    uint32_t RespondsTo() const override;
    void mainDisplayInited(BrumeDisplaySurfaceBase* surface) override;
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void onAfterMainDisplaySurfaceRecreate() override;
    void onFrameResolved() override;
    void didFinishLaunching(const NSNotification& n) override;
    void didBecomeActive(const NSNotification& n) override;
    void willResignActive(const NSNotification& n) override;
    void didEnterBackground(const NSNotification& n) override;
    void willEnterForeground(const NSNotification& n) override;
    void willTerminate(const NSNotification& n) override;

    std::vector<std::shared_ptr<RenderPluginDelegate>> delegateArray;
};
