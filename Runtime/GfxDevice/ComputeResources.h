#pragma once

// What a compute kernel binds, as the compute shader and the devices share
// it: the resolved description of a program (filled by
// ResolveComputeProgramResources) and the slots bound before a dispatch
// (UpdateComputeResources). Names are shader property name identifiers.

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// A loose uniform: type 0 float, 1 int, anything else unsigned.
struct ComputeUniformDesc
{
    int32_t name = -1;
    uint32_t type = 0;
    int32_t location = -1;
    uint32_t arraySize = 1;
    uint32_t columns = 1;
    uint32_t rows = 1;
};

struct ComputeConstantBufferMember
{
    int32_t name = -1;
    int32_t offset = 0;
    int32_t type = 0;
    int32_t arraySize = 0;
    uint8_t rows = 1;
    uint8_t columns = 1;
};

// A constant buffer's layout, shared by every kernel of a variant.
struct ComputeConstantBufferLayout
{
    int32_t name = -1;
    int32_t size = 0;
    dynamic_array<ComputeConstantBufferMember> members;
};

struct ComputeConstantBufferEntry
{
    int32_t name = -1;
    int32_t size = 0;
    int32_t binding = -1;
};

// Images and buffer textures.
struct ComputeBindingEntry
{
    int32_t name = -1;
    int32_t binding = -1;
};

struct ComputeTextureEntry
{
    int32_t name = -1;
    int32_t unit = -1;
    int32_t sampler = -1;
    int32_t samplerUnit = -1;
    int32_t dimension = 2;
};

struct ComputeStorageEntry
{
    int32_t name = -1;
    int32_t binding = -1;
    int32_t counterBinding = -1;
    int32_t counterOffset = -1;
};

struct ComputeProgramResources
{
    dynamic_array<ComputeConstantBufferEntry> constantBuffers;
    dynamic_array<ComputeBindingEntry> bindings;
    dynamic_array<ComputeTextureEntry> textures;
    dynamic_array<ComputeStorageEntry> storageBuffers;
    dynamic_array<ComputeUniformDesc> uniforms;
    uint32_t threadGroupSize[3] = {1, 1, 1};
};

// The request ResolveComputeProgramResources takes (its opaque argument).
struct ComputeResolveRequest
{
    enum : uint32_t
    {
        kUpdateExisting = 1, // keep the entries and take the new bindings
    };
    ComputeProgramResources* resources = nullptr;
    dynamic_array<ComputeConstantBufferLayout>* layouts = nullptr;
    uint32_t flags = 0;
};

// The slots UpdateComputeResources binds: its textures argument is a
// ComputeTextureSlots, its buffers argument a ComputeBufferSlots.
struct ComputeTextureSlots
{
    uint32_t count = 0;
    const TextureID* textures = nullptr;
    const int32_t* dimensions = nullptr;
    const int32_t* units = nullptr;
    const uint32_t* samplerKeys = nullptr;
};

// A negative random-write binding binds the entry's texture as an image at
// the binding without its sign bit; otherwise its buffer is bound.
struct ComputeBufferSlots
{
    uint32_t count = 0;
    GfxBuffer* const* buffers = nullptr;
    const int32_t* bindings = nullptr;
    const int32_t* counterBindings = nullptr;
    const int32_t* counterOffsets = nullptr;

    uint32_t randomWriteCount = 0;
    GfxBuffer* const* randomWriteBuffers = nullptr;
    const TextureID* randomWriteTextures = nullptr;
    const int32_t* randomWriteBindings = nullptr;
    const int32_t* randomWriteCounterBindings = nullptr;
    const int32_t* randomWriteCounterOffsets = nullptr;
};
