#include "Classes/BrumeView.h"

#include "Classes/BrumeAppController.h"
#include "Classes/RenderPluginDelegate.h"
#include "PlatformDependent/iPhonePlayer/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/EngineSurfaces.h"
#include "PlatformDependent/iPhonePlayer/PlayerEntry.h"

namespace
{
RenderPluginDelegate* RenderDelegate()
{
    BrumeAppController* controller = GetAppController();
    return controller != nullptr ? controller->renderDelegate() : nullptr;
}

DisplayConnection* MainDisplay()
{
    DisplayManager* manager = DisplayManager::InstanceIfAny();
    return manager != nullptr ? manager->mainDisplay() : nullptr;
}
} // namespace

BrumeView::BrumeView() : BrumeView(UIScreen::MainScreen()->Bounds(), ContentScaleForScreen(UIScreen::MainScreen()))
{
}

BrumeView::BrumeView(const CGRect& frame, float scale) : UIView(frame, true)
{
    multipleTouchEnabled = true;
    exclusiveTouch = true;
    SetContentScaleFactor(scale);
    onUpdateSurfaceSize(CGSize{frame.width, frame.height});
}

void BrumeView::onUpdateSurfaceSize(CGSize size)
{
    m_SurfaceSize = size;
    const int width = int(size.width * double(contentScaleFactor));
    const int height = int(size.height * double(contentScaleFactor));
    m_CurOrientation = ReportScreenSizeAndOrientation(width, height, m_CurOrientation);
    // No system insets here: the safe area is the whole view, origin bottom-left.
    SetSafeArea(0.0f, 0.0f, float(bounds.width) * contentScaleFactor, float(bounds.height) * contentScaleFactor);
}

void BrumeView::layoutSubviews()
{
    if (bounds.width != m_SurfaceSize.width || bounds.height != m_SurfaceSize.height)
        m_ShouldRecreateView = true;
    onUpdateSurfaceSize(CGSize{bounds.width, bounds.height});
}

bool BrumeView::recreateRenderingSurfaceIfNeeded()
{
    const DisplayConnection* main = MainDisplay();
    const BrumeDisplaySurfaceBase* surface = main != nullptr ? main->surface() : nullptr;
    if (surface != nullptr && !m_ShouldRecreateView)
    {
        int width = 0, height = 0;
        RenderingResolution(&width, &height);
        const bool msaaSame = !GetRenderingSurfaceCaps().multisampleSupported ||
                              surface->multisampleCount == SettingMSAASampleCount(0);
        if (int(surface->targetWidth) == width && int(surface->targetHeight) == height &&
            (surface->depthStencilDisabled != 0) == SettingDisableDepthAndStencil() && msaaSame &&
            (surface->srgbOutput != 0) == SettingSRGB() && (surface->wideColorOutput != 0) == SettingWideColor())
            return false;
    }
    recreateRenderingSurface();
    return true;
}

void BrumeView::recreateRenderingSurface()
{
    DisplayConnection* main = MainDisplay();
    if (AppControllerRenderingInited() && main != nullptr)
    {
        RenderingSurfaceParams params = {};
        params.multisampleCount = SettingMSAASampleCount(0);
        RenderingResolution(&params.renderWidth, &params.renderHeight);
        params.srgbOutput = SettingSRGB() ? 1 : 0;
        params.wideColorOutput = SettingWideColor() ? 1 : 0;
        params.framebufferOnly = SettingMetalFramebufferOnly() ? 1 : 0;
        params.depthStencilDisabled = SettingDisableDepthAndStencil() ? 1 : 0;
        params.useTextureCache = 0;

        RenderPluginDelegate* delegate = RenderDelegate();
        if (delegate != nullptr && delegate->Responds(RenderPluginDelegate::kBeforeSurfaceRecreate))
            delegate->onBeforeMainDisplaySurfaceRecreate(&params);
        main->recreateSurface(params);
        if (const BrumeDisplaySurfaceBase* surface = main->surface())
            AfterMainSurfaceRecreated(surface->engineColorBuffer, surface->engineDepthBuffer);
        if (delegate != nullptr && delegate->Responds(RenderPluginDelegate::kAfterSurfaceRecreate))
            delegate->onAfterMainDisplaySurfaceRecreate();

        // The game shows at once at the new size; a rotation needs a second frame.
        if (AppControllerIsReady() && !PlayerEntryIsPaused())
        {
            AppControllerRenderFrameWithoutPresent();
            if (m_ViewIsRotating)
                AppControllerRenderFrameWithoutPresent();
        }
    }
    m_ShouldRecreateView = false;
}

void BrumeView::touchesBegan(const UITouchSet& touches, const UITouchSet& allTouches)
{
    PlayerEntryTouchesBegan(touches, allTouches);
}

void BrumeView::touchesMoved(const UITouchSet& touches, const UITouchSet& allTouches)
{
    PlayerEntryTouchesMoved(touches, allTouches);
}

void BrumeView::touchesEnded(const UITouchSet& touches, const UITouchSet& allTouches)
{
    PlayerEntryTouchesEnded(touches, allTouches);
}

void BrumeView::touchesCancelled(const UITouchSet& touches, const UITouchSet& allTouches)
{
    PlayerEntryTouchesCancelled(touches, allTouches);
}

int ContentOrientation()
{
    BrumeAppController* controller = GetAppController();
    const BrumeView* view = controller != nullptr ? controller->brumeView() : nullptr;
    return view != nullptr ? view->contentOrientation() : 1;
}
