#include "platform/corevideo/CVPixelBuffer.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<size_t> g_LiveBytes{0};
// Rows start on 64-byte boundaries, as the platform lays them out.
constexpr size_t kRowAlignment = 64;
constexpr size_t kMaxSide = 16384;
} // namespace

CVPixelBuffer* CVPixelBuffer::Create(size_t width, size_t height, uint32_t pixelFormat, int32_t& status)
{
    if (pixelFormat != kCVPixelFormat32BGRA)
    {
        status = kCVErrorInvalidPixelFormat;
        return nullptr;
    }
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
    {
        status = kCVErrorInvalidArgument;
        return nullptr;
    }
    const size_t rowBytes = (width * 4 + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    uint8_t* pixels = static_cast<uint8_t*>(std::calloc(height, rowBytes));
    CVPixelBuffer* buffer = pixels != nullptr ? new (std::nothrow) CVPixelBuffer(width, height, rowBytes, pixels) : nullptr;
    if (buffer == nullptr)
    {
        std::free(pixels);
        status = kCVErrorAllocationFailed;
        return nullptr;
    }
    g_LiveBytes += rowBytes * height;
    status = kCVSuccess;
    return buffer;
}

void CVPixelBuffer::Release(CVPixelBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    g_LiveBytes -= buffer->m_BytesPerRow * buffer->m_Height;
    std::free(buffer->m_Pixels);
    delete buffer;
}

size_t CVPixelBuffer::LiveBytes()
{
    return g_LiveBytes;
}
