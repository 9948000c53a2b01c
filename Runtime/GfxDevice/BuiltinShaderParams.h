#pragma once
// Values the engine fills in itself for shaders, by fixed property name, and
// the lookups from name to built-in index.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"

constexpr int kBuiltinInstanceMatrixCount = 6;
constexpr int kBuiltinVectorCount = 120;
constexpr int kBuiltinMatrixCount = 21;
constexpr int kBuiltinTextureCount = 23;

enum BuiltinVectorParam
{
    kShaderVecLightPosition0 = 8,
    kShaderVecProjectionParams = 38,
    kShaderVecStereoEyeIndex = 113,
};

enum BuiltinMatrixParam
{
    kShaderMatProj = 0,
    kShaderMatView = 1,
    kShaderMatInvView = 2,
    kShaderMatViewProj = 3,
    kShaderMatWorldToCamera = 4,
    kShaderMatCameraToWorld = 5,
    kShaderMatCameraProjection = 16,
    kShaderMatCameraInvProjection = 17,
};

// Identifier tags of built-in property names (two top bits).
constexpr uint32_t kBuiltinVectorTag = 0x40000000u;
constexpr uint32_t kBuiltinMatrixTag = 0x80000000u;
constexpr uint32_t kBuiltinTextureTag = 0xC0000000u;
constexpr uint32_t kBuiltinTagMask = 0xC0000000u;

// One per device. The leading byte is the dirty flag every built-in change sets.
struct BuiltinShaderValueBlock
{
    uint8_t dirty;
    Vector4f vectors[kBuiltinVectorCount];
    Matrix4x4f matrices[kBuiltinMatrixCount];
    BuiltinTextureEntry textures[kBuiltinTextureCount];

    void Init();
    Vector4f& GetVector(int index) { return vectors[index]; }
    Matrix4x4f& GetMatrix(int index) { return matrices[index]; }
};

namespace BuiltinShaderNameTables
{
// Builds the sorted lookup once; a second call does nothing.
void Build();
void Destroy();
} // namespace BuiltinShaderNameTables

// Exact-name lookups; the index is written only on success. They build the
// tables on first use.
bool FindBuiltinInstanceMatrix(const char* name, int& outIndex);
bool FindBuiltinVector(const char* name, int& outIndex);
bool FindBuiltinMatrix(const char* name, int& outIndex);
bool FindBuiltinTexture(const char* name, int& outIndex);
uint16_t GetBuiltinVectorCount(int index);
uint16_t GetBuiltinMatrixCount(int index);
// Table names ("<noninit>" beyond the table), never an alias.
const char* GetBuiltinInstanceMatrixName(int index);
const char* GetBuiltinVectorName(int index);
const char* GetBuiltinMatrixName(int index);
const char* GetBuiltinTextureName(int index);
