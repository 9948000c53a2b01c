#include "platform/audiokit/WavReader.h"

#include <cstring>

namespace audiokit
{
namespace
{
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

const int kMaxChannels = 32;
const uint32_t kMaxRate = 768000;
}

Result ReadWav(const uint8_t* data, size_t size, WavData& out)
{
    out = WavData();
    if (data == nullptr || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return kErrFormat;

    const uint8_t* fmt = nullptr;
    uint64_t fmtSize = 0;
    const uint8_t* pcm = nullptr;
    uint64_t pcmSize = 0;
    uint64_t pos = 12;
    while (pos + 8 <= size)
    {
        const uint8_t* chunk = data + pos;
        const uint64_t chunkSize = U32(chunk + 4);
        if (chunkSize > size - pos - 8)
            return kErrFormat;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && fmt == nullptr)
        {
            fmt = chunk + 8;
            fmtSize = chunkSize;
        }
        else if (std::memcmp(chunk, "data", 4) == 0 && pcm == nullptr)
        {
            pcm = chunk + 8;
            pcmSize = chunkSize;
        }
        pos += 8 + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
    }
    if (fmt == nullptr || pcm == nullptr || fmtSize < 16)
        return kErrFormat;

    uint16_t tag = U16(fmt);
    const int channels = U16(fmt + 2);
    const uint32_t rate = U32(fmt + 4);
    const uint32_t blockAlign = U16(fmt + 12);
    const int bits = U16(fmt + 14);
    if (tag == 0xFFFE)
    {
        // Extensible: the real tag is the first two bytes of the sub-format.
        if (fmtSize < 40)
            return kErrFormat;
        tag = U16(fmt + 24);
    }
    const bool isFloat = tag == 3;
    if (!(tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !(isFloat && bits == 32))
        return kErrFormat;
    if (channels < 1 || channels > kMaxChannels || rate == 0 || rate > kMaxRate)
        return kErrFormat;
    const uint32_t bytesPerSample = uint32_t(bits) / 8;
    if (blockAlign != bytesPerSample * uint32_t(channels))
        return kErrFormat;

    // A trailing partial frame is dropped; the sample count is bounded by the file size.
    const uint64_t frames = pcmSize / blockAlign;
    out.samples.resize(size_t(frames * uint64_t(channels)));
    const uint8_t* p = pcm;
    for (float& s : out.samples)
    {
        switch (bits)
        {
        case 8: s = (float(p[0]) - 128.0f) / 128.0f; break;
        case 16: s = float(int16_t(U16(p))) / 32768.0f; break;
        case 24: s = float(int32_t((uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24)) >> 8) / 8388608.0f; break;
        default:
            if (isFloat)
                std::memcpy(&s, p, 4);
            else
                s = float(double(int32_t(U32(p))) / 2147483648.0);
            break;
        }
        p += bytesPerSample;
    }
    out.channels = channels;
    out.sampleRate = int(rate);
    out.bitsPerSample = bits;
    out.isFloat = isFloat;
    out.frames = frames;
    return kOK;
}
}
