#pragma once
// The texture object through which the platform layer shows a frame
// rendered below the screen's resolution. It has no pixels or surfaces of
// its own: the platform keeps the native texture for its identifier and
// sets its size; destroying it removes that entry from the platform's table.
#include <cstdint>

#include "Runtime/Graphics/Texture.h"

class LowerResBlitTexture : public Texture
{
public:
    explicit LowerResBlitTexture(MemLabelId label, ObjectCreationMode mode);
    ~LowerResBlitTexture() override;

    void PrepareForDestroy() override;
    void ApplySettings() override {}
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetImageCount() const override { return 1; }
    int GetDimension() const override { return 2; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    bool ExtractImage(BitmapRef&, int, int, int) const override { return false; }

    void SetSize(int width, int height)
    {
        m_Width = width;
        m_Height = height;
    }
    // The platform layer's removal of a texture identifier from its table.
    typedef void (*ReleaseNativeFunction)(TextureID texture);
    static void SetReleaseNativeFunction(ReleaseNativeFunction function);

    BRUME_DECLARE_OBJECT_CLASS

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};
