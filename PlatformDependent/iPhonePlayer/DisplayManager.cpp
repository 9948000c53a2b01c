#include "PlatformDependent/iPhonePlayer/DisplayManager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "Classes/RenderingAPI.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/EngineSurfaces.h"
#include "PlatformDependent/iPhonePlayer/GLESDisplay.h"
#include "PlatformDependent/iPhonePlayer/PlayerEntry.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/FramebufferManagerGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "platform/opengles/EAGLContext.h"

namespace
{
DisplayManager* g_Instance = nullptr;
constexpr int kMaxDisplays = 8;
UIScreen* g_DisplayList[kMaxDisplays] = {};
int g_DisplayListCount = 0;

[[noreturn]] void ContractViolation(const char* text)
{
    ConsolePrintf("%s\n", text);
    std::abort();
}

int SelectedAPI()
{
    const int api = GetShellRenderingAPI();
    return api == 0 ? apiOpenGLES3 : api;
}
} // namespace

// ---- connection

DisplayConnection::DisplayConnection(UIScreen* screen) : m_Screen(screen)
{
    screen->SetCurrentModeSize(screen->PreferredModeSize());
    screen->SetOverscanCompensation(2);
    m_ScreenSize = screen->CurrentModeSize();
}

DisplayConnection::~DisplayConnection()
{
    if (m_Surface != nullptr)
    {
        if (m_Surface->api != apiMetal)
        {
            BrumeDisplaySurfaceGLES& gles = *surfaceGLES();
            SurfaceGLESDestroySystemBuffers(gles);
            SurfaceGLESDestroyTarget(gles);
            SurfaceGLESDestroyDepth(gles);
            SurfaceGLESDestroyEngineBuffers(gles);
            if (EAGLContext::CurrentContext() == gles.context)
                MakeMainDisplayContextCurrent();
            EAGLContext::Destroy(gles.context);
        }
        BRUME_FREE(kMemGfxDevice, m_Surface);
        m_Surface = nullptr;
    }
    if (m_OwnsView)
    {
        delete m_View;
        delete m_Window;
    }
}

void DisplayConnection::createWithWindow(UIWindow* window, UIView* view)
{
    m_Window = window;
    m_View = view;
    const CGRect bounds = view->Layer()->bounds;
    const float scale = view->contentScaleFactor;
    m_ScreenSize = CGSize{double(std::nearbyint(float(bounds.width)) * scale),
                          double(std::nearbyint(float(bounds.height)) * scale)};
}

void DisplayConnection::createView(bool rendering, bool showRightAway)
{
    if (m_Screen == UIScreen::MainScreen())
        ContractViolation("DisplayConnection for mainScreen should be created with createWithWindow:andView:");
    if (m_View != nullptr)
        return;
    const CGRect bounds = m_Screen->Bounds();
    UIWindow* window = new UIWindow(bounds);
    window->screen = m_Screen;
    UIView* view = new UIView(bounds, rendering);
    view->SetContentScaleFactor(ContentScaleForScreen(m_Screen));
    createWithWindow(window, view);
    m_OwnsView = true;
    if (showRightAway)
    {
        view->window = window;
        window->hidden = false;
    }
}

void DisplayConnection::shouldShowWindow(bool show)
{
    if (m_Window == nullptr)
        return;
    m_Window->hidden = !show;
    m_Window->screen = show ? m_Screen : nullptr;
}

void DisplayConnection::initRendering()
{
    if (m_Surface != nullptr)
        return;
    const int api = SelectedAPI();
    // Metal is never selected here: every surface is of the OpenGL ES form.
    BrumeDisplaySurfaceGLES* gles =
        static_cast<BrumeDisplaySurfaceGLES*>(BRUME_MALLOC(kMemGfxDevice, sizeof(BrumeDisplaySurfaceGLES)));
    std::memset(static_cast<void*>(gles), 0, sizeof(BrumeDisplaySurfaceGLES));
    gles->layer = m_View != nullptr ? m_View->Layer() : nullptr;
    if (GetSharedGLESContext() == nullptr)
    {
        EAGLContext* previous = EAGLContext::CurrentContext();
        InitializeGLESDisplay(api == apiOpenGLES2 ? 2 : 3);
        if (previous != nullptr)
            EAGLContext::SetCurrentContext(previous);
    }
    gles->context = ContextGLESCreateShared(GetSharedGLESContext());
    gles->api = api;
    m_Surface = gles;
}

BrumeDisplaySurfaceGLES* DisplayConnection::surfaceGLES() const
{
    if (m_Surface != nullptr && m_Surface->api == apiMetal)
        ContractViolation("_surface->api != apiMetal");
    return static_cast<BrumeDisplaySurfaceGLES*>(m_Surface);
}

SurfaceRebuilds DisplayConnection::recreateSurface(const RenderingSurfaceParams& params)
{
    initRendering();
    BrumeDisplaySurfaceGLES& gles = *surfaceGLES();
    if (gles.context == nullptr || m_View == nullptr)
        return {};
    SurfaceRebuilds rebuilt = RecreateSurfaceGLES(gles, *m_View, params, m_ScreenSize);
    // A surface first built before the device has no engine buffers yet.
    if (gles.engineColorBuffer == nullptr && GfxDeviceGLES::CurrentIfAny() != nullptr)
    {
        ScopedContextGLES scope(gles.context);
        SurfaceGLESCreateEngineBuffers(gles);
        rebuilt.engineBuffers = true;
    }
    return rebuilt;
}

void DisplayConnection::present()
{
    if (m_Surface == nullptr)
        return;
    BrumeDisplaySurfaceGLES& gles = *surfaceGLES();
    PreparePresentGLES(gles);
    SurfaceGLESPresent(gles);
    if (!m_NeedRecreateSurface)
        return;
    RenderingSurfaceParams params = {};
    params.multisampleCount = gles.multisampleCount;
    params.renderWidth = int32_t(m_RequestedRenderingSize.width);
    params.renderHeight = int32_t(m_RequestedRenderingSize.height);
    params.srgbOutput = gles.srgbOutput;
    params.wideColorOutput = gles.wideColorOutput;
    params.framebufferOnly = 0;
    params.depthStencilDisabled = gles.depthStencilDisabled;
    params.useTextureCache = gles.textureCache != nullptr ? 1 : 0;
    const SurfaceRebuilds rebuilt = recreateSurface(params);
    m_NeedRecreateSurface = false;
    m_RequestedRenderingSize = CGSize{double(gles.targetWidth), double(gles.targetHeight)};
    // The device's back buffer surfaces went with the old engine buffers:
    // hand it the new ones, as the rendering view's own rebuild does.
    if (rebuilt.engineBuffers && g_Instance != nullptr && g_Instance->mainDisplay() == this)
        AfterMainSurfaceRecreated(gles.engineColorBuffer, gles.engineDepthBuffer);
}

void DisplayConnection::requestRenderingResolution(CGSize size)
{
    m_RequestedRenderingSize = size;
    m_NeedRecreateSurface = true;
}

// ---- manager

DisplayManager::DisplayManager()
{
    UIScreen::AddObserver(&DisplayManager::OnScreen, this);
    for (UIScreen* screen : UIScreen::Screens())
        registerScreen(screen);
    m_MainDisplay = display(UIScreen::MainScreen());
}

DisplayManager::~DisplayManager()
{
    UIScreen::RemoveObserver(&DisplayManager::OnScreen, this);
    // Secondary displays first: the main display's context outlives theirs.
    for (auto& entry : m_Connections)
        if (entry.second != m_MainDisplay)
            delete entry.second;
    delete m_MainDisplay;
    m_Connections.clear();
    g_DisplayListCount = 0;
}

void DisplayManager::Initialize()
{
    if (g_Instance != nullptr)
        throw std::logic_error("[DisplayManager Initialize] called after creating handler");
    g_Instance = new DisplayManager();
}

DisplayManager& DisplayManager::Instance()
{
    if (g_Instance == nullptr)
        g_Instance = new DisplayManager();
    return *g_Instance;
}

DisplayManager* DisplayManager::InstanceIfAny()
{
    return g_Instance;
}

void DisplayManager::Destroy()
{
    delete g_Instance;
    g_Instance = nullptr;
}

void DisplayManager::OnScreen(UIScreen* screen, bool connected, void* user)
{
    DisplayManager* self = static_cast<DisplayManager*>(user);
    if (connected)
        self->screenDidConnect(screen);
    else
        self->screenDidDisconnect(screen);
}

void DisplayManager::registerScreen(UIScreen* screen)
{
    DisplayConnection*& slot = m_Connections[screen];
    delete slot;
    slot = new DisplayConnection(screen);
}

DisplayConnection* DisplayManager::display(UIScreen* screen) const
{
    const auto found = m_Connections.find(screen);
    return found != m_Connections.end() ? found->second : nullptr;
}

void DisplayManager::startFrameRendering()
{
    enumerateDisplaysWithBlock([](DisplayConnection* c) { SurfaceGLESStartFrame(*c->surfaceGLES()); });
}

void DisplayManager::endFrameRendering()
{
    enumerateDisplaysWithBlock([](DisplayConnection* c) { SurfaceGLESEndFrame(*c->surfaceGLES()); });
}

void DisplayManager::present()
{
    enumerateDisplaysWithBlock([](DisplayConnection* c) { c->present(); });
}

void DisplayManager::updateDisplayListCacheInBrume()
{
    int count = 0;
    g_DisplayList[count++] = UIScreen::MainScreen();
    for (auto& entry : m_Connections)
        if (entry.first != UIScreen::MainScreen() && count < kMaxDisplays)
            g_DisplayList[count++] = entry.first;
    g_DisplayListCount = count;
    void* handed[kMaxDisplays];
    for (int i = 0; i < count; ++i)
        handed[i] = g_DisplayList[i];
    UpdateDisplayListCache(handed, count);
}

void DisplayManager::screenDidConnect(UIScreen* screen)
{
    registerScreen(screen);
    updateDisplayListCacheInBrume();
}

void DisplayManager::screenDidDisconnect(UIScreen* screen)
{
    const auto found = m_Connections.find(screen);
    if (found == m_Connections.end())
        return;
    DisplayConnection* connection = found->second;
    if (connection->surface() != nullptr && GfxDeviceGLES::CurrentIfAny() != nullptr)
        DisplayDisconnectedCleanup(connection->surface()->engineColorBuffer, connection->surface()->engineDepthBuffer);
    m_Connections.erase(found);
    delete connection;
    updateDisplayListCacheInBrume();
}

// ---- engine entries

uint64_t DisplayManagerConnectedCount()
{
    return DisplayManager::Instance().displayCount();
}

namespace
{
DisplayConnection* PreparedConnection(UIScreen* screen)
{
    if (screen == nullptr)
        return nullptr;
    DisplayConnection* connection = DisplayManager::Instance().display(screen);
    if (connection != nullptr)
        PrepareDisplayForRendering(connection);
    return connection;
}
} // namespace

void BrumeDisplayManager_DisplaySystemResolution(UIScreen* screen, int* width, int* height)
{
    DisplayConnection* connection = PreparedConnection(screen);
    if (connection == nullptr || connection->surface() == nullptr)
        return;
    *width = int(connection->surface()->systemWidth);
    *height = int(connection->surface()->systemHeight);
}

void BrumeDisplayManager_DisplayRenderingResolution(UIScreen* screen, int* width, int* height)
{
    DisplayConnection* connection = PreparedConnection(screen);
    if (connection == nullptr || connection->surface() == nullptr)
        return;
    *width = int(connection->surface()->targetWidth);
    *height = int(connection->surface()->targetHeight);
}

int MainDisplayIndex()
{
    return 0;
}

int BrumeDisplayManager_RelativeMouseAt(int, int, int* relativeX, int* relativeY)
{
    *relativeX = 0;
    *relativeY = 0;
    return 0;
}

void StartFrameRenderingAllDisplays()
{
    DisplayManager::Instance().startFrameRendering();
}

void DestroyEngineBuffersAllDisplays()
{
    if (DisplayManager* manager = DisplayManager::InstanceIfAny())
        manager->enumerateDisplaysWithBlock(
            [](DisplayConnection* c) { SurfaceGLESDestroyEngineBuffers(*c->surfaceGLES()); });
}

float ContentScaleFor(float nativeScale, float screenDPI)
{
    if (std::isnan(nativeScale) || nativeScale == 0.0f)
        return 1.0f;
    const float target = TargetDPIScale(screenDPI, nativeScale);
    return target > 0.0f ? target : nativeScale;
}

float ContentScaleForScreen(UIScreen* screen)
{
    return ContentScaleFor(screen->NativeScale(), float(ScreenDPI()));
}

void PrepareDisplayForRendering(DisplayConnection* connection)
{
    if (connection->view() == nullptr)
        connection->createView(true);
    const BrumeDisplaySurfaceGLES* gles = connection->surfaceGLES();
    if (gles == nullptr || gles->systemFramebuffer == 0)
    {
        RenderingSurfaceParams params = {};
        params.multisampleCount = SettingMSAASampleCount(0);
        params.renderWidth = params.renderHeight = -1;
        params.srgbOutput = SettingSRGB() ? 1 : 0;
        params.framebufferOnly = SettingMetalFramebufferOnly() ? 1 : 0;
        params.depthStencilDisabled = SettingDisableDepthAndStencil() ? 1 : 0;
        connection->recreateSurface(params);
        if (EAGLContext* main = MainDisplayContextGLES())
        {
            ContextGLESMakeCurrent(main);
            NotifyContextChangedGLES();
        }
    }
}

int GetDisplayListCache(UIScreen** screens, int capacity)
{
    const int count = g_DisplayListCount < capacity ? g_DisplayListCount : capacity;
    for (int i = 0; i < count; ++i)
        screens[i] = g_DisplayList[i];
    return count;
}
