#pragma once

// The screens the shell drives: one connection per screen with its window,
// rendering view, pixel size, requested rendering resolution and display
// surface; connections follow screens as they connect and disconnect, and
// the engine's display list is kept current.

#include <cstdint>
#include <map>

#include "PlatformDependent/iPhonePlayer/RenderingSurfaces.h"
#include "platform/uikit/UIScreen.h"

class DisplayConnection
{
public:
    explicit DisplayConnection(UIScreen* screen);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // Adopts the main screen's window and view (not owned).
    void createWithWindow(UIWindow* window, UIView* view);
    void createView(bool rendering, bool showRightAway = true);
    void shouldShowWindow(bool show);
    void initRendering();
    SurfaceRebuilds recreateSurface(const RenderingSurfaceParams& params);
    void present();
    void requestRenderingResolution(CGSize size);

    UIScreen* screen() const { return m_Screen; }
    UIWindow* window() const { return m_Window; }
    UIView* view() const { return m_View; }
    CGSize screenSize() const { return m_ScreenSize; }
    CGSize requestedRenderingSize() const { return m_RequestedRenderingSize; }
    bool needRecreateSurface() const { return m_NeedRecreateSurface; }
    BrumeDisplaySurfaceBase* surface() const { return m_Surface; }
    BrumeDisplaySurfaceGLES* surfaceGLES() const;

private:
    bool m_NeedRecreateSurface = false;
    CGSize m_RequestedRenderingSize{-1, -1};
    UIScreen* m_Screen;
    UIWindow* m_Window = nullptr;
    UIView* m_View = nullptr;
    bool m_OwnsView = false;
    CGSize m_ScreenSize;
    BrumeDisplaySurfaceBase* m_Surface = nullptr;
};

class DisplayManager
{
public:
    // Stops the process when the instance exists already.
    static void Initialize();
    static DisplayManager& Instance();
    static DisplayManager* InstanceIfAny();
    // Tests: the instance goes (its connections and surfaces with it).
    static void Destroy();

    void registerScreen(UIScreen* screen);
    uint64_t displayCount() const { return m_Connections.size(); }
    bool displayAvailable(UIScreen* screen) const { return display(screen) != nullptr; }
    DisplayConnection* display(UIScreen* screen) const;
    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    template <typename F> void enumerateDisplaysWithBlock(F&& block)
    {
        for (auto& entry : m_Connections)
            if (entry.second->surface() != nullptr)
                block(entry.second);
    }
    template <typename F> void enumerateNonMainDisplaysWithBlock(F&& block)
    {
        for (auto& entry : m_Connections)
            if (entry.second != m_MainDisplay && entry.second->surface() != nullptr)
                block(entry.second);
    }
    void startFrameRendering();
    void endFrameRendering();
    void present();
    void updateDisplayListCacheInBrume();
    void screenDidConnect(UIScreen* screen);
    void screenDidDisconnect(UIScreen* screen);

private:
    DisplayManager();
    ~DisplayManager();
    static void OnScreen(UIScreen* screen, bool connected, void* user);

    // Keyed by the screen's address, in connection order for equal keys' lifetimes.
    std::map<UIScreen*, DisplayConnection*> m_Connections;
    DisplayConnection* m_MainDisplay = nullptr;
};

// ---- entries for the engine
uint64_t DisplayManagerConnectedCount();
void BrumeDisplayManager_DisplaySystemResolution(UIScreen* screen, int* width, int* height);
void BrumeDisplayManager_DisplayRenderingResolution(UIScreen* screen, int* width, int* height);
int MainDisplayIndex();
// Screens here report no position relative to a display: (0, 0) on display 0.
int BrumeDisplayManager_RelativeMouseAt(int x, int y, int* relativeX, int* relativeY);
void StartFrameRenderingAllDisplays();
void DestroyEngineBuffersAllDisplays();
float ContentScaleForScreen(UIScreen* screen);
// The content scale of a screen of this native scale and density: the
// fixed-DPI target's scale where the player settings ask for one below it.
float ContentScaleFor(float nativeScale, float screenDPI);
void PrepareDisplayForRendering(DisplayConnection* connection);

// The screens the engine knows (main first, at most 8), as the display
// manager last handed them over.
int GetDisplayListCache(UIScreen** screens, int capacity);
