#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/tests/AudioTestSupport.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
struct Recorded
{
    std::vector<uint32_t> available, overflow;
};
void OnAvailable(void* data, uint32_t, uint32_t frames)
{
    static_cast<Recorded*>(data)->available.push_back(frames);
}
void OnOverflow(void* data, uint32_t, uint32_t frames)
{
    static_cast<Recorded*>(data)->overflow.push_back(frames);
}

class ProviderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        id = AudioSampleProvider::Create(1, 1000);  // one second is 1000 frames
        ASSERT_TRUE(AudioSampleProvider::Acquire(id, provider));
        provider->SetAvailableHandler(&OnAvailable, &recorded);
        provider->SetOverflowHandler(&OnOverflow, &recorded);
    }
    void TearDown() override
    {
        provider->Unref();
        AudioSampleProvider::Release(id);
    }
    uint32_t Queue(uint32_t frames, float value = 1.0f)
    {
        std::vector<float> data(frames, value);
        return provider->QueueSampleFrames(data.data(), frames);
    }
    // Reads past the start-up fade so the provider is "playing".
    void StartPlaying()
    {
        Queue(200);
        std::vector<float> out(200);
        provider->ConsumeSampleFrames(out.data(), 128);
        provider->ConsumeSampleFrames(out.data(), 10);
        ASSERT_FALSE(provider->IsFadeInPending());
    }

    uint32_t id = 0;
    AudioSampleProvider* provider = nullptr;
    Recorded recorded;
};

TEST_F(ProviderTest, OverflowQueuesOneSecondAndReportsTheRest)
{
    LogCapture log;
    EXPECT_EQ(1000u, Queue(1500));
    EXPECT_EQ(std::vector<uint32_t>{500}, recorded.overflow);
    EXPECT_EQ(1u, log.Count("AudioSampleProvider buffer overflow. 500 sample frames discarded."));
    provider->SetValid(false);
    EXPECT_EQ(0u, Queue(10));
    EXPECT_EQ(1u, recorded.overflow.size()) << "an invalid provider drops nothing";
}

TEST_F(ProviderTest, FullBufferNotifiesOnceAtThresholdZero)
{
    Queue(400);
    EXPECT_TRUE(recorded.available.empty());
    Queue(600);
    EXPECT_EQ(std::vector<uint32_t>{1000}, recorded.available);
    LogCapture log;
    Queue(10);
    EXPECT_EQ(1u, recorded.available.size());
}

TEST_F(ProviderTest, FirstBlockStartsSilentThenFadesIn)
{
    Queue(300);
    std::vector<float> out(256, -1.0f);
    EXPECT_EQ(256u, provider->ConsumeSampleFrames(out.data(), 256));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(0.0f, out[size_t(i)]) << i;
    EXPECT_EQ(0.0f, out[64]);
    EXPECT_GT(out[100], out[70]);
    EXPECT_EQ(1.0f, out[200]);
}

TEST_F(ProviderTest, ShortReadFadesOutAndPads)
{
    Queue(300);
    std::vector<float> out(512, -1.0f);
    provider->ConsumeSampleFrames(out.data(), 256);  // the start-up fade; 108 frames left
    ASSERT_FALSE(provider->IsFadeInPending());
    provider->SetSilencePadding(true);
    EXPECT_EQ(512u, provider->ConsumeSampleFrames(out.data(), 512));
    EXPECT_EQ(1.0f, out[0]);
    EXPECT_LT(out[107], 0.01f) << "the last frames fade out";
    for (size_t i = 108; i < 512; ++i)
        ASSERT_EQ(0.0f, out[i]);
    EXPECT_TRUE(provider->IsFadeInPending());

    // Playing again with 100 frames held: without padding the count is 100.
    Queue(300);
    provider->ConsumeSampleFrames(out.data(), 200);
    provider->ConsumeSampleFrames(out.data(), 64);
    ASSERT_EQ(100u, provider->GetAvailableSampleFrameCount());
    provider->SetSilencePadding(false);
    EXPECT_EQ(100u, provider->ConsumeSampleFrames(out.data(), 512));
}

TEST_F(ProviderTest, Speeds)
{
    struct Case
    {
        float speed;
        uint32_t consumed;  // frames taken from the ring
        size_t zerosFrom;   // first frame of the silent rest
    };
    for (const Case& c : {Case{2.0f, 512, 256}, Case{0.5f, 128, 128}, Case{0.25f, 64, 192}})
    {
        provider->SetPlaybackSpeed(1.0f);
        provider->DiscardAvailableFrames();
        std::vector<float> drain(1000);
        provider->ConsumeSampleFrames(drain.data(), 1000);
        Queue(900);
        provider->ConsumeSampleFrames(drain.data(), 200);  // past the start fade
        const uint32_t before = provider->GetAvailableSampleFrameCount();
        provider->SetPlaybackSpeed(c.speed);
        std::vector<float> out(256, -1.0f);
        provider->ConsumeSampleFrames(out.data(), 256);
        EXPECT_EQ(c.consumed, before - provider->GetAvailableSampleFrameCount()) << c.speed;
        if (c.speed < 1.0f)
        {
            for (size_t i = c.zerosFrom; i < 256; ++i)
                ASSERT_EQ(0.0f, out[i]) << c.speed << " at " << i;
            if (c.consumed >= 128)
                EXPECT_GT(out[c.consumed / 2], 0.9f) << "a copy longer than both fades reaches full level";
        }
    }
}

TEST_F(ProviderTest, DiscardWhilePlayingFadesOutAndSkips)
{
    StartPlaying();
    Queue(800);
    const uint32_t before = provider->GetAvailableSampleFrameCount();
    provider->DiscardSampleFrames(500);
    std::vector<float> out(100);
    provider->ConsumeSampleFrames(out.data(), 100);
    EXPECT_GT(out[0], 0.9f);
    EXPECT_LT(out[63], 0.01f);
    EXPECT_EQ(before - 500 - 36, provider->GetAvailableSampleFrameCount());
}

TEST(AudioSampleProvider, IdsAreFreshAndUnknownIdsFail)
{
    const uint32_t a = AudioSampleProvider::Create(2, 48000), b = AudioSampleProvider::Create(2, 48000);
    EXPECT_NE(0u, a);
    EXPECT_NE(a, b);
    AudioSampleProvider* holder = nullptr;
    EXPECT_TRUE(AudioSampleProvider::Release(a));
    EXPECT_FALSE(AudioSampleProvider::Release(a));
    EXPECT_FALSE(AudioSampleProvider::Acquire(a, holder));
    EXPECT_TRUE(AudioSampleProvider::Release(b));
}

TEST(AudioSampleProvider, ProducerAndConsumerThreadsLoseNothing)
{
    const uint32_t id = AudioSampleProvider::Create(2, 4000);
    AudioSampleProvider* provider = nullptr;
    ASSERT_TRUE(AudioSampleProvider::Acquire(id, provider));
    const uint32_t total = 200000;
    std::atomic<bool> done{false};
    std::thread producer([provider, total, &done] {
        std::vector<float> chunk(2 * 97, 0.5f);
        uint32_t queued = 0;
        while (queued < total)
        {
            const uint32_t frames = std::min<uint32_t>(97, std::min(total - queued, provider->GetFreeSampleFrameCount()));
            if (frames == 0)
            {
                std::this_thread::yield();
                continue;
            }
            queued += provider->QueueSampleFrames(chunk.data(), frames);
        }
        done = true;
    });
    uint64_t fullLevel = 0;
    std::vector<float> out(2 * 128);
    bool outOfRange = false;
    while (!done || provider->GetAvailableSampleFrameCount() > 0)
    {
        const uint32_t got = provider->ConsumeSampleFrames(out.data(), uint32_t(out.size()));
        for (uint32_t i = 0; i < got * 2; ++i)
        {
            outOfRange |= out[i] < 0.0f || out[i] > 0.5f;
            fullLevel += out[i] == 0.5f;
        }
        if (got == 0)
            std::this_thread::yield();
    }
    producer.join();
    // Everything queued was drained; fades at starts and after empty reads
    // soften some frames, but nothing is garbled.
    EXPECT_EQ(0u, provider->GetAvailableSampleFrameCount());
    EXPECT_FALSE(outOfRange);
    EXPECT_GT(fullLevel, uint64_t(total));  // more than half the samples arrive untouched
    provider->Unref();
    AudioSampleProvider::Release(id);
}

class ProviderChannelTest : public AudioManagerFixture
{
};

TEST_F(ProviderChannelTest, ProviderPlaysAsAVoice)
{
    Start();
    const uint32_t id = AudioSampleProvider::Create(1, 24000);  // half the output rate
    AudioSampleProvider* provider = nullptr;
    ASSERT_TRUE(AudioSampleProvider::Acquire(id, provider));
    std::vector<float> data(6000, 0.25f);
    provider->QueueSampleFrames(data.data(), 6000);
    AudioSampleProviderChannel* channel = AudioSampleProviderChannel::Create(id);
    ASSERT_NE(nullptr, channel);
    EXPECT_EQ(nullptr, AudioSampleProviderChannel::Create(id + 1000));
    const std::vector<float> out = Render(2048);
    EXPECT_EQ(0.0f, out[0]);
    EXPECT_FLOAT_EQ(0.25f, out[2 * 1000]);
    // 2048 output frames at twice the provider's rate take about 1024 of its frames.
    const uint32_t used = 6000 - provider->GetAvailableSampleFrameCount();
    EXPECT_GE(used, 1024u);
    EXPECT_LE(used, 1024u + 2 * 1024u);
    AudioSampleProviderChannel::Destroy(channel);
    provider->Unref();
    AudioSampleProvider::Release(id);
}
}
