#include <gtest/gtest.h>

#include "platform/audiokit/AudioKitResult.h"
#include "platform/audiokit/WavReader.h"
#include "platform/audiokit/tests/WavBytes.h"

using namespace audiokit;

TEST(WavReader, DecodesEverySampleFormat)
{
    float half = 0.5f;
    std::vector<uint8_t> floatPcm(8);
    std::memcpy(floatPcm.data(), &half, 4);
    float minus = -0.25f;
    std::memcpy(floatPcm.data() + 4, &minus, 4);
    struct Case
    {
        const char* name;
        int tag, bits;
        std::vector<uint8_t> pcm;
        float first, second;
    };
    const Case cases[] = {
        {"8-bit is unsigned", 1, 8, {0xC0, 0x00}, 0.5f, -1.0f},
        {"16-bit", 1, 16, {0x00, 0x40, 0x00, 0x80}, 0.5f, -1.0f},
        {"24-bit sign extends", 1, 24, {0x00, 0x00, 0x40, 0x00, 0x00, 0xE0}, 0.5f, -0.25f},
        {"32-bit", 1, 32, {0, 0, 0, 0x40, 0, 0, 0, 0xC0}, 0.5f, -0.5f},
        {"float", 3, 32, floatPcm, 0.5f, -0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WavData wav;
        ASSERT_EQ(kOK, ReadWav(MakeWav(c.tag, 1, 22050, c.bits, c.pcm).data(), MakeWav(c.tag, 1, 22050, c.bits, c.pcm).size(), wav));
        EXPECT_EQ(1, wav.channels);
        EXPECT_EQ(22050, wav.sampleRate);
        ASSERT_EQ(2u, wav.frames);
        EXPECT_FLOAT_EQ(c.first, wav.samples[0]);
        EXPECT_FLOAT_EQ(c.second, wav.samples[1]);
    }
}

TEST(WavReader, SkipsUnknownChunksAndDropsPartialFrame)
{
    std::vector<uint8_t> file = MakeWav(1, 2, 48000, 16, Pcm16({1, 2, 3, 4, 5}));  // two frames and a half
    // A padded odd-sized "LIST" chunk ahead of "fmt ".
    const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    file.insert(file.begin() + 12, list.begin(), list.end());
    WavData wav;
    ASSERT_EQ(kOK, ReadWav(file.data(), file.size(), wav));
    EXPECT_EQ(2u, wav.frames);
    EXPECT_EQ(4u, wav.samples.size());
}

TEST(WavReader, RefusesHostileFiles)
{
    const std::vector<uint8_t> good = MakeWav(1, 1, 8000, 16, Pcm16({1, 2}));
    auto patched = [&good](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> f = good;
        std::copy(bytes.begin(), bytes.end(), f.begin() + long(at));
        return f;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
    };
    const Case cases[] = {
        {"empty", {}},
        {"no WAVE form", patched(8, {'A', 'V', 'I', ' '})},
        {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"data chunk runs past the end", patched(40, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"fmt chunk runs past the end", patched(16, {0xF0, 0xFF, 0xFF, 0x7F})},
        {"fmt shorter than 16 bytes", patched(16, {8, 0, 0, 0})},
        {"compressed format tag", MakeWav(2, 1, 8000, 16, Pcm16({1}))},
        {"12-bit samples", MakeWav(1, 1, 8000, 12, Pcm16({1}), 2)},
        {"64-bit float", MakeWav(3, 1, 8000, 64, std::vector<uint8_t>(8))},
        {"no channels", MakeWav(1, 0, 8000, 16, Pcm16({1}), 0)},
        {"block align lies", MakeWav(1, 2, 8000, 16, Pcm16({1, 2}), 1)},
        {"zero sample rate", MakeWav(1, 1, 0, 16, Pcm16({1}))},
        {"no data chunk", std::vector<uint8_t>(good.begin(), good.begin() + 36)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WavData wav;
        EXPECT_EQ(kErrFormat, ReadWav(c.file.data(), c.file.size(), wav));
        EXPECT_TRUE(wav.samples.empty());
    }
}

TEST(AudioKitResult, Texts)
{
    EXPECT_STREQ("No errors.", ErrorString(kOK));
    EXPECT_STREQ("Unknown error.", ErrorString(96));
    EXPECT_STREQ("Unknown error.", ErrorString(-1));
    // Every code inside the table has its own text, never the unknown one.
    for (int code = 1; code < kResultTextCount; ++code)
        EXPECT_STRNE("Unknown error.", ErrorString(code)) << code;
    EXPECT_STRNE(ErrorString(kErrFormat), ErrorString(kErrNotReady));
}
