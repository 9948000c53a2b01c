#include "Runtime/Graphics/SparseTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_OBJECT_CLASS(SparseTexture, &Texture::s_TypeRecord, "SparseTexture", "", 29000, false, nullptr,
                             nullptr, nullptr)

SparseTexture::SparseTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

SparseTexture::~SparseTexture()
{
    ReleaseStorage();
}

void SparseTexture::ReleaseStorage()
{
    if (!m_Created)
        return;
    if (IsGfxDevicePresent())
        GetGfxDevice().DeleteTexture(m_TextureID);
    m_Created = false;
}

void SparseTexture::PrepareForDestroy()
{
    ReleaseStorage();
    Texture::PrepareForDestroy();
}

void SparseTexture::UnloadFromGfxDevice(bool force)
{
    (void)force;
    ReleaseStorage();
}

template<class TransferFunction>
void SparseTexture::Transfer(TransferFunction& transfer)
{
    Texture::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_MipCount, "m_MipCount");
    transfer.Transfer(m_Format, "m_Format");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    if constexpr (TransferFunction::IsReading())
        m_TextureSettings.CheckConsistency();
}

IMPLEMENT_OBJECT_SERIALIZE(SparseTexture)
