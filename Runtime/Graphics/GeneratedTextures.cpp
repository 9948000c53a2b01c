#include "Runtime/Graphics/GeneratedTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "PlatformDependent/iPhonePlayer/TextureObjects.h"
#include "Runtime/Camera/LightAttenuation.h"
#include "Runtime/GfxDevice/Blitter.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/DefaultTextureRecords.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertyName.h"

namespace
{
constexpr uint32_t kHideDontSave = 61;
constexpr uint32_t kHideAndDontSave2D = 125;

struct Generated
{
    bool created = false;
    Texture2D* normalMap = nullptr;
    Texture2D* white = nullptr;
    Texture2D* black = nullptr;
    Texture2D* randomRotation = nullptr;
    Texture2D* red = nullptr;
    Texture2D* grey = nullptr;
    Texture2D* greyRamp = nullptr;
    Texture2D* halo = nullptr;
    Texture2D* attenuation = nullptr;
    Cubemap* blackCube = nullptr;
    Texture2D* ditherMask2D = nullptr;
    Texture3D* ditherMask3D = nullptr;
    Texture2D* nhxRoughness = nullptr;
    Texture* defaults[kTextureDimensionCount] = {};
};
Generated g_Generated;

// xorshift128; keeps its state across runs of the module.
uint32_t g_Random[4] = {0, 1, 1812433254u, 1900727103u};

uint32_t NextRandom()
{
    uint32_t t = g_Random[0] ^ (g_Random[0] << 11);
    g_Random[0] = g_Random[1];
    g_Random[1] = g_Random[2];
    g_Random[2] = g_Random[3];
    g_Random[3] = g_Random[3] ^ (g_Random[3] >> 19) ^ t ^ (t >> 8);
    return g_Random[3];
}

uint8_t Quantize(float v)
{
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void Fill(uint8_t* pixel, const uint8_t rgba[4])
{
    std::memcpy(pixel, rgba, 4);
}

GeneratedPixelFunction Constant(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    const uint8_t rgba[4] = {r, g, b, a};
    return [rgba](uint8_t* p, int, int, int, int) { Fill(p, rgba); };
}

void RandomRotationPixel(uint8_t* p, int, int, int, int)
{
    const uint32_t r = NextRandom();
    constexpr float kScale = 1.1920930376163765e-07f; // the float just above 2^-23
    constexpr float kTwoPi = 6.2831855f;
    const float a = float(r & 0x7FFFFF) * kScale * kTwoPi;
    const float s = std::sin(a), c = std::cos(a);
    p[0] = Quantize(c * 0.5f + 0.5f);
    p[1] = Quantize(0.5f - s * 0.5f);
    p[2] = Quantize(s * 0.5f + 0.5f);
    p[3] = p[0];
}

void HaloPixel(uint8_t* p, int x, int y, int w, int h)
{
    const float u = (float(x - w / 2) + 0.5f) / float(w / 2);
    const float v = (float(y - h / 2) + 0.5f) / float(h / 2);
    const float d = std::min(u * u + v * v, 1.0f);
    p[0] = uint8_t(std::floor((1.0f - d) * 255.0f + 0.5f));
}

// R16 when the device samples it, else R8.
int32_t LookupTableFormat()
{
    return GetGraphicsCaps().IsFormatSupported(21, kUsageSample, 0) ? 9 : 63;
}

void StoreUnit(uint8_t* p, int32_t format, float v)
{
    if (format == 9)
    {
        const uint16_t value = uint16_t(std::floor(v * 65535.0f + 0.5f));
        std::memcpy(p, &value, 2);
    }
    else
        p[0] = uint8_t(std::floor(v * 255.0f + 0.5f));
}

GeneratedPixelFunction AttenuationPixel(int32_t format)
{
    return [format](uint8_t* p, int x, int, int w, int) {
        const float f = x == w - 1 ? 0.0f : LightAttenuationFalloff(float(x) / 1024.0f);
        switch (format)
        {
        case 9:
            StoreUnit(p, 9, f);
            break;
        case 15:
        {
            const uint16_t half = FloatToHalf(f);
            std::memcpy(p, &half, 2);
            break;
        }
        case 17:
        {
            const uint16_t half = FloatToHalf(f);
            for (int c = 0; c < 4; ++c)
                std::memcpy(p + 2 * c, &half, 2);
            break;
        }
        default:
            StoreUnit(p, 63, f);
            break;
        }
    };
}

float EncodeSRGB(float v)
{
    if (v <= 0.0f)
        return 0.0f;
    if (v <= 0.0031308f)
        return v * 12.92f;
    if (v < 1.0f)
        return 1.055f * std::pow(v, 0.41666669f) - 0.055f;
    return 1.0f;
}

GeneratedPixelFunction RoughnessPixel(int32_t format)
{
    return [format](uint8_t* p, int x, int y, int w, int h) {
        const float n = std::pow(float(x) / float(w - 1), 0.25f);
        const float r = float(y) / (float(h) - 0.5f);
        const float l = 10.0f / std::log2((1.0f - r) * 0.968f + 0.03f);
        const float power = l * l * 0.25f;
        float v = std::pow(n, power) * (power + 2.0f) / (2.0f * 3.14159265f) / 445.72195f;
        v = EncodeSRGB(std::clamp(v, 0.0f, 1.0f));
        if (x == w - 1 && r <= 0.05f)
            v *= r / 0.05f;
        StoreUnit(p, format, v);
    };
}

// Sixteen 4x4 layers with 0-7, then 9-16 pixels set.
void MakeDitherLayers(uint8_t out[256])
{
    static const uint8_t kPattern[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    for (int k = 0; k < 16; ++k)
        for (int j = 0; j < 16; ++j)
        {
            const bool on = k < 8 ? kPattern[j] < k : kPattern[j] >= 15 - k;
            out[k * 16 + j] = on ? 255 : 0;
        }
}

void Clamp(Texture& texture)
{
    texture.SetWrapMode(1);
    texture.ApplySettings();
}

template<class T>
T* NewObject()
{
    T* t = static_cast<T*>(Object::Produce(TypeOf<T>(), TypeOf<T>(), 0, kMemBaseObject, kCreateObjectDefault));
    t->ResetToDefaults();
    t->AfterLoad(kAfterLoadCreated);
    t->SetHideFlags(kHideDontSave);
    return t;
}

// A one-texel default of a dimension with its own image store, filled with
// (128, 128, 128, 128).
template<class T, class Init>
T* MakeOneTexelDefault(const char* name, Init init)
{
    T* t = NewObject<T>();
    if (!init(*t))
    {
        t->PrepareForDestroy();
        Object::DestroyAndFree(t);
        return nullptr;
    }
    t->SetStoredColorSpace(1);
    t->SetName(name);
    std::memset(t->GetData(), 128, size_t(t->GetDataSize()));
    t->Apply(false);
    return t;
}

void AssignSlot(BuiltinTextureEntry& slot, const Texture* texture)
{
    slot.words[0] = texture != nullptr ? int32_t(texture->GetTextureID().m_ID) : 0;
    slot.words[1] = texture != nullptr ? texture->GetDimension() : 0;
    slot.words[3] = 0;
    slot.words[4] = 0;
}

void SetBuiltinTextureSlots()
{
    BuiltinShaderValueBlock& builtins = GetGfxDevice().GetBuiltinParamValues();
    builtins.dirty = 1;
    BuiltinTextureEntry* slots = builtins.textures;
    const Generated& g = g_Generated;
    const Texture* bySlot[21] = {g.white,       g.black,          g.red,          g.grey,         g.grey,
                                 g.greyRamp,    g.greyRamp,       g.normalMap,    g.blackCube,    g.black,
                                 g.black,       g.black,          g.white,        g.black,        g.black,
                                 g.black,       g.ditherMask3D,   g.ditherMask2D, g.randomRotation,
                                 g.nhxRoughness, g.blackCube};
    for (int i = 0; i < 21; ++i)
        AssignSlot(slots[i], bySlot[i]);
}
} // namespace

Texture2D* CreateGeneratedTexture2D(const char* name, int width, int height, int32_t format,
                                    const GeneratedPixelFunction& pixel, int colorSpace, bool mipmaps)
{
    Texture2D* texture = Texture2DNewObject(kAfterLoadCreated, kMemBaseObject);
    texture->SetHideFlags(kHideAndDontSave2D);
    texture->InitTexture(width, height, format, mipmaps ? Texture2D::kMipChain : 0, 1, -1, 0, 2);
    texture->SetStoredColorSpace(colorSpace);
    texture->SetName(name);
    texture->GetSettings().m_Aniso = 0;
    BitmapRef image;
    if (texture->GetWritableImage(image, 0, 0))
    {
        const int bytes = GetBytesPerPixel(format);
        for (int y = 0; y < height; ++y)
        {
            uint8_t* row = image.Row(y);
            for (int x = 0; x < width; ++x)
                pixel(row + x * bytes, x, y, width, height);
        }
    }
    texture->Apply(mipmaps, false);
    return texture;
}

Cubemap* CreateGeneratedCubemap(const char* name, uint32_t rgba)
{
    Cubemap* cube = NewObject<Cubemap>();
    cube->InitTexture(1, 1, 4, 0, 1);
    cube->SetStoredColorSpace(1);
    cube->SetName(name);
    uint8_t bytes[4];
    std::memcpy(bytes, &rgba, 4);
    for (int face = 0; face < 6; ++face)
    {
        BitmapRef image;
        if (cube->GetWritableImage(image, face, 0))
            Fill(image.Row(0), bytes);
    }
    cube->Apply(false, false);
    Clamp(*cube);
    return cube;
}

void InitializeGeneratedTextures()
{
    Generated& g = g_Generated;
    if (g.created || !IsGfxDevicePresent())
        return;
    g.created = true;
    const GraphicsCaps& caps = GetGraphicsCaps();

    g.normalMap = CreateGeneratedTexture2D("BrumeNormalMap", 4, 4, 4, Constant(127, 127, 255, 255), 0, false);
    g.white = CreateGeneratedTexture2D("BrumeWhite", 4, 4, 4, Constant(255, 255, 255, 255), 1, false);
    g.black = CreateGeneratedTexture2D("BrumeBlack", 4, 4, 4, Constant(0, 0, 0, 0), 1, false);
    g.randomRotation = CreateGeneratedTexture2D("BrumeRandomRotation", 16, 16, 4, RandomRotationPixel, 0, false);
    g.red = CreateGeneratedTexture2D("BrumeRed", 4, 4, 4, Constant(255, 0, 0, 0), 1, true);
    g.grey = CreateGeneratedTexture2D("BrumeGrey", 4, 4, 4, Constant(127, 127, 127, 127), 1, false);
    g.greyRamp = CreateGeneratedTexture2D(
        "BrumeGrayscaleRamp", 256, 2, 4,
        [](uint8_t* p, int x, int, int, int) { std::memset(p, x, 4); }, 0, false);
    Clamp(*g.greyRamp);
    g.halo = CreateGeneratedTexture2D("BrumeHalo", 64, 64, 1, HaloPixel, 0, false);
    Clamp(*g.halo);

    int32_t attenuationFormat = caps.attenuationTextureFormat;
    if (attenuationFormat == -1)
        attenuationFormat = LookupTableFormat();
    if (attenuationFormat != 1 && attenuationFormat != 63 && attenuationFormat != 9 && attenuationFormat != 15 &&
        attenuationFormat != 17)
    {
        LOG_WARNING("TextureFormat %d is not supported as attenuation texture, falling back to Alpha8",
                    attenuationFormat);
        attenuationFormat = 1;
    }
    g.attenuation = CreateGeneratedTexture2D("BrumeAttenuation", 1024, 1, attenuationFormat,
                                             AttenuationPixel(attenuationFormat), 0, false);
    Clamp(*g.attenuation);

    g.blackCube = CreateGeneratedCubemap("BrumeBlackCube", 0);
    g.defaults[2] = CreateGeneratedTexture2D("BrumeDefault2D", 16, 16, 4, Constant(128, 128, 128, 128), 1, false);

    if (caps.has3DTextures)
        g.defaults[3] = MakeOneTexelDefault<Texture3D>(
            "BrumeDefault3D", [](Texture3D& t) { return t.InitTexture(1, 1, 1, 4, false); });
    if ((caps.shaderCaps & 0x400) != 0)
        g.defaults[5] = MakeOneTexelDefault<Texture2DArray>(
            "BrumeDefault2DArray", [](Texture2DArray& t) { return t.InitTexture(1, 1, 1, 4, false); });
    if ((caps.shaderCaps & 0x2000) != 0)
        g.defaults[6] = MakeOneTexelDefault<CubemapArray>(
            "BrumeDefaultCubeArray", [](CubemapArray& t) { return t.InitTexture(1, 1, 1, 4, false); });
    g.defaults[4] = CreateGeneratedCubemap("BrumeDefaultCube", 0x80808080u);

    for (int d = 0; d < kTextureDimensionCount; ++d)
    {
        const TextureID id = g.defaults[d] != nullptr ? g.defaults[d]->GetTextureID() : TextureID();
        SetDefaultTextureID(d, id);
        SetDefaultTextureRecord(d, id, d, 0, 0);
    }
    SetCommonDefaultTextureRecord(g.defaults[2]->GetTextureID(), 2, 0, 1);

    uint8_t layers[256];
    MakeDitherLayers(layers);
    g.ditherMask2D = CreateGeneratedTexture2D(
        "BrumeDitherMask2D", 4, 64, 1, [&layers](uint8_t* p, int x, int y, int, int) { p[0] = layers[y * 4 + x]; },
        0, false);
    g.ditherMask2D->SetHideFlags(kHideDontSave);
    g.ditherMask2D->SetFilterMode(0);
    if (caps.has3DTextures)
    {
        Texture3D* mask = NewObject<Texture3D>();
        if (mask->InitTexture(4, 4, 16, 1, false))
        {
            mask->SetName("BrumeDitherMask3D");
            std::memcpy(mask->GetData(), layers, 256);
            mask->GetSettings().m_Aniso = 0;
            mask->GetSettings().m_FilterMode = 0;
            mask->Apply(false);
            g.ditherMask3D = mask;
        }
    }
    const int32_t tableFormat = LookupTableFormat();
    g.nhxRoughness = CreateGeneratedTexture2D("BrumeNHxRoughness", 256, 64, tableFormat, RoughnessPixel(tableFormat), 0,
                                              false);
    Clamp(*g.nhxRoughness);

    g.defaults[1] = g.defaults[2];
    SetDefaultTextureID(1, GetDefaultTextureID(2));
    SetBuiltinTextureSlots();
}

void CleanupGeneratedTextures()
{
    g_Generated = Generated();
    ResetDefaultTextures();
}

Texture2D* GetWhiteTexture()
{
    return g_Generated.white;
}
Texture2D* GetBlackTexture()
{
    return g_Generated.black;
}
Texture2D* GetAttenuationTexture()
{
    return g_Generated.attenuation;
}
Texture2D* GetHaloTexture()
{
    return g_Generated.halo;
}
Cubemap* GetBlackCubeTexture()
{
    return g_Generated.blackCube;
}
TextureID GetBlackTextureID()
{
    return g_Generated.black->GetTextureID();
}
TextureID GetBlackCubeTextureID()
{
    return g_Generated.blackCube->GetTextureID();
}

Texture* GetGeneratedTexture(const char* name)
{
    int index = -1;
    if (!FindBuiltinTexture(name, index) || index < 0 || index >= kBuiltinTextureCount || !IsGfxDevicePresent())
        return nullptr;
    const int32_t id = GetGfxDevice().GetBuiltinParamValues().textures[index].words[0];
    return id != 0 ? Texture::FindTextureByID(TextureID(uint32_t(id))) : nullptr;
}
