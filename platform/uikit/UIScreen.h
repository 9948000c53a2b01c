#pragma once

// Our stand-in for the platform's screens and views. Screens are offscreen:
// a main screen of 1280 x 720 pixels (640 x 360 points at scale 2) exists
// from the start, and tests connect and disconnect more of their own sizes;
// observers hear of each connection and disconnection on the calling thread.
// A view's layer describes the drawable a rendering context gives storage.

#include <cstdint>
#include <vector>

struct CGSize
{
    double width = 0;
    double height = 0;
};

struct CGRect
{
    double x = 0, y = 0;
    double width = 0, height = 0;
};

class UIScreen
{
public:
    // The device's own screen (made on first use, never disconnected).
    static UIScreen* MainScreen();
    // Connected screens, main screen first.
    static const std::vector<UIScreen*>& Screens();
    // A new external screen of the given pixel size and scale; observers are told.
    static UIScreen* Connect(int pixelWidth, int pixelHeight, float scale);
    // Observers are told first, then the screen is freed.
    static void Disconnect(UIScreen* screen);

    typedef void (*Observer)(UIScreen* screen, bool connected, void* user);
    static void AddObserver(Observer observer, void* user);
    static void RemoveObserver(Observer observer, void* user);

    // Bounds in points; the pixel size is bounds x scale.
    CGRect Bounds() const { return {0, 0, m_PixelWidth / double(m_Scale), m_PixelHeight / double(m_Scale)}; }
    float Scale() const { return m_Scale; }
    float NativeScale() const { return m_NativeScale; }
    CGSize PreferredModeSize() const { return {double(m_PixelWidth), double(m_PixelHeight)}; }
    CGSize CurrentModeSize() const { return m_CurrentMode; }
    void SetCurrentModeSize(CGSize size) { m_CurrentMode = size; }
    int OverscanCompensation() const { return m_Overscan; }
    void SetOverscanCompensation(int value) { m_Overscan = value; }
    // Tests: a scale reported as native (0 or NaN stand for none).
    void SetNativeScale(float scale) { m_NativeScale = scale; }

private:
    UIScreen(int pixelWidth, int pixelHeight, float scale);
    int m_PixelWidth;
    int m_PixelHeight;
    float m_Scale;
    float m_NativeScale;
    CGSize m_CurrentMode;
    int m_Overscan = 0;
};

// The drawable layer of a rendering view: bounds in points, content scale,
// opacity and the drawable properties a rendering context reads.
class CAEAGLLayer
{
public:
    CGRect bounds;
    float contentsScale = 1.0f;
    bool opaque = false;
    bool retainedBacking = false;
    int colorFormat = 0; // 0: RGBA8

    // Pixel size of the drawable.
    int PixelWidth() const { return int(bounds.width * double(contentsScale)); }
    int PixelHeight() const { return int(bounds.height * double(contentsScale)); }
};

class UIWindow
{
public:
    explicit UIWindow(const CGRect& frame) : frame(frame) {}
    CGRect frame;
    UIScreen* screen = nullptr;
    bool hidden = true;
};

class UIView
{
public:
    explicit UIView(const CGRect& frame, bool rendering);
    CGRect bounds;
    float contentScaleFactor = 1.0f;
    bool rendering; // a rendering view (its layer is a drawable)
    bool multipleTouchEnabled = false;
    bool exclusiveTouch = false;
    UIWindow* window = nullptr;
    CAEAGLLayer* Layer() { return &m_Layer; }
    // Keeps the layer's bounds and scale with the view's.
    void SetBounds(const CGRect& frame);
    void SetContentScaleFactor(float scale);

private:
    CAEAGLLayer m_Layer;
};
