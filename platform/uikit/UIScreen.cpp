#include "platform/uikit/UIScreen.h"

#include <algorithm>
#include <utility>

namespace
{
std::vector<UIScreen*>& ScreenList()
{
    static std::vector<UIScreen*> screens;
    return screens;
}

std::vector<std::pair<UIScreen::Observer, void*>>& Observers()
{
    static std::vector<std::pair<UIScreen::Observer, void*>> observers;
    return observers;
}

void Tell(UIScreen* screen, bool connected)
{
    // A copy: an observer may remove itself.
    const std::vector<std::pair<UIScreen::Observer, void*>> observers = Observers();
    for (const auto& entry : observers)
        entry.first(screen, connected, entry.second);
}
} // namespace

UIScreen::UIScreen(int pixelWidth, int pixelHeight, float scale)
    : m_PixelWidth(pixelWidth), m_PixelHeight(pixelHeight), m_Scale(scale > 0 ? scale : 1.0f), m_NativeScale(scale),
      m_CurrentMode{0, 0}
{
}

UIScreen* UIScreen::MainScreen()
{
    static UIScreen* main = [] {
        UIScreen* screen = new UIScreen(1280, 720, 2.0f);
        ScreenList().insert(ScreenList().begin(), screen);
        return screen;
    }();
    return main;
}

const std::vector<UIScreen*>& UIScreen::Screens()
{
    MainScreen();
    return ScreenList();
}

UIScreen* UIScreen::Connect(int pixelWidth, int pixelHeight, float scale)
{
    MainScreen();
    UIScreen* screen = new UIScreen(pixelWidth, pixelHeight, scale);
    ScreenList().push_back(screen);
    Tell(screen, true);
    return screen;
}

void UIScreen::Disconnect(UIScreen* screen)
{
    std::vector<UIScreen*>& screens = ScreenList();
    const auto found = std::find(screens.begin(), screens.end(), screen);
    if (screen == nullptr || screen == MainScreen() || found == screens.end())
        return;
    Tell(screen, false);
    screens.erase(found);
    delete screen;
}

void UIScreen::AddObserver(Observer observer, void* user)
{
    Observers().emplace_back(observer, user);
}

void UIScreen::RemoveObserver(Observer observer, void* user)
{
    auto& observers = Observers();
    observers.erase(std::remove(observers.begin(), observers.end(), std::make_pair(observer, user)), observers.end());
}

UIView::UIView(const CGRect& frame, bool isRendering) : rendering(isRendering)
{
    SetBounds(frame);
}

void UIView::SetBounds(const CGRect& frame)
{
    bounds = frame;
    m_Layer.bounds = frame;
}

void UIView::SetContentScaleFactor(float scale)
{
    contentScaleFactor = scale;
    m_Layer.contentsScale = scale;
}
