// Record and replay of a frame-like command mix (state setters, render
// targets, draws with small payloads, one 64 KiB upload): through the device
// client, its ring and the render-thread worker onto a null device, against
// the same records pushed through a std::mutex + condition-variable queue to
// a consumer thread that makes the same device calls. Both run in every
// iteration; the counters give commands and bytes per second of each and the
// ratios (ours / peer).
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Math/ColorRGBAf.h"

namespace
{
typedef std::chrono::steady_clock Clock;

// Takes the calls and does nothing with them but count.
class NullDevice : public RecordingGfxDevice
{
public:
    void Clear(uint32_t, const ColorRGBAf&, float, uint32_t) override { ++calls; }
    void SetBlendState(const DeviceBlendState*) override { ++calls; }
    void SetRasterState(const DeviceRasterState*) override { ++calls; }
    void SetDepthState(const DeviceDepthState*) override { ++calls; }
    void SetViewport(const RectInt&) override { ++calls; }
    void SetWorldMatrix(const Matrix4x4f&) override { ++calls; }
    void SetTextures(ShaderType, int, const GfxTextureParam*) override { ++calls; }
    void DrawBuffers(GfxBuffer*, uint32_t, const VertexStreamSource*, int, const DrawBuffersRange*, int,
                     VertexDeclaration*) override
    {
        ++calls;
    }
    void SetRenderTargets(const GfxRenderTargetSetup&) override { ++calls; }
    void UploadTexture2D(TextureID, int, const uint8_t* data, int, int, int, uint32_t, int, uint32_t, int) override
    {
        checksum += data[100];
        ++calls;
    }
    void BeginFrame() override { ++calls; }
    void EndFrame() override { ++calls; }
    void PresentFrame() override { ++calls; }
    uint64_t calls = 0;
    uint64_t checksum = 0;
};

constexpr int kDrawsPerFrame = 200;
constexpr int kFramesPerIteration = 20;
constexpr uint32_t kUploadSize = 64 * 1024;

struct FrameData
{
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kUploadSize, 7);
    RenderSurfaceBase color = {};
    GfxRenderTargetSetup setup;
    GfxBuffer buffer;
    FrameData()
    {
        color.colorSurface = true;
        color.backBuffer = true;
        setup.color[0] = &color;
        setup.colorCount = 1;
    }
};

// One frame through any device; returns the commands it made.
int RecordFrame(GfxDevice& device, FrameData& data, const DeviceBlendState* blend, const DeviceDepthState* depth,
                const DeviceRasterState* raster)
{
    int commands = 0;
    device.BeginFrame();
    device.SetRenderTargets(data.setup);
    device.Clear(kClearAll, ColorRGBAf(0, 0, 0, 1), 1, 0);
    device.UploadTexture2D(TextureID(3), 2, data.pixels.data(), int(kUploadSize), 128, 128, 4, 1, 0, 0);
    commands += 4;
    Matrix4x4f world;
    world.SetIdentity();
    GfxTextureParam texture;
    VertexStreamSource stream{&data.buffer, 16};
    DrawBuffersRange range;
    range.indexCount = 36;
    for (int i = 0; i < kDrawsPerFrame; ++i)
    {
        device.SetBlendState(blend);
        device.SetDepthState(depth);
        device.SetRasterState(raster);
        device.SetViewport(RectInt{0, 0, 640 + i, 480});
        world.m_Data[12] = float(i);
        device.SetWorldMatrix(world);
        device.SetTextures(kShaderFragment, 1, &texture);
        device.DrawBuffers(nullptr, 2, &stream, 1, &range, 1, nullptr);
        commands += 7;
    }
    device.SetRenderTargets(data.setup);
    device.EndFrame();
    device.PresentFrame();
    return commands + 3;
}

// ---------------------------------------------------------------- peer
// The same calls as records in a mutex-guarded queue; the consumer takes
// everything queued at once and makes the device calls.
struct PeerCommand
{
    int id;
    uint8_t payload[128];
    std::vector<uint8_t> block;
};

class PeerDevice
{
public:
    explicit PeerDevice(NullDevice& device) : m_Device(device), m_Thread([this] { Consume(); }) {}
    ~PeerDevice()
    {
        Push(PeerCommand{-1, {}, {}});
        m_Thread.join();
    }
    void Push(PeerCommand&& command)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Queue.push_back(std::move(command));
        ++m_Pushed;
        if (m_ConsumerWaiting)
            m_Wake.notify_one();
    }
    void WaitIdle()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Idle.wait(lock, [this] { return m_Done == m_Pushed; });
    }
    template <class T> void Push(int id, const T& value)
    {
        PeerCommand command{id, {}, {}};
        static_assert(sizeof(T) <= sizeof(command.payload));
        std::memcpy(command.payload, &value, sizeof(T));
        Push(std::move(command));
    }

private:
    void Consume()
    {
        std::deque<PeerCommand> batch;
        while (true)
        {
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Done += m_Taken;
                m_Taken = 0;
                if (m_Done == m_Pushed)
                    m_Idle.notify_all();
                m_ConsumerWaiting = true;
                m_Wake.wait(lock, [this] { return !m_Queue.empty(); });
                m_ConsumerWaiting = false;
                batch.swap(m_Queue);
                m_Taken = batch.size();
            }
            for (PeerCommand& c : batch)
                if (!Run(c))
                    return;
            batch.clear();
        }
    }
    template <class T> static T Get(const PeerCommand& c)
    {
        T value;
        std::memcpy(&value, c.payload, sizeof(T));
        return value;
    }
    bool Run(const PeerCommand& c)
    {
        switch (c.id)
        {
        case kGfxCmd_BeginFrame: m_Device.BeginFrame(); break;
        case kGfxCmd_EndFrame: m_Device.EndFrame(); break;
        case kGfxCmd_PresentFrame: m_Device.PresentFrame(); break;
        case kGfxCmd_SetRenderTargets: m_Device.SetRenderTargets(Get<GfxRenderTargetSetup>(c)); break;
        case kGfxCmd_Clear:
        {
            const auto r = Get<GfxCmdClearLike>(c);
            m_Device.Clear(r.flags, ColorRGBAf(r.color[0], r.color[1], r.color[2], r.color[3]), r.depth, r.stencil);
            break;
        }
        case kGfxCmd_UploadTexture2D:
            m_Device.UploadTexture2D(TextureID(3), 2, c.block.data(), int(c.block.size()), 128, 128, 4, 1, 0, 0);
            break;
        case kGfxCmd_SetBlendState: m_Device.SetBlendState(Get<const DeviceBlendState*>(c)); break;
        case kGfxCmd_SetDepthState: m_Device.SetDepthState(Get<const DeviceDepthState*>(c)); break;
        case kGfxCmd_SetRasterState: m_Device.SetRasterState(Get<const DeviceRasterState*>(c)); break;
        case kGfxCmd_SetViewport: m_Device.SetViewport(Get<RectInt>(c)); break;
        case kGfxCmd_SetWorldMatrix: m_Device.SetWorldMatrix(Get<Matrix4x4f>(c)); break;
        case kGfxCmd_SetTextures:
        {
            const auto t = Get<GfxTextureParam>(c);
            m_Device.SetTextures(kShaderFragment, 1, &t);
            break;
        }
        case kGfxCmd_DrawBuffers:
        {
            const auto d = Get<PeerDraw>(c);
            m_Device.DrawBuffers(nullptr, 2, &d.stream, 1, &d.range, 1, nullptr);
            break;
        }
        default: return false;
        }
        return true;
    }

public:
    struct GfxCmdClearLike
    {
        uint32_t flags;
        float color[4];
        float depth;
        uint32_t stencil;
    };
    struct PeerDraw
    {
        VertexStreamSource stream;
        DrawBuffersRange range;
    };

private:
    NullDevice& m_Device;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    std::deque<PeerCommand> m_Queue;
    uint64_t m_Pushed = 0;
    uint64_t m_Done = 0;
    uint64_t m_Taken = 0;
    bool m_ConsumerWaiting = false;
    std::thread m_Thread;
};

// The peer's side of RecordFrame: the same calls as queue records.
void PushFrame(PeerDevice& peer, FrameData& data, const DeviceBlendState* blend, const DeviceDepthState* depth,
               const DeviceRasterState* raster)
{
    peer.Push(PeerCommand{kGfxCmd_BeginFrame, {}, {}});
    peer.Push(kGfxCmd_SetRenderTargets, data.setup);
    peer.Push(kGfxCmd_Clear, PeerDevice::GfxCmdClearLike{kClearAll, {0, 0, 0, 1}, 1, 0});
    peer.Push(PeerCommand{kGfxCmd_UploadTexture2D, {}, data.pixels});
    Matrix4x4f world;
    world.SetIdentity();
    GfxTextureParam texture;
    PeerDevice::PeerDraw draw{VertexStreamSource{&data.buffer, 16}, DrawBuffersRange()};
    draw.range.indexCount = 36;
    for (int i = 0; i < kDrawsPerFrame; ++i)
    {
        peer.Push(kGfxCmd_SetBlendState, blend);
        peer.Push(kGfxCmd_SetDepthState, depth);
        peer.Push(kGfxCmd_SetRasterState, raster);
        peer.Push(kGfxCmd_SetViewport, RectInt{0, 0, 640 + i, 480});
        world.m_Data[12] = float(i);
        peer.Push(kGfxCmd_SetWorldMatrix, world);
        peer.Push(kGfxCmd_SetTextures, texture);
        peer.Push(kGfxCmd_DrawBuffers, draw);
    }
    peer.Push(kGfxCmd_SetRenderTargets, data.setup);
    peer.Push(PeerCommand{kGfxCmd_EndFrame, {}, {}});
    peer.Push(PeerCommand{kGfxCmd_PresentFrame, {}, {}});
}

void BM_ClientRingWorkerVersusMutexQueue(benchmark::State& state)
{
    FrameData data;
    NullDevice oursDevice;
    GfxDeviceClient client(true, 0);
    client.AttachRealDevice(&oursDevice);
    client.GetWorker()->StartRenderThread();
    const DeviceBlendState* blend = client.CreateBlendState(GfxBlendState());
    const DeviceDepthState* depth = client.CreateDepthState(GfxDepthState());
    static const GfxRasterState kRaster;
    const DeviceRasterState* raster = client.CreateRasterState(kRaster);

    NullDevice peerDevice;
    PeerDevice peer(peerDevice);
    const DeviceBlendState* peerBlend = peerDevice.CreateBlendState(GfxBlendState());
    const DeviceDepthState* peerDepth = peerDevice.CreateDepthState(GfxDepthState());
    const DeviceRasterState* peerRaster = peerDevice.CreateRasterState(kRaster);

    // Warm both paths: the ring's pages and the queue's allocations.
    for (int i = 0; i < 4; ++i)
    {
        RecordFrame(client, data, blend, depth, raster);
        PushFrame(peer, data, peerBlend, peerDepth, peerRaster);
    }
    client.WaitForRenderThreadIdle();
    peer.WaitIdle();
    const uint64_t oursStart = oursDevice.calls;
    const uint64_t peerStart = peerDevice.calls;

    double ours = 0;
    double theirs = 0;
    uint64_t commands = 0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        for (int f = 0; f < kFramesPerIteration; ++f)
            commands += uint64_t(RecordFrame(client, data, blend, depth, raster));
        client.WaitForRenderThreadIdle();
        ours += std::chrono::duration<double>(Clock::now() - start).count();

        start = Clock::now();
        for (int f = 0; f < kFramesPerIteration; ++f)
            PushFrame(peer, data, peerBlend, peerDepth, peerRaster);
        peer.WaitIdle();
        theirs += std::chrono::duration<double>(Clock::now() - start).count();
    }
    if (oursDevice.calls - oursStart != peerDevice.calls - peerStart || oursDevice.calls - oursStart != commands)
        state.SkipWithError("the two paths made different calls");
    // Payload bytes of a frame as the ring carries them.
    const double frameBytes = double(kUploadSize) + kDrawsPerFrame * (8 + 8 + 8 + 16 + 64 + 24 + 32 + 16 + 32 + 7 * 4);
    const double bytes = frameBytes * kFramesPerIteration * double(state.iterations());
    state.counters["ours_commands_per_s"] = double(commands) / ours;
    state.counters["mutex_queue_commands_per_s"] = double(commands) / theirs;
    state.counters["ours_MBps"] = bytes / ours / 1e6;
    state.counters["mutex_queue_MBps"] = bytes / theirs / 1e6;
    state.counters["ratio_commands_per_s"] = theirs / ours; // above 1: ours is faster
    state.counters["ratio_bytes_per_s"] = theirs / ours;
}
BENCHMARK(BM_ClientRingWorkerVersusMutexQueue)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace
