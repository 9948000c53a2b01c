// Texture uploads with format fallback, readback of the current target into
// CPU images, and copies of the current target into render textures.

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/Blitter.h"
#include "Runtime/GfxDevice/NativeResourceMap.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/ComputeGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferManagerGLES.h"
#include "Runtime/GfxDevice/opengles/GLTranslation.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/SparseTextureGLES.h"
#include "Runtime/GfxDevice/opengles/TextureGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// The format a texture of format F is stored in: F when the device samples
// it, else the first of its fallback chain that it does.
GraphicsFormat UploadFormat(GraphicsFormat format)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.IsFormatSupported(format, kUsageSample, 0))
        return format;
    const GraphicsFormat fallback = caps.FindSupportedFallback(format, kUsageSample);
    return fallback == kFormatNone ? format : fallback;
}

void SetSwizzle(GLDispatch& api, GLenum target, GraphicsFormat format)
{
    if (!CurrentCapsGLES().hasTextureSwizzle)
        return;
    // The 16-bit formats of three or more components keep the GL default.
    const uint32_t components = GetColorComponentCount(format) + GetAlphaComponentCount(format);
    if (format <= 140 && !IsCompressedFormat(format) && components >= 3 && GetDesc(format).blockSize == 2 * components)
        return;
    const uint32_t* s = GetDesc(format).swizzle;
    api.SetTextureSwizzle(target, int(s[0]), int(s[1]), int(s[2]), int(s[3]));
}

// The surface the current target reads from: its first colour surface, or
// the back buffer when none is set.
const RenderSurfaceGLES* CurrentColorSurface(FramebufferManagerGLES& framebuffers)
{
    const GfxRenderTargetSetup& setup =
        framebuffers.HasCurrent() ? framebuffers.CurrentSetup() : framebuffers.DefaultSetup();
    return static_cast<const RenderSurfaceGLES*>(setup.color[0]);
}

GraphicsFormat SurfaceFormat(const RenderSurfaceGLES* surface)
{
    return surface == nullptr || surface->format == kFormatNone ? kFormatR8G8B8A8_UNorm : surface->format;
}
} // namespace

uint64_t UploadTextureLevelsGLES(TextureGLES& record, uint32_t format, const uint8_t* data, uint64_t dataSize,
                                 uint64_t sliceStride, int width, int height, int depth, int mipCount)
{
    GfxDeviceGLES& device = GfxDeviceGLES::Current();
    GLDispatch& api = device.Api();
    device.SetTexture(record.name, record.target, 0, 0xFFFFFFFFu);
    const GraphicsFormat upload = UploadFormat(format);
    if (upload == format)
        SetSwizzle(api, record.target, format);
    record.format = upload;
    record.width = uint32_t(std::max(width, 1));
    record.height = uint32_t(std::max(height, 1));
    record.depth = uint32_t(std::max(depth, 1));
    if (upload != format && IsCompressedFormat(format))
        WarnDecompressingFormat(format);
    const bool arrayKind = record.target == GL_TEXTURE_2D_ARRAY || record.target == GL_TEXTURE_CUBE_MAP_ARRAY;
    const bool cube = record.target == GL_TEXTURE_CUBE_MAP;
    const int baseDepth = cube ? 6 : std::max(depth, 1);
    mipCount = std::max(mipCount, 1);
    if (arrayKind || (api.Translation().GetFormatDesc(upload).flags & 1) != 0)
        record.mipCount = uint32_t(api.TextureStorage(record.name, record.target, upload, mipCount, 1, width, height,
                                                     cube ? 6 : std::max(depth, 1)));
    else
        record.mipCount = uint32_t(mipCount);
    if (cube)
        record.depth = 6;
    const int slices = arrayKind ? baseDepth : cube ? 6 : 1;
    const int dataDepth = arrayKind ? 1 : std::max(depth, 1);
    uint64_t uploaded = 0;
    dynamic_array<uint8_t> converted(kMemTempAlloc);
    for (int slice = 0; slice < slices; ++slice)
    {
        const uint64_t sliceStart = uint64_t(slice) * sliceStride;
        uint64_t offset = sliceStart;
        for (int level = 0; level < int(record.mipCount); ++level)
        {
            const int w = std::max(width >> level, 1);
            const int h = std::max(height >> level, 1);
            const int d = std::max(dataDepth >> level, 1);
            const uint64_t levelSize = ComputeImageSize(w, h, d, format);
            // Only what the upload carries: a short buffer leaves the rest empty.
            if (data == nullptr || offset > dataSize || levelSize > dataSize - offset)
            {
                if (data != nullptr)
                    LOG_ERROR("Texture upload data holds %llu bytes: level %d of slice %d and after are left empty",
                              static_cast<unsigned long long>(dataSize), level, slice);
                break;
            }
            const uint8_t* source = data + offset;
            const uint64_t uploadSize = ComputeImageSize(w, h, d, upload);
            if (upload != format)
            {
                converted.resize_uninitialized(size_t(uploadSize));
                // A slice the converter refuses goes up black (it reports it).
                ConvertImages(format, source, levelSize, upload, converted.data(), w, h, d);
                source = converted.data();
            }
            api.UploadTexture(record.name, record.target, slice, upload, level, w, h, d, int(uploadSize), source);
            uploaded += uploadSize;
            offset += levelSize;
        }
    }
    return uploaded;
}

namespace
{
// Drivers that need it get one glFinish before the first upload of a frame.
bool g_FlushedThisFrame = false;
} // namespace

void GfxDeviceGLES::PrepareTextureUpload(const TextureGLES& record)
{
    if (CurrentCapsGLES().finishBeforeTextureUpload && record.name != 0 && !g_FlushedThisFrame)
    {
        api.glFinish();
        g_FlushedThisFrame = true;
    }
    // An upload over what a shader wrote waits for the texture-update barrier.
    AddPendingBarrierIfWritten(kBarrierTextureUpdate, record.writeStamp);
}

void GfxDeviceGLES::ClearTextureUploadFlush()
{
    g_FlushedThisFrame = false;
}

void GfxDeviceGLES::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width,
                                    int height, uint32_t format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    (void)uploadFlags, (void)colorSpace;
    if (width <= 0 || height <= 0 || format >= kFormatCount || dataSize < 0)
        return;
    TextureGLES* record = GetOrCreateTextureGLES(GetDefaultTextureTargetGLES(dimension), texture);
    if (record == nullptr)
        return;
    PrepareTextureUpload(*record);
    UploadTextureLevelsGLES(*record, format, data, uint64_t(dataSize), uint64_t(dataSize), width, height, 1,
                            mipCount);
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x,
                                           int y, int width, int height, uint32_t format, int colorSpace)
{
    (void)colorSpace;
    if (data == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0 || mipLevel < 0 || format >= kFormatCount)
        return;
    if (uint64_t(std::max(dataSize, 0)) < ComputeImageSize(width, height, format))
    {
        LOG_ERROR("Texture sub-rectangle upload of %dx%d needs more than the %d bytes given", width, height, dataSize);
        return;
    }
    TextureGLES* record = GetOrCreateTextureGLES(GL_TEXTURE_2D, texture);
    if (record == nullptr)
        return;
    PrepareTextureUpload(*record);
    SetTexture(record->name, GL_TEXTURE_2D, 0, 0xFFFFFFFFu);
    const GraphicsFormat upload = UploadFormat(format);
    if (upload == format)
    {
        api.UploadTextureSubData(record->name, GL_TEXTURE_2D, format, mipLevel, x, y, 0, width, height, 1,
                                 int(ComputeImageSize(width, height, format)), data);
        return;
    }
    dynamic_array<uint8_t> converted(kMemTempAlloc);
    converted.resize_uninitialized(size_t(ComputeImageSize(width, height, upload)));
    if (ConvertImages(format, data, uint64_t(dataSize), upload, converted.data(), width, height, 1))
        api.UploadTextureSubData(record->name, GL_TEXTURE_2D, upload, mipLevel, x, y, 0, width, height, 1,
                                 int(converted.size()), converted.data());
}

void GfxDeviceGLES::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                                      uint32_t format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    (void)uploadFlags, (void)colorSpace;
    if (size <= 0 || format >= kFormatCount || dataSize < 0 || faceDataSize < 0)
        return;
    TextureGLES* record = GetOrCreateTextureGLES(GL_TEXTURE_CUBE_MAP, texture);
    if (record == nullptr)
        return;
    PrepareTextureUpload(*record);
    UploadTextureLevelsGLES(*record, format, data, uint64_t(dataSize), uint64_t(faceDataSize), size, size, 1,
                            mipCount);
}

void GfxDeviceGLES::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                    int depth, uint32_t format, int mipCount, uint32_t uploadFlags)
{
    (void)uploadFlags;
    if (width <= 0 || height <= 0 || depth <= 0 || format >= kFormatCount || dataSize < 0)
        return;
    TextureGLES* record = GetOrCreateTextureGLES(GL_TEXTURE_3D, texture);
    if (record == nullptr)
        return;
    PrepareTextureUpload(*record);
    UploadTextureLevelsGLES(*record, format, data, uint64_t(dataSize), uint64_t(dataSize), width, height, depth,
                            mipCount);
}

// Slices (cube-array faces) of `sliceSize` bytes each, every one a whole
// chain; sizes in 64 bits.
void GfxDeviceGLES::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t sliceSize, int width,
                                         int height, int depth, uint32_t format, int mipCount, uint32_t uploadFlags)
{
    (void)uploadFlags;
    if (width <= 0 || height <= 0 || depth <= 0 || format >= kFormatCount)
        return;
    TextureGLES* record = GetOrCreateTextureGLES(GL_TEXTURE_2D_ARRAY, texture);
    if (record == nullptr)
        return;
    PrepareTextureUpload(*record);
    UploadTextureLevelsGLES(*record, format, data, uint64_t(sliceSize) * uint64_t(depth), uint64_t(sliceSize), width,
                            height, depth, mipCount);
}

void GfxDeviceGLES::UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t faceSize, int width,
                                           int count, uint32_t format, int mipCount, uint32_t uploadFlags)
{
    (void)uploadFlags;
    if (width <= 0 || count <= 0 || format >= kFormatCount)
        return;
    TextureGLES* record = GetOrCreateTextureGLES(GL_TEXTURE_CUBE_MAP_ARRAY, texture);
    if (record == nullptr)
        return;
    PrepareTextureUpload(*record);
    const int faces = count * 6;
    UploadTextureLevelsGLES(*record, format, data, uint64_t(faceSize) * uint64_t(faces), uint64_t(faceSize), width,
                            width, faces, mipCount);
}

// ---- readback

bool GfxDeviceGLES::ReadPixelsIntoImage(ImageReference& image, int x, int y, int width, int height, int destX,
                                        int destY)
{
    FramebufferManagerGLES& framebuffers = Framebuffers();
    const RenderSurfaceGLES* surface = CurrentColorSurface(framebuffers);
    const int targetWidth = surface != nullptr ? surface->width : 0;
    const int targetHeight = surface != nullptr ? surface->height : 0;
    // The rectangle must lie inside the target, and its destination inside the image.
    const bool inside = width > 0 && height > 0 && x >= 0 && y >= 0 && int64_t(x) + width <= targetWidth &&
                        int64_t(y) + height <= targetHeight;
    const bool fits = image.pixels != nullptr && destX >= 0 && destY >= 0 && int64_t(destX) + width <= image.width &&
                      int64_t(destY) + height <= image.height;
    if (!inside || !fits)
    {
        LOG_ERROR("Reading pixels out of bounds of the current active render texture");
        return false;
    }
    const GLContextObject read = api.GetFramebufferBinding(1);
    // The framebuffer of the current target (the back buffer's when none is set).
    GLContextObject source =
        framebuffers.GetFramebuffer(framebuffers.HasCurrent() ? framebuffers.CurrentSetup() : framebuffers.DefaultSetup());
    RenderSurfaceHandle resolved = nullptr;
    if (surface->samples > 1)
    {
        // Multisampled pixels cannot be read: resolve into a temporary surface.
        resolved = CreateRenderColorSurface(CreateTextureID(), targetWidth, targetHeight, 1, 1, 2,
                                            SurfaceFormat(surface), 0);
        ResolveColorSurface(const_cast<RenderSurfaceGLES*>(surface), resolved);
        GfxRenderTargetSetup setup;
        setup.color[0] = resolved;
        setup.colorCount = 1;
        source = framebuffers.GetFramebuffer(setup);
    }
    api.BindFramebuffer(1, source.name, source.context);
    bool ok = api.glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok)
    {
        while (api.glGetError() != GL_NO_ERROR)
        {
        }
        const GraphicsFormat sourceFormat = SurfaceFormat(surface);
        const GraphicsFormat imageFormat = GetGraphicsFormatForTextureFormat(image.format, false);
        const int pixelBytes = GetBytesPerPixel(image.format);
        uint8_t* destination = image.pixels + int64_t(destY) * image.rowBytes + int64_t(destX) * pixelBytes;
        const bool floatSource = IsIEEE754Format(sourceFormat);
        const bool sameLayout =
            (imageFormat == sourceFormat &&
             GetColorComponentCount(imageFormat) + GetAlphaComponentCount(imageFormat) == 4) ||
            (Is32BitFloatFormat(imageFormat) && Is16BitFloatFormat(sourceFormat));
        // GL packs rows a whole number of pixels apart; other row sizes convert.
        if (sameLayout && pixelBytes > 0 && image.rowBytes % pixelBytes == 0)
        {
            // Straight into the image, one image row per target row.
            const GLFormatDesc& desc = api.Translation().GetFormatDesc(sourceFormat);
            api.glPixelStorei(GL_PACK_ALIGNMENT, 1);
            api.glPixelStorei(GL_PACK_ROW_LENGTH, image.rowBytes / pixelBytes);
            api.glReadPixels(x, y, width, height, desc.format, floatSource ? GL_FLOAT : desc.type, destination);
            api.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
            api.glPixelStorei(GL_PACK_ALIGNMENT, 4);
        }
        else
        {
            const GraphicsFormat readFormat = floatSource ? kFormatR32G32B32A32_SFloat : kFormatR8G8B8A8_UNorm;
            const GLFormatDesc& desc = api.Translation().GetFormatDesc(readFormat);
            dynamic_array<uint8_t> pixels(kMemTempAlloc);
            pixels.resize_uninitialized(size_t(ComputeImageSize(width, height, readFormat)));
            api.glPixelStorei(GL_PACK_ALIGNMENT, 1);
            api.glReadPixels(x, y, width, height, desc.format, desc.type, pixels.data());
            api.glPixelStorei(GL_PACK_ALIGNMENT, 4);
            BitmapRef in;
            in.Init(width, height, GetRowSize(width, readFormat), GetTextureFormat(readFormat), pixels.data());
            BitmapRef out = image.Clip(destX, destY, width, height);
            BlitImage(in, out, kBlitCopy);
        }
        ok = api.glGetError() == GL_NO_ERROR;
    }
    api.BindFramebuffer(1, read.name, read.context);
    if (resolved != nullptr)
        DestroyRenderSurface(resolved);
    return ok;
}

bool GfxDeviceGLES::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                  int destY)
{
    Framebuffers().PerformLoadActions(false);
    return ReadPixelsIntoImage(image, left, bottom, width, height, destX, destY);
}

bool GfxDeviceGLES::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
    if (rgba32 == nullptr || width <= 0 || height <= 0)
        return false;
    ImageReference image(width, height, width * 4, kTexFormatRGBA32, rgba32);
    return ReadbackImage(image, x, y, width, height, 0, 0);
}

void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                          int width, int height)
{
    (void)depth;
    if (color == nullptr || color->backBuffer || width <= 0 || height <= 0)
        return;
    FramebufferManagerGLES& framebuffers = Framebuffers();
    framebuffers.PerformLoadActions(false);
    const RenderSurfaceGLES* source = CurrentColorSurface(framebuffers);
    if (source == nullptr || x < 0 || y < 0 || int64_t(x) + width > source->width ||
        int64_t(y) + height > source->height || width > color->width || height > color->height)
    {
        LOG_ERROR("Reading pixels out of bounds of the current active render texture");
        return;
    }
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    const GLContextObject destination = framebuffers.GetFramebuffer(setup);
    const GLContextObject draw = api.GetFramebufferBinding(0);
    const GLContextObject read = api.GetFramebufferBinding(1);
    // A framebuffer blit resolves and converts between colour formats alike.
    api.BindFramebuffer(1, draw.name, draw.context);
    api.BindFramebuffer(0, destination.name, destination.context);
    api.glBlitFramebuffer(x, y, x + width, y + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    api.BindFramebuffer(0, draw.name, draw.context);
    api.BindFramebuffer(1, read.name, read.context);
}

// ---- copies between textures

namespace
{
// The GL internal format of a record (uploads leave the record's own unset).
int InternalFormatOf(GLDispatch& api, const TextureGLES& record)
{
    return int(record.internalFormat != 0 ? record.internalFormat
                                          : api.Translation().GetFormatDesc(record.format).internalFormat);
}

bool CheckTextureCopy(GLDispatch& api, const TextureGLES* source, const TextureGLES* destination)
{
    if (source == nullptr || source->name == 0)
    {
        LOG_ERROR("Graphics.CopyTexture could not find source GL texture object. Maybe it is a RenderTexture that is "
                  "not created yet?");
        return false;
    }
    if (destination == nullptr || destination->name == 0)
    {
        LOG_ERROR("Graphics.CopyTexture could not find destination GL texture object. Maybe it is a RenderTexture "
                  "that is not created yet?");
        return false;
    }
    const uint32_t sourceBlock = GetBlockSize(GraphicsFormat(source->format));
    const uint32_t destinationBlock = GetBlockSize(GraphicsFormat(destination->format));
    if (sourceBlock == destinationBlock)
        return true;
    LOG_ERROR("Graphics.CopyTexture can only copy between same texture format groups (OpenGL internal formats: "
              "src=%i, blockSize=%i ; dst=%i, blockSize=%i)",
              InternalFormatOf(api, *source), int(sourceBlock), InternalFormatOf(api, *destination),
              int(destinationBlock));
    return false;
}

GLDispatch::TextureRegionGLES Region(const TextureGLES& record, int element, int mip, int x, int y)
{
    GLDispatch::TextureRegionGLES region;
    region.name = record.name;
    region.target = record.target;
    region.slice = element;
    region.level = mip;
    region.x = x;
    region.y = y;
    region.z = record.target == GL_TEXTURE_3D ? element : 0;
    return region;
}
} // namespace

void GfxDeviceGLES::CopyTexture(TextureID source, TextureID destination)
{
    const TextureGLES* from = GetTextureGLES(source);
    const TextureGLES* to = GetTextureGLES(destination);
    if (!CheckTextureCopy(api, from, to))
        return;
    const bool volume = to->target == GL_TEXTURE_3D;
    api.CopyTextureImage(Region(*from, 0, 0, 0, 0), Region(*to, 0, 0, 0, 0), volume ? 1 : int(from->depth),
                         int(from->mipCount), int(from->width), int(from->height), volume ? int(from->depth) : 1);
}

void GfxDeviceGLES::CopyTextureElement(TextureID source, int srcElement, int srcMip, int srcMipCount,
                                       TextureID destination, int dstElement, int dstMip, int dstMipCount)
{
    (void)srcMipCount, (void)dstMipCount;
    const TextureGLES* from = GetTextureGLES(source);
    const TextureGLES* to = GetTextureGLES(destination);
    if (!CheckTextureCopy(api, from, to))
        return;
    const int width = std::max(int(from->width) >> srcMip, 1);
    const int height = std::max(int(from->height) >> srcMip, 1);
    api.CopyTextureImage(Region(*from, srcElement, srcMip, 0, 0), Region(*to, dstElement, dstMip, 0, 0), 1, 1, width,
                         height, 1);
}

void GfxDeviceGLES::CopyTextureRegion(TextureID source, int srcElement, int srcMip, int srcMipCount, int x, int y,
                                      int width, int height, TextureID destination, int dstElement, int dstMip,
                                      int dstMipCount, int dstX, int dstY)
{
    (void)srcMipCount, (void)dstMipCount;
    const TextureGLES* from = GetTextureGLES(source);
    const TextureGLES* to = GetTextureGLES(destination);
    if (!CheckTextureCopy(api, from, to))
        return;
    api.CopyTextureImage(Region(*from, srcElement, srcMip, x, y), Region(*to, dstElement, dstMip, dstX, dstY), 1, 1,
                         width, height, 1);
}

// ---- textures the shell made

void GfxDeviceGLES::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture)
{
    if (texture.m_ID > NativeResourceMap::kMaxResourceID)
    {
        GetTextureGLES(texture); // logs the identifier as out of range
        return;
    }
    // The identifier map holds this device's records: the GL name goes into
    // one, never into the map itself.
    TextureGLES* record = GetTextureGLES(texture);
    if (record == nullptr)
    {
        record = BRUME_NEW(TextureGLES, kMemGfxDevice)();
        record->target = GetDefaultTextureTargetGLES(2);
        SetTextureGLES(texture, record);
    }
    record->name = GLuint(nativeTexture);
}

void GfxDeviceGLES::UnregisterNativeTexture(TextureID texture)
{
    const TextureGLES* record = GetTextureGLES(texture);
    if (record == nullptr)
        return;
    for (TextureUnitGLES& unit : state.units)
        if (unit.texture == record->name)
            unit.texture = 0xFFFFFFFFu;
    ReleaseTextureGLES(texture);
}

void GfxDeviceGLES::GenerateMips(RenderSurfaceHandle surface)
{
    if (surface == nullptr)
        return;
    const TextureGLES* record = GetTextureGLES(surface->textureID);
    if (record != nullptr && record->name != 0)
        api.GenerateMipmap(record->name, record->target);
}

// ---- sparse textures

GfxDevice::TextureStorageResult GfxDeviceGLES::CreateTextureStorage(TextureID texture, int width, int height,
                                                                    uint32_t format, int mipCount)
{
    TextureStorageResult result;
    if (width <= 0 || height <= 0 || format >= kFormatCount || mipCount <= 0)
        return result;
    const SparseTileSizeGLES tile = CreateSparseTextureGLES(texture, width, height, format, mipCount);
    result.first = tile.width;
    result.second = tile.height;
    return result;
}

void GfxDeviceGLES::UploadTextureStorageData(TextureID texture, int tileX, int tileY, int mip, const void* data,
                                             size_t size)
{
    UpdateSparseTextureTileGLES(texture, tileX, tileY, mip, data, size);
}

// ---- debug names and native objects

namespace
{
// Object kinds of the GL layer's labels.
constexpr uint32_t kLabelBuffer = 0;
constexpr uint32_t kLabelTexture = 7;
constexpr uint32_t kLabelRenderbuffer = 8;
} // namespace

void GfxDeviceGLES::SetTextureName(TextureID texture, const char* name)
{
    const TextureGLES* record = GetTextureGLES(texture);
    if (record != nullptr && record->name != 0 && name != nullptr)
        api.SetObjectLabel(kLabelTexture, record->name, name);
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name)
{
    if (!CurrentCapsGLES().hasDebugLabels || IsDummySurface(surface) || name == nullptr)
        return;
    const RenderSurfaceGLES* gles = AsGLES(surface);
    if (!gles->textureID.IsValid())
    {
        if (gles->renderbuffer != 0)
            api.SetObjectLabel(kLabelRenderbuffer, gles->renderbuffer, name);
        return;
    }
    SetTextureName(gles->textureID, name);
}

void GfxDeviceGLES::SetBufferName(GfxBuffer* buffer, const char* name)
{
    const BufferGLES* gles = static_cast<const BufferGLES*>(buffer);
    if (gles != nullptr && gles->store != nullptr && name != nullptr)
        api.SetObjectLabel(kLabelBuffer, gles->store->name, name);
}

void GfxDeviceGLES::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (program == nullptr || name == nullptr || !program->IsSupported() || program->m_Kind != kGpuProgramTypeGLSL)
        return;
    static_cast<GlslGpuProgramGLES*>(program)->SetDebugName(name);
}

intptr_t GfxDeviceGLES::GetNativeTexturePointer(TextureID texture)
{
    const TextureGLES* record = GetTextureGLES(texture);
    return record != nullptr ? intptr_t(record->name) : 0;
}

void* GfxDeviceGLES::GetNativeBufferPointer(GfxBuffer* buffer)
{
    const BufferGLES* gles = static_cast<const BufferGLES*>(buffer);
    if (gles == nullptr || gles->store == nullptr)
        return nullptr;
    return reinterpret_cast<void*>(uintptr_t(gles->store->name));
}

// ---- plug-in texture updates

void GfxDeviceGLES::UpdateTextureFromCallback(RenderPluginCustomMarkerCallback callback, void* updateRecord)
{
    PluginTextureUpdate* update = static_cast<PluginTextureUpdate*>(updateRecord);
    if (callback == nullptr || update == nullptr)
        return;
    TextureGLES* record = GetTextureGLES(TextureID(update->textureID));
    if (record == nullptr)
        return;
    update->format = record->format;
    update->width = record->width;
    update->height = record->height;
    update->bytesPerPixel = GetBlockSize(record->format);
    update->texData = nullptr;
    callback(7, update);
    if (update->texData != nullptr && record->name != 0)
        api.UploadTexture(record->name, record->target, 0, record->format, 0, int(record->width),
                          int(record->height), 1, int(ComputeImageSize(int(record->width), int(record->height),
                                                                       record->format)),
                          update->texData);
    callback(8, update);
}
