#pragma once
// The constant buffers that carry per-eye data in single-pass stereo: their
// property name ids and byte sizes, known before any GPU program loads so the
// device, the program loader and the parameter binding agree on them.
#include <cstdint>

struct StereoConstantBufferInfo
{
    int32_t nameID = -1;
    int32_t size = 0;
};

struct StereoConstantBufferNames
{
    // Indices of `eyeBuffers`, which the stereo code walks in this order.
    enum
    {
        kEyeIndexLeft = 0,
        kEyeIndexRight,
        kEyeIndices,
        kEyeIndicesLeftRight,
        kDrawCallInfo,
        kEyeBufferCount
    };
    StereoConstantBufferInfo globals;          // "BrumeStereoGlobals"
    StereoConstantBufferInfo globalsLeftRight; // "BrumeStereoGlobals_LeftRight"
    StereoConstantBufferInfo eyeIndex;         // "BrumeStereoEyeIndex"
    StereoConstantBufferInfo eyeBuffers[kEyeBufferCount];
};

// Filled at runtime start (or on the first call before it); any thread.
const StereoConstantBufferNames& GetStereoConstantBufferNames();
