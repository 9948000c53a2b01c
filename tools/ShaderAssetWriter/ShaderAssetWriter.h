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
struct SerializedSubProgram;

// Little-endian words and length-prefixed byte runs padded to 4, the
// layout of a program entry.
class ProgramEntryWriter
{
public:
    explicit ProgramEntryWriter(dynamic_array<uint8_t>& out) : m_Out(out) {}
    void U32(uint32_t value);
    void Bytes(const void* bytes, uint32_t length);
    void String(const char* text);

private:
    dynamic_array<uint8_t>& m_Out;
};

// The program entry of `sub` in `version`'s layout (201609011 and later):
// keywords by name, its code, channels, the top-level parameters as buffer
// 0, each constant buffer (with its structs from 201703280) and the bindings.
void EncodeSubProgramEntry(const SerializedSubProgram& sub, uint32_t version, dynamic_array<uint8_t>& entry);

// A slice from its entries.
void BuildProgramSlice(const dynamic_array<dynamic_array<uint8_t>>& entries, dynamic_array<uint8_t>& slice);
// Appends `slice`, compressed, as the slice of `platform`. False when the
// compressor refused it.
bool AddCompressedSlice(ShaderProgramBlob& blob, uint32_t platform, const dynamic_array<uint8_t>& slice);
// The shader's stored fields with `blob` as its programs, added to the file
// at `pathID`; the type index, or -1.
int32_t AddShaderObject(SerializedFileWriter& file, int64_t pathID, Shader& shader, const ShaderProgramBlob& blob);
