#include <gtest/gtest.h>

#include <cmath>

#include "platform/audiokit/AudioKit.h"
#include "platform/audiokit/OggReader.h"
#include "platform/audiokit/tests/OggBytes.h"

using namespace audiokit;

TEST(OggReader, DecodesWhatWasEncodedWithinTheCodecTolerance)
{
    const std::vector<float> source = Sine(2, 44100, 8000, 440.0f, 0.5f);
    const std::vector<uint8_t> ogg = EncodeOgg(2, 44100, source);
    ASSERT_FALSE(ogg.empty());
    WavData wav;
    ASSERT_EQ(kOK, ReadOggVorbis(ogg.data(), ogg.size(), wav));
    EXPECT_EQ(2, wav.channels);
    EXPECT_EQ(44100, wav.sampleRate);
    ASSERT_EQ(8000u, wav.frames);
    double error = 0;
    for (size_t i = 0; i < source.size(); ++i)
        error = std::fmax(error, std::fabs(double(source[i]) - double(wav.samples[i])));
    EXPECT_LT(error, 0.05);
}

TEST(OggReader, HostileStreamsAreRefused)
{
    const std::vector<uint8_t> ogg = EncodeOgg(1, 22050, Sine(1, 22050, 3000, 300.0f, 0.4f));
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"magic only", {'O', 'g', 'g', 'S'}});
    cases.push_back({"headers cut short", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 60)});
    cases.push_back({"audio pages cut short", std::vector<uint8_t>(ogg.begin(), ogg.begin() + ogg.size() * 3 / 4)});
    std::vector<uint8_t> corrupt = ogg;
    for (size_t i = 30; i < corrupt.size() && i < 200; ++i)
        corrupt[i] ^= 0x5A;
    cases.push_back({"headers corrupted", corrupt});
    for (const Case& c : cases)
    {
        WavData wav;
        EXPECT_EQ(kErrFormat, ReadOggVorbis(c.bytes.data(), c.bytes.size(), wav)) << c.what;
        EXPECT_TRUE(wav.samples.empty()) << c.what;
    }
}

TEST(OggReader, KitPlaysOggSounds)
{
    System* system = nullptr;
    ASSERT_EQ(kOK, System::Create(&system));
    system->setOutput(kOutputNoSoundManual);
    system->setSoftwareFormat(22050, 1);
    system->setDSPBufferSize(256, 2);
    ASSERT_EQ(kOK, system->init(4, 0, nullptr));
    const std::vector<float> source = Sine(1, 22050, 2000, 300.0f, 0.4f);
    const std::vector<uint8_t> ogg = EncodeOgg(1, 22050, source);
    CreateSoundExInfo info;
    info.cbsize = sizeof info;
    info.length = ogg.size();
    Sound* sound = nullptr;
    ASSERT_EQ(kOK, system->createSound(reinterpret_cast<const char*>(ogg.data()), kModeOpenMemory, &info, &sound));
    Channel* channel = nullptr;
    ASSERT_EQ(kOK, system->playSound(kChannelFree, sound, false, &channel));
    std::vector<float> out(1024);
    system->mix(out.data(), 1024);
    double error = 0;
    for (size_t i = 0; i < out.size(); ++i)
        error = std::fmax(error, std::fabs(double(source[i]) - double(out[i])));
    EXPECT_LT(error, 0.05);
    system->release();
}
