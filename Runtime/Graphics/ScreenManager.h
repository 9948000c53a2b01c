#pragma once
// Seam until the screen manager lands: the screen's size in pixels, which
// the platform layer sets and the input manager reads (GUI positions count
// y from the bottom). The real ScreenManager grows from this class.

class ScreenManager
{
public:
    virtual ~ScreenManager() = default;

    virtual int GetWidth() const { return m_Width; }
    virtual int GetHeight() const { return m_Height; }
    // The platform's screen size (and the tests').
    void SetSize(int width, int height)
    {
        m_Width = width;
        m_Height = height;
    }

private:
    int m_Width = 0;
    int m_Height = 0;
};

// The process-wide instance.
ScreenManager& GetScreenManager();
