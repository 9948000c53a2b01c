#include "platform/audiokit/OggReader.h"

#include <vorbis/vorbisfile.h>

#include <cstring>

namespace audiokit
{
namespace
{
// libvorbisfile reads through these from the bytes given, never past them.
struct MemoryFile
{
    const uint8_t* data;
    size_t size;
    size_t position;
};

size_t Read(void* destination, size_t size, size_t count, void* source)
{
    MemoryFile& file = *static_cast<MemoryFile*>(source);
    if (size == 0)
        return 0;
    const size_t left = file.size - file.position;
    const size_t items = count < left / size ? count : left / size;
    std::memcpy(destination, file.data + file.position, items * size);
    file.position += items * size;
    return items;
}

int Seek(void* source, ogg_int64_t offset, int whence)
{
    MemoryFile& file = *static_cast<MemoryFile*>(source);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(file.position) : int64_t(file.size);
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
        return -1;
    if (offset < -base || offset > int64_t(file.size) - base)
        return -1;
    file.position = size_t(base + offset);
    return 0;
}

long Tell(void* source)
{
    return long(static_cast<MemoryFile*>(source)->position);
}
}

bool LooksLikeOgg(const uint8_t* data, size_t size)
{
    return size >= 4 && std::memcmp(data, "OggS", 4) == 0;
}

Result ReadOggVorbis(const uint8_t* data, size_t size, WavData& out)
{
    out = WavData();
    MemoryFile file{data, size, 0};
    const ov_callbacks callbacks = {&Read, &Seek, nullptr, &Tell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0)
        return kErrFormat;
    Result result = kOK;
    const vorbis_info* info = ov_info(&vf, -1);
    const int channels = info ? info->channels : 0;
    const long rate = info ? info->rate : 0;
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000)
        result = kErrFormat;
    // The stated length sizes the buffer up front only when it is sane; a
    // stream that says nothing (or lies) grows it as it decodes, capped.
    const ogg_int64_t stated = result == kOK ? ov_pcm_total(&vf, -1) : 0;
    if (stated > 0 && uint64_t(stated) * uint64_t(channels) <= kMaxDecodedSamples)
        out.samples.reserve(size_t(stated) * size_t(channels));
    int section = 0;
    while (result == kOK)
    {
        float** pcm = nullptr;
        const long frames = ov_read_float(&vf, &pcm, 4096, &section);
        if (frames == 0)
            break;
        if (frames < 0)
        {
            if (frames == OV_HOLE)
                continue;  // a gap in the data: go on with what follows
            result = kErrFormat;
            break;
        }
        // Chained streams may change their layout; we play only one.
        const vorbis_info* current = ov_info(&vf, section);
        if (current == nullptr || current->channels != channels)
        {
            result = kErrFormat;
            break;
        }
        if (out.samples.size() + uint64_t(frames) * uint64_t(channels) > kMaxDecodedSamples)
        {
            result = kErrFormat;
            break;
        }
        for (long i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                out.samples.push_back(pcm[c][i]);
    }
    ov_clear(&vf);
    if (result == kOK && out.samples.empty())
        result = kErrFormat;
    if (result != kOK)
    {
        out = WavData();
        return result;
    }
    out.channels = channels;
    out.sampleRate = int(rate);
    out.bitsPerSample = 32;
    out.isFloat = true;
    out.frames = out.samples.size() / size_t(channels);
    return kOK;
}
}
