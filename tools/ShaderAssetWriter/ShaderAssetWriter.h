#pragma once
// A tool of the project, not part of the player: makes stored Shader objects
// for tests, fuzz seeds and sample data. Program entries are put in a slice
// (entry count, then offset and length of each entry, then the entries),
// each platform's slice is LZ4-compressed into the blob, and the shader is
// added to a serialized file with its description and that blob.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Shaders/Shader.h"

class SerializedFileWriter;

// A slice from its entries.
void BuildProgramSlice(const dynamic_array<dynamic_array<uint8_t>>& entries, dynamic_array<uint8_t>& slice);
// Appends `slice`, compressed, as the slice of `platform`. False when the
// compressor refused it.
bool AddCompressedSlice(ShaderProgramBlob& blob, uint32_t platform, const dynamic_array<uint8_t>& slice);
// The shader's stored fields with `blob` as its programs, added to the file
// at `pathID`; the type index, or -1.
int32_t AddShaderObject(SerializedFileWriter& file, int64_t pathID, Shader& shader, const ShaderProgramBlob& blob);
