#pragma once
// A writer-made Shader object of the tests (ShaderTestForms.h), written to
// a serialized file of either byte order and read back by the file reader.
#include <atomic>
#include <string>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/tests/ShaderTestForms.h"
#include "serialize/SerializedFile.h"

struct ShaderAssetFixture
{
    ShaderAssetFixture();
    ~ShaderAssetFixture();
    // The description and the slices (platform 9 first, then 14).
    void Build();
    dynamic_array<uint8_t> WriteFile(bool bigEndian);

    Shader* shader = nullptr;
    ShaderProgramBlob blob;
    // The first platform's slice as stored before compression.
    dynamic_array<uint8_t> slice;
};

// The shader stored at `pathID`, read by the file reader (null on failure);
// freed by the caller with Object::DestroyAndFree.
Shader* ReadShaderFromFile(const dynamic_array<uint8_t>& file, int64_t pathID, bool* byTypeTree);
// Expectations on a read of the fixture's shader.
void ExpectFixtureShader(Shader& shader);
