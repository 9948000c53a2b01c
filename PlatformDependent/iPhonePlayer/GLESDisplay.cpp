#include "PlatformDependent/iPhonePlayer/GLESDisplay.h"
#include "PlatformDependent/iPhonePlayer/PlatformHelpers.h"
#include "PlatformDependent/iPhonePlayer/RenderingSurfaces.h"

#include <unistd.h>

#include "Classes/RenderingAPI.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Utilities/StartupClock.h"
#include "platform/opengles/EAGLContext.h"

namespace
{
EAGLContext* g_MainContext = nullptr; // kept until the player shuts down
GLESFrameStats g_LastStats = {};
double g_LastPresentTime = -1.0;
} // namespace

bool InitializeGLESDisplay(int32_t api)
{
    if (g_MainContext == nullptr)
        g_MainContext = EAGLContext::Create(api == kEAGLRenderingAPIOpenGLES2 ? kEAGLRenderingAPIOpenGLES2
                                                                              : kEAGLRenderingAPIOpenGLES3);
    if (g_MainContext == nullptr)
        return false;
    const bool current = MakeMainDisplayContextCurrent();
    if (RenderManager* cameras = GetRenderManagerPtr())
        cameras->UpdateCameraAspects();
    return current;
}

bool MakeMainDisplayContextCurrent()
{
    // Once the main display has its surface, the engine renders with its context.
    if (EAGLContext* display = MainDisplayContextGLES())
        return EAGLContext::SetCurrentContext(display);
    return g_MainContext != nullptr && EAGLContext::SetCurrentContext(g_MainContext);
}

void ClearCurrentContext()
{
    EAGLContext::SetCurrentContext(nullptr);
}

EAGLContext* GetCurrentGLESContext()
{
    return EAGLContext::CurrentContext();
}

EAGLContext* GetSharedGLESContext()
{
    return g_MainContext;
}

bool IsGLESDisplayValid()
{
    return true;
}

namespace
{
bool g_InjectedLoss = false;
}

void InjectGLESContextLossForTesting()
{
    g_InjectedLoss = true;
}

bool HandleInvalidGLESDisplay(bool& lost)
{
    lost = g_InjectedLoss;
    g_InjectedLoss = false;
    return true;
}

float GraphicsMemoryMBForPhysicalMemory(uint64_t physicalMB)
{
    uint64_t rounded = 1;
    while (rounded < physicalMB)
        rounded <<= 1;
    return float(rounded) / 4.0f;
}

float GetGraphicsMemoryMB()
{
    return GraphicsMemoryMBForPhysicalMemory(GetPhysicalMemoryMB());
}

void ReportFrameStats(const GLESFrameStats& stats)
{
    g_LastStats = stats;
    const double now = StartupClockSeconds();
    const BrumeFrameStats record{stats, now, g_LastPresentTime < 0.0 ? 0.0 : now - g_LastPresentTime};
    g_LastPresentTime = now;
    if (NotifyPresent(&record))
        return;
    if (EAGLContext* current = EAGLContext::CurrentContext())
        current->PresentRenderbuffer();
}

const GLESFrameStats& GetLastReportedFrameStats()
{
    return g_LastStats;
}

void ShutdownGLESDisplay()
{
    if (g_MainContext == nullptr)
        return;
    EAGLContext::Destroy(g_MainContext);
    g_MainContext = nullptr;
}
