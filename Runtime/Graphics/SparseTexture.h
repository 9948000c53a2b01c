#pragma once
// SparseTexture: a texture whose GPU storage would be committed tile by tile.
// It loads, saves and answers queries; nothing here creates that storage, so
// uploading does nothing, while unloading and destruction release any that
// exists.
#include <cstdint>

#include "Runtime/Graphics/Texture.h"

class SparseTexture : public Texture
{
public:
    explicit SparseTexture(MemLabelId label, ObjectCreationMode mode);
    ~SparseTexture() override;

    void PrepareForDestroy() override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDimension() const override { return 2; }
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override {}
    bool ExtractImage(BitmapRef&, int, int, int) const override { return false; }

    int32_t GetTextureFormat() const { return m_Format; }
    // Marks storage made for the texture id outside this class.
    void SetStorageCreated(bool created) { m_Created = created; }
    bool IsStorageCreated() const { return m_Created; }

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    void ReleaseStorage();

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Format = 5;
    bool m_Created = false;
};
