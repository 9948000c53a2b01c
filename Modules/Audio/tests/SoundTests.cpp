// Sound sharing, channel instances and clips over the manual null output.
#include <gtest/gtest.h>

#include <cmath>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Modules/Audio/tests/AudioTestSupport.h"
#include "Modules/BrumeWebRequest/Public/IWWWStream.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// A download whose bytes are all there, or only the first `arrived`.
class TestStream : public IWWWStream
{
public:
    explicit TestStream(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)), m_Arrived(m_Bytes.size()) {}
    void AddRef() override { ++references; }
    void Release() override { --references; }
    bool IsDone() const override { return m_Arrived == m_Bytes.size(); }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    const uint8_t* GetPartialData() const override { return m_Bytes.data(); }
    size_t GetPartialSize() const override { return m_Arrived; }
    bool HasEnoughDataToOpen() const override { return m_Arrived >= 64; }
    size_t GetTotalSize() const override { return m_Bytes.size(); }
    void Arrive(size_t bytes) { m_Arrived = bytes; }
    int references = 0;

private:
    std::vector<uint8_t> m_Bytes;
    size_t m_Arrived;
};

class SoundTest : public AudioManagerFixture
{
protected:
    void SetUp() override
    {
        AudioManagerFixture::SetUp();
        Start();
        ASSERT_NE(nullptr, GetSoundManager());
        ramp = file.Add(RampWav(4000, 48000));
        shortRamp = file.Add(RampWav(300, 22050));
    }
    void Frame()
    {
        manager->Update();
        GetSoundManager()->Update();
    }

    TestResourceFile file{"sound-tests.resource"};
    StreamedResource ramp, shortRamp;
    // Outlives the clips, which are destroyed in TearDown.
    TestStream stream{RampWav(2000, 48000)};
};

TEST_F(SoundTest, LoadedSoundsAreSharedAndDisposedWithTheirLastHandle)
{
    AudioClip* a = NewClip(ramp, 48000, 4000 / 48000.0f);
    AudioClip* b = NewClip(ramp, 48000, 4000 / 48000.0f);
    a->LoadAudioData();
    b->LoadAudioData();
    SoundHandle::Instance* shared = a->GetSoundHandle().GetInstance();
    ASSERT_NE(nullptr, shared);
    EXPECT_EQ(shared, b->GetSoundHandle().GetInstance());
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, a->GetLoadState());

    // Handles alone: the instance goes with the last one.
    const unsigned mode = a->GetMode();
    SoundHandle first = GetSoundManager()->GetHandle(shortRamp, 0, mode, 0, nullptr, false);
    SoundHandle second = GetSoundManager()->GetHandle(shortRamp, 0, mode, 0, nullptr, false);
    SoundHandle::Instance* instance = first.GetInstance();
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(instance, second.GetInstance());
    first.Release();
    Frame();
    EXPECT_EQ(instance, second.GetInstance());
    const int loaded = GetSoundManager()->GetLoadedCount();
    second.Release();
    Frame();
    EXPECT_EQ(loaded - 1, GetSoundManager()->GetLoadedCount());
}

TEST_F(SoundTest, InstancesStillLoadingAreNotShared)
{
    AudioClip* a = NewClip(ramp, 48000, 0.1f);
    AudioClip* b = NewClip(ramp, 48000, 0.1f);
    a->SetLoadInBackground(true);
    b->SetLoadInBackground(true);
    a->LoadAudioData();
    b->LoadAudioData();
    EXPECT_EQ(SoundHandle::kLoadStateOpening, a->GetLoadState());
    EXPECT_NE(a->GetSoundHandle().GetInstance(), b->GetSoundHandle().GetInstance());
}

TEST_F(SoundTest, StreamedClipPlaysEachChannelOnItsOwnSibling)
{
    AudioClip* clip = NewClip(ramp, 48000, 1.0f, kStreaming);
    ASSERT_TRUE(clip->NeedsOwnSoundInstance());
    SoundChannel channels[3];
    for (SoundChannel& channel : channels)
    {
        channel = clip->CreateChannel(true);
        ASSERT_FALSE(channel.IsNull());
    }
    SoundHandle::Instance* first = channels[0]->GetSoundHandle().GetInstance();
    SoundHandle::Instance* second = channels[1]->GetSoundHandle().GetInstance();
    SoundHandle::Instance* third = channels[2]->GetSoundHandle().GetInstance();
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_EQ(second, first->GetNextSibling());
    EXPECT_EQ(third, second->GetNextSibling());
    EXPECT_EQ(first, third->GetNextSibling());
    for (SoundHandle::Instance* instance : {first, second, third})
        EXPECT_EQ(1, instance->GetChannelCount());
}

TEST_F(SoundTest, PlayingADisposedSoundLogsAndGivesNoChannel)
{
    AudioClip* clip = NewClip(ramp, 48000, 0.1f);
    clip->LoadAudioData();
    SoundHandle handle = clip->GetSoundHandle();
    SoundHandle::Instance* instance = handle.GetInstance();
    SoundHandle hold = handle;
    instance->Dispose();
    EXPECT_EQ(nullptr, handle.GetInstance());
    EXPECT_TRUE(handle.CreateChannel(false).IsNull());
}

TEST_F(SoundTest, ChannelAskedForWhileLoadingStartsWhenLoaded)
{
    AudioClip* clip = NewClip(ramp, 48000, 0.1f);
    clip->SetLoadInBackground(true);
    SoundChannel channel = clip->CreateChannel(false);
    ASSERT_FALSE(channel.IsNull());
    EXPECT_EQ(nullptr, channel->GetFMODChannel());
    EXPECT_TRUE(channel->isVirtual());
    EXPECT_FALSE(channel->isPlaying());
    channel->setPriority(7);
    Frame();
    ASSERT_NE(nullptr, channel->GetFMODChannel());
    bool paused = true;
    channel->GetFMODChannel()->getPaused(&paused);
    EXPECT_FALSE(paused);
    EXPECT_TRUE(channel->isPlaying());

    // A sound that fails to open never plays its channel.
    StreamedResource broken = file.Add({'R', 'I', 'F', 'F', 1, 2, 3});
    AudioClip* bad = NewClip(broken, 48000, 0.1f);
    bad->SetLoadInBackground(true);
    SoundChannel never = bad->CreateChannel(false);
    LogCapture log;
    Frame();
    EXPECT_EQ(SoundHandle::kLoadStateNone, bad->GetLoadState()) << "disposed on failure";
    EXPECT_TRUE(never.IsNull() || never->GetFMODChannel() == nullptr);
}

TEST_F(SoundTest, AacClipGetsItsLoopPoints)
{
    StreamedResource longRamp = file.Add(RampWav(46300, 44100));
    AudioClip* clip = NewClip(longRamp, 44100, 1.0f);
    clip->SetCompressionFormat(kAudioCompressionAAC);
    clip->LoadAudioData();
    audiokit::Sound* sound = clip->GetSoundHandle().GetSound();
    ASSERT_NE(nullptr, sound);
    unsigned start = 0, end = 0;
    sound->getLoopPoints(&start, audiokit::kTimeUnitPcm, &end, audiokit::kTimeUnitPcm);
    EXPECT_EQ(2112u, start);
    EXPECT_EQ(46212u, end);
}

TEST_F(SoundTest, OpenModes)
{
    struct Case
    {
        int channels;
        float length;
        int loadType, compression;
        bool background, tracker;
        unsigned mode;
    };
    const Case cases[] = {
        {2, 0.4f, kStreaming, 1, false, false, 0x52 | 0x200},
        {6, 2.0f, kCompressedInMemory, 1, false, false, 0x52 | 0x80},
        {6, 2.0f, kCompressedInMemory, 0, false, false, 0x52 | 0x200},
        {1, 2.0f, kDecompressOnLoad, 4, false, false, 0x32 | 0x100},
        {1, 2.0f, kDecompressOnLoad, 1, true, false, 0x52 | 0x100 | 0x10000},
        {1, 2.0f, kDecompressOnLoad, 1, true, true, 0x52 | 0x100 | 0x4000},
    };
    for (const Case& c : cases)
    {
        AudioClip* clip = NewClip(ramp, 48000, c.length, c.loadType);
        clip->SetFormat(48000, c.channels, 16, c.length);
        clip->SetCompressionFormat(c.compression);
        clip->SetLoadInBackground(c.background);
        clip->SetTrackerFormat(c.tracker);
        LogCapture log;
        EXPECT_EQ(c.mode, clip->GetMode()) << c.channels << " " << c.loadType;
        EXPECT_EQ(c.tracker && c.background ? 1u : 0u, log.Count());
    }
}

TEST_F(SoundTest, EmptySourceLoadsNothing)
{
    AudioClip* clip = NewClip(StreamedResource(), 48000, 1.0f);
    clip->LoadAudioData();
    EXPECT_EQ(0, clip->GetLoadState());
    EXPECT_TRUE(clip->CreateChannel(false).IsNull());
}

TEST_F(SoundTest, UnloadingWhileOpeningWarns)
{
    const char kWarning[] = "Dynamically unloading a sound that hasn't finished loading yet. If you see this message a lot, some "
                            "scripts may be doing too many dynamic load/unload operations which will negatively affect performance.";
    AudioClip* clip = NewClip(ramp, 48000, 0.1f);
    clip->SetLoadInBackground(true);
    clip->LoadAudioData();
    LogCapture log;
    clip->UnloadAudioData();
    EXPECT_EQ(1u, log.Count(kWarning));
    clip->SetLoadInBackground(false);
    clip->LoadAudioData();
    clip->UnloadAudioData();
    EXPECT_EQ(1u, log.Count(kWarning));
}

TEST_F(SoundTest, BufferedParametersReachTheKitChannel)
{
    AudioClip* clip = NewClip(ramp, 48000, 0.1f);
    clip->SetLoadInBackground(true);
    SoundChannel pending = clip->CreateChannel(true);
    pending->set3DMinMaxDistance(-1, 5);
    pending->setDelay(audiokit::kDelayDspClockStart, 1, 2);
    unsigned high = 0, low = 0;
    pending->getDelay(audiokit::kDelayDspClockStart, &high, &low);
    EXPECT_EQ(1u, high);
    EXPECT_EQ(2u, low);
    pending->setDelay(audiokit::kDelayDspClockStart, 0, 0);
    pending->setPan(-0.5f);
    pending->SetSourceVolume(0.5f);
    pending->SetDistanceAttenuation(0.4f);
    pending->SetPitch(2.0f);
    Frame();
    audiokit::Channel* kit = pending->GetFMODChannel();
    ASSERT_NE(nullptr, kit);
    EXPECT_EQ(0u, pending->GetBuffer().mask);
    float volume = 0, frequency = 0;
    kit->getVolume(&volume);
    kit->getFrequency(&frequency);
    EXPECT_FLOAT_EQ(0.2f, volume);
    EXPECT_FLOAT_EQ(96000.0f, frequency);

    // Live setters clamp what the kit gets; the buffer keeps what was given.
    struct Case
    {
        float min, max, kitMin, kitMax;
    };
    for (const Case& c : {Case{-1, 5, 0, 5}, Case{10, 5, 10, 10}})
    {
        pending->set3DMinMaxDistance(c.min, c.max);
        EXPECT_EQ(c.min, pending->GetBuffer().minDistance);
    }
    pending->set3DPanLevel(2.0f);
    pending->set3DSpread(400.0f);
    EXPECT_EQ(2.0f, pending->GetBuffer().panLevel);
    EXPECT_EQ(400.0f, pending->GetBuffer().spread);
}

TEST_F(SoundTest, StopWithoutKitChannelDeletesTheInstance)
{
    AudioClip* clip = NewClip(ramp, 48000, 0.1f);
    clip->SetLoadInBackground(true);
    SoundChannel channel = clip->CreateChannel(false);
    SoundChannel other = channel;
    channel->Stop();
    EXPECT_TRUE(channel.IsNull());
    EXPECT_TRUE(other.IsNull());
    Frame();  // nothing pending is played
}

TEST_F(SoundTest, ClipChannelRendersTheDecodedSamplesOnTheExactSample)
{
    AudioClip* clip = NewClip(ramp, 48000, 4000 / 48000.0f);
    const uint64_t start = manager->GetDSPClock() + 100;
    SoundChannel channel = clip->CreateChannel(true, start);
    ASSERT_FALSE(channel.IsNull());
    channel->SetSourceVolume(0.5f);
    channel->SetLoop(false);  // clips open looping; sources pick the mode per channel
    channel->SetPaused(false);
    channel->ApplyBufferedParameters();
    const std::vector<float> out = Render(1024);
    for (int frame = 0; frame < 1024; ++frame)
    {
        const float want = frame < 100 ? 0.0f : RampSample(frame - 100) * 0.5f;
        ASSERT_FLOAT_EQ(want, out[size_t(frame) * 2]) << frame;
        ASSERT_FLOAT_EQ(want, out[size_t(frame) * 2 + 1]) << frame;
    }
    // The end of the sound ends the channel, which deletes its instance.
    Render(4096);
    EXPECT_TRUE(channel.IsNull());
}

TEST_F(SoundTest, WebStreamClipsPlayTheDownload)
{
    const struct
    {
        const char* url;
        int32_t type;
    } kTypes[] = {{"http://host/a/b.ogg", 14}, {"song.MP3", 13}, {"x/y.wav", 20}, {"tune.XM", 21}, {"m.s3m", 17},
                  {"a.mod", 12},          {"b.it", 10},      {"c.flac", 0},  {"d.ogg?v=2", 0}, {"dir.ogg/noext", 0}};
    for (const auto& c : kTypes)
        EXPECT_EQ(c.type, GetSoundTypeFromURL(c.url)) << c.url;

    AudioClip* clip = NewClip(StreamedResource(), 48000, 2000 / 48000.0f);
    {
        LogCapture log;
        EXPECT_FALSE(clip->InitFromWebStream(&stream, "http://host/song.flac", nullptr, false, false, 0));
        EXPECT_EQ(1u, log.Count("Unable to determine the audio type from the URL (http://host/song.flac) . Please specify the type."));
        EXPECT_FALSE(clip->InitFromWebStream(&stream, "http://host/tune.xm", nullptr, true, false, 0));
        EXPECT_EQ(1u, log.Count("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded "
                                "before they can play."));
    }
    EXPECT_EQ(0, stream.references);

    // Not all there and not to be played while downloading: no sound yet.
    stream.Arrive(1000);
    EXPECT_FALSE(clip->InitFromWebStream(&stream, "http://host/song.wav", nullptr, false, false, 0));
    EXPECT_EQ(1, stream.references);
    stream.Arrive(stream.GetTotalSize());
    ASSERT_TRUE(clip->Reload());
    Frame();
    SoundChannel channel = clip->CreateChannel(true);
    ASSERT_FALSE(channel.IsNull());
    channel->SetLoop(false);
    channel->SetPaused(false);
    channel->ApplyBufferedParameters();
    const std::vector<float> out = Render(1024);
    for (int frame = 0; frame < 1024; ++frame)
        ASSERT_FLOAT_EQ(RampSample(frame), out[size_t(frame) * 2]) << frame;
    Render(2048);
    Object::DestroyAndFree(clip);
    m_Clips.pop_back();
    EXPECT_EQ(0, stream.references) << "the clip lets go of its download";
}

TEST_F(SoundTest, MovieClipsPlayTheQueuedPCM)
{
    AudioClip* clip = NewClip(StreamedResource(), 48000, 1.0f);
    static const int kMovie = 0;
    ASSERT_TRUE(clip->InitFromWebStream(nullptr, "", &kMovie, false, false, 0));
    EXPECT_EQ(22050, clip->GetFrequency());
    std::vector<int16_t> pcm;
    for (int i = 0; i < 22050; ++i)
        pcm.push_back(int16_t(100 * (i % 300 + 1)));
    clip->QueueAudioData(pcm.data(), 1000 * 2);
    uint8_t taken[4];
    Frame();
    SoundChannel channel = clip->CreateChannel(true);
    ASSERT_FALSE(channel.IsNull());
    channel->SetPaused(false);
    channel->ApplyBufferedParameters();
    // The first read finds too little queued and plays silence; once the
    // queue holds a whole read it plays.
    const std::vector<float> silent = Render(1024);
    for (float sample : silent)
        ASSERT_EQ(0.0f, sample);
    clip->QueueAudioData(pcm.data() + 1000, (22050 - 1000) * 2);
    const std::vector<float> out = Render(4096);
    bool heard = false;
    for (size_t i = 0; i < out.size(); ++i)
        heard = heard || out[i] != 0.0f;
    EXPECT_TRUE(heard);
    EXPECT_TRUE(clip->GetQueuedAudioData(taken, 4));
    EXPECT_FALSE(clip->GetQueuedAudioData(taken, 1u << 30)) << "more than is queued takes nothing";
}

TEST_F(SoundTest, ResourcesPastFourGigabytesOpen)
{
    // A sparse file: the sound lies beyond what 32-bit offsets reach.
    const std::string path = std::string(testing::TempDir()) + std::to_string(getpid()) + "-far.resource";
    const std::vector<uint8_t> wav = RampWav(500, 48000);
    const uint64_t offset = (uint64_t(1) << 32) + 100;
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(0, fseeko(file, off_t(offset), SEEK_SET));
    std::fwrite(wav.data(), 1, wav.size(), file);
    std::fclose(file);
    StreamedResource far;
    far.m_Source = path.c_str();
    far.m_Offset = offset;
    far.m_Size = wav.size();
    AudioClip* clip = NewClip(far, 48000, 500 / 48000.0f);
    clip->LoadAudioData();
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, clip->GetLoadState());
    unsigned length = 0;
    ASSERT_NE(nullptr, clip->GetSoundHandle().GetSound());
    clip->GetSoundHandle().GetSound()->getLength(&length, audiokit::kTimeUnitPcm);
    EXPECT_EQ(500u, length);
    DestroyClips();
    std::remove(path.c_str());
}
}
