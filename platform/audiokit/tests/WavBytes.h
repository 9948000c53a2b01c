#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Builds RIFF/WAVE files in memory for the tests.
inline void PutLE(std::vector<uint8_t>& b, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

inline std::vector<uint8_t> MakeWav(int tag, int channels, int rate, int bits, const std::vector<uint8_t>& pcm, int blockAlign = -1)
{
    std::vector<uint8_t> b;
    const int align = blockAlign >= 0 ? blockAlign : channels * bits / 8;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    PutLE(b, 36 + pcm.size(), 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE(b, 16, 4);
    PutLE(b, uint64_t(tag), 2);
    PutLE(b, uint64_t(channels), 2);
    PutLE(b, uint64_t(rate), 4);
    PutLE(b, uint64_t(rate * align), 4);
    PutLE(b, uint64_t(align), 2);
    PutLE(b, uint64_t(bits), 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    PutLE(b, pcm.size(), 4);
    b.insert(b.end(), pcm.begin(), pcm.end());
    return b;
}

inline std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> b;
    for (int16_t s : samples)
        PutLE(b, uint16_t(s), 2);
    return b;
}
