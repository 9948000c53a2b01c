#pragma once

// The GPU program of the OpenGL ES device: one GLSL text holding every stage
// in "#ifdef VERTEX" ... blocks, linked into one GL program per instancing
// array size (variant 0 at construction, more on demand when the text has
// the runtime instancing placeholder). Reflection fills the sub-program's
// parameter layout; the uniform-value cache holds the global values.

#include <cstdint>
#include <string>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/GLHeaders.h"
#include "Runtime/GfxDevice/opengles/UniformCacheGLES.h"

class ProgramParameterSet;

constexpr int32_t kGpuProgramTypeGLSL = 6;
constexpr int kBuiltinMatrixBindingCount = 6;

// GL active-uniform indices in variant 0, so later variants find the same
// uniforms by name.
struct UniformIndexMapGLES
{
    dynamic_array<int32_t> valueUniforms;
    int32_t builtinUniforms[kBuiltinMatrixBindingCount] = {-1, -1, -1, -1, -1, -1};
    dynamic_array<int32_t> samplerUniforms;
};

struct ProgramVariantGLES
{
    uint32_t instancingArraySize = 0;
    GLuint glProgram = 0;
    uint32_t uploadStamp = 0;
    dynamic_array<int32_t> uniformLocations;
    int32_t builtinLocations[kBuiltinMatrixBindingCount] = {-1, -1, -1, -1, -1, -1};
};

// ---- source preparation and linking

// Header of a GLSL text: leading white space, "#" and "//" lines and block
// comments; the rest follows it.
void SplitGLSLHeader(const std::string& text, std::string& outHeader, std::string& outRest);
// Compiles a fragment stage, adding a default float precision on ES levels.
GLuint PrepareFragmentShader(const std::string& text);
// Binds the fixed attribute names the text uses to consecutive locations.
// False (mask untouched) past the device's attribute limit.
bool BindVertexAttributeLocations(const std::string& vertexText, GLuint program, uint32_t& inOutMask);
// Compiles and links the five stages; the program name is 0 or kGLNoName
// when nothing linked.
bool CompileAndLinkGLSL(const std::string& vertex, const std::string& fragment, const std::string& geometry,
                        const std::string& hull, const std::string& domain, GLuint& outProgram,
                        uint32_t& inOutVertexMask);

// ---- reflection (GlslReflectionGLES.cpp)

void ReflectGLSLProgram(GLuint program, ProgramParameterSet& layout, dynamic_array<int32_t>* usedNames,
                        UniformIndexMapGLES* indexMap);
void RelinkUniformLocations(GLuint newProgram, GLuint program0, const UniformIndexMapGLES& indexMap,
                            dynamic_array<int32_t>& outLocations, int32_t outBuiltins[kBuiltinMatrixBindingCount]);

class GlslGpuProgramGLES : public GpuProgram
{
public:
    GlslGpuProgramGLES(const char* text, size_t length, GpuProgramHolder& record);
    ~GlslGpuProgramGLES() override;

    bool SelectInstancingVariant(uint32_t size);
    void PrepareForDraw(uint32_t stamp, uint32_t instancingArraySize);
    void SetDebugName(const char* name);
    // Makes the current variant's program current (tessellation, clip distances).
    void UseCurrentVariant();
    // The device sets this when it binds the program: re-use it before the next draw.
    void MarkBound() { currentVariant |= 0x80000000u; }

    bool HasVariants() const { return !variants.empty(); }
    const ProgramVariantGLES& CurrentVariant() const { return variants[currentVariant & 0x7FFFFFFFu]; }
    GLuint GetGLProgram() const { return variants.empty() ? 0 : CurrentVariant().glProgram; }
    const ProgramParameterSet* Layout() const { return m_Layout; }

    dynamic_array<ProgramVariantGLES> variants;
    uint32_t currentVariant = 0;
    std::string stageSources[6];
    int64_t instancingPlaceholders[6] = {-1, -1, -1, -1, -1, -1};
    core::string debugName;
    UniformIndexMapGLES uniformIndexMap;
    bool hasStage[5] = {};
    int32_t geometryInputTopology = 0;
    int32_t patchVertices = 0;
    UniformCacheGLES uniformCache;
    dynamic_array<UniformDescGLES> uniformDescs; // one per cache entry, in cache order
    uint32_t clipDistanceMask = 0;

private:
    bool UsesTessellation() const { return hasStage[3] || hasStage[4]; }
    void DeleteVariants();
    const ProgramParameterSet* m_Layout = nullptr;
};

// The value stream of one parameter set into the program's uniform cache
// and the device's constant buffers (GfxDeviceGLESParams.cpp). `stream` is
// `size` bytes; reads past it stop the walk.
void ApplyGpuProgramParameters(GlslGpuProgramGLES& program, uint32_t stamp, const ProgramParameterSet& layout,
                               const uint8_t* stream, size_t size, bool firstUse);
