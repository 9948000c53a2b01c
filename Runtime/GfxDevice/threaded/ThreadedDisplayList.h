#pragma once
// A recorded run of device commands that can be called many times. Each call
// re-resolves the shader values that were recorded from per-call properties
// (the patch entries the value writer left while recording) and plays the
// commands: on the render thread through CallDisplayList, or at once on the
// calling thread when nobody records commands.
#include <atomic>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/ParameterValueStream.h"

class GfxCommandReader;
class GfxDeviceClient;
class GfxDeviceWorker;
class ShaderPropertySheet;
struct BuiltinShaderValueBlock;

class ThreadedDisplayList
{
public:
    // Bytes of one value of each patch kind.
    static constexpr uint32_t kUnitSize[ValuePatchLists::kKindCount] = {4, 16, 64, 16, 4};

    // Copies the recorded bytes (ending with EndOfDisplayList) and the patch
    // tables; the reference count starts at 1 (the creator's).
    ThreadedDisplayList(GfxDeviceClient& client, const void* bytes, size_t size, const ValuePatchLists& patches);

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one destroys the list.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // Runs the list once with `properties` (may be null) as the source of its
    // per-call values.
    void Call(const ShaderPropertySheet* properties);

    // Writes the values of one patch entry (slot count units, or one texture
    // binding or int) into `destination`.
    static void ResolvePatchValues(int kind, const ValuePatch& patch, int32_t textureDimension, uint8_t* destination,
                                  const ShaderPropertySheet* properties, const BuiltinShaderValueBlock& builtins);

    // Render thread: reads the values a Call wrote and patches them in.
    void ApplyPatchValues(GfxCommandReader& reader);
    const uint8_t* GetBytes() const { return m_Bytes.data(); }
    size_t GetSize() const { return m_Bytes.size(); }
    const ValuePatchLists& GetPatches() const { return m_Patches; }

    // Recording state carried from the record block.
    bool m_UsesGpuPrograms = false;
    uint8_t m_StageFlags[6] = {};
    // Lists called while this one was recorded: held for its lifetime.
    dynamic_array<ThreadedDisplayList*> m_HeldLists;

private:
    ~ThreadedDisplayList();
    uint64_t BlockSize(int kind) const;
    // Into `destination` as one block, or in place when it is null.
    void WritePatchValues(int kind, const ShaderPropertySheet* properties, uint8_t* destination);

    GfxDeviceClient& m_Client;
    std::atomic<int32_t> m_RefCount{1};
    dynamic_array<uint8_t> m_Bytes;
    ValuePatchLists m_Patches;
    // Per texture entry, the dimension recorded in its binding (patches
    // rewrite the binding but not what the shader samples).
    dynamic_array<int32_t> m_TextureDimensions;
};
