#pragma once
// Cubemap: a Texture2D of six square faces that goes to the device as a cube
// texture.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Graphics/Texture2D.h"

class Cubemap : public Texture2D
{
public:
    explicit Cubemap(MemLabelId label, ObjectCreationMode mode);
    ~Cubemap() override;

    int GetImageCount() const override { return 6; }
    // Faces are square; the caller's image count is replaced by 6.
    bool InitTexture(int width, int height, int32_t format, uint32_t flags, int mipCount);
    void UploadTexture() override;

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

protected:
    int GetExpectedImageCount() const override { return 6; }
    int GetExpectedDimension() const override { return 4; }

private:
    dynamic_array<PPtr<Texture2D>> m_SourceTextures;
};
