#pragma once

// Pixel buffers of the video stand-in: one plane of 32-bit BGRA pixels in
// process memory, rows `BytesPerRow` apart.

#include <cstddef>
#include <cstdint>

// Results of the video calls: 0 success, the rest failures.
enum CVReturnCode : int32_t
{
    kCVSuccess = 0,
    kCVErrorInvalidArgument = -6661,
    kCVErrorAllocationFailed = -6662,
    kCVErrorInvalidPixelFormat = -6680,
    kCVErrorNoContext = -6683,
};

constexpr uint32_t kCVPixelFormat32BGRA = 0x42475241u; // 'BGRA'

class CVPixelBuffer
{
public:
    // Null (and the reason in `status`) for an empty or oversized size or a
    // format other than 32-bit BGRA. The pixels start zeroed.
    static CVPixelBuffer* Create(size_t width, size_t height, uint32_t pixelFormat, int32_t& status);
    static void Release(CVPixelBuffer* buffer);

    size_t Width() const { return m_Width; }
    size_t Height() const { return m_Height; }
    size_t BytesPerRow() const { return m_BytesPerRow; }
    uint32_t PixelFormat() const { return kCVPixelFormat32BGRA; }
    uint8_t* BaseAddress() { return m_Pixels; }
    const uint8_t* BaseAddress() const { return m_Pixels; }

    // Bytes of pixel memory held by live buffers (leak checks).
    static size_t LiveBytes();

private:
    CVPixelBuffer(size_t width, size_t height, size_t bytesPerRow, uint8_t* pixels)
        : m_Width(width), m_Height(height), m_BytesPerRow(bytesPerRow), m_Pixels(pixels)
    {
    }
    size_t m_Width, m_Height, m_BytesPerRow;
    uint8_t* m_Pixels;
};
