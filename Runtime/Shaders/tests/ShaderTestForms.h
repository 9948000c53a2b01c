#pragma once
// The description and programs of the tests' shader, also the fuzz seeds':
// one property, one subshader with one pass (tags, a render state naming a
// property, vertex and fragment programs whose parameter names go through
// the pass's name table) and the slices of platforms 9 and 14.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"

constexpr uint32_t kTestEntryVersion = 201802150;

void BuildTestForm(SerializedShader& form);
// `slice`: the platform-9 slice as stored before compression.
void BuildTestBlob(ShaderProgramBlob& blob, dynamic_array<uint8_t>& slice);

// The blob's five arrays as one stored record (the fuzz target's layout).
struct StoredProgramBlob
{
    static const char* GetTypeString() { return "ShaderProgramBlob"; }
    ShaderProgramBlob* blob;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(blob->platforms, "platforms");
        transfer.Transfer(blob->offsets, "offsets");
        transfer.Transfer(blob->compressedLengths, "compressedLengths");
        transfer.Transfer(blob->decompressedLengths, "decompressedLengths");
        transfer.Transfer(blob->compressedBlob, "compressedBlob");
    }
};
