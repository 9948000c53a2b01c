#pragma once

// A one-triangle scene drawn through the device: a GLSL program reading the
// built-in object-to-world and view-projection matrices and a colour, one
// vertex buffer of three positions, its declaration.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ProgramParameterSet.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Shaders/ShaderPropertyName.h"

// The value stream of a parameter set with one vector value.
inline std::vector<uint8_t> OneVectorStream(const ProgramParameterSet& layout, const char* name, const float value[4])
{
    std::vector<uint8_t> bytes;
    auto word = [&](uint32_t w) {
        bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(&w), reinterpret_cast<uint8_t*>(&w) + 4);
    };
    const int32_t id = ShaderPropertyName::IdFromString(name);
    for (size_t i = 0; i < layout.m_Globals.values.size(); ++i)
        if (layout.m_Globals.values[i].name == id)
        {
            word(1u << 16 | uint32_t(i));
            const uint8_t* v = reinterpret_cast<const uint8_t*>(value);
            bytes.insert(bytes.end(), v, v + 16);
        }
    word(0xFFFF);
    for (size_t i = 0; i < layout.m_ConstantBuffers.size(); ++i)
        word(0xFFFF);
    word(0);
    word(0xFFFFFFFFu);
    word(0);
    return bytes;
}

// Makes a program current with its value stream.
inline void UseProgramWithValues(GfxDeviceGLES& device, GlslGpuProgramGLES* program,
                                 const std::vector<uint8_t>& stream)
{
    GfxShaderStages stages;
    stages.programs[kShaderVertex - 1] = program;
    stages.params[kShaderVertex - 1] = program->Layout();
    stages.values[kShaderVertex - 1] = stream.data();
    stages.valueSizes[kShaderVertex - 1] = uint32_t(stream.size());
    device.SetShadersThreadable(stages);
}

// A program without values of its own.
inline void UseProgramWithoutValues(GfxDeviceGLES& device, GlslGpuProgramGLES* program)
{
    const float none[4] = {0, 0, 0, 0};
    UseProgramWithValues(device, program, OneVectorStream(*program->Layout(), "_None", none));
}

// The triangle's program: built-in matrices, and a fragment stage writing
// `colour` (an expression of the uniform _Color).
// Clip-space positions tinted by their vertex colours, without values.
inline constexpr char kVertexColorProgramText[] =
    "#version 300 es\n"
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\nin lowp vec4 _glesColor;\nout lowp vec4 tint;\n"
    "void main() { tint = _glesColor; gl_Position = _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in lowp vec4 tint;\nout mediump vec4 color;\n"
    "void main() { color = tint; }\n"
    "#endif\n";

inline std::string TriangleProgramText(const char* colour)
{
    return std::string("#version 300 es\n"
                       "uniform highp mat4 brume_ObjectToWorld;\n"
                       "uniform highp mat4 brume_MatrixVP;\n"
                       "uniform mediump vec4 _Color;\n"
                       "#ifdef VERTEX\n"
                       "in highp vec4 _glesVertex;\n"
                       "void main() { gl_Position = brume_MatrixVP * (brume_ObjectToWorld * _glesVertex); }\n"
                       "#endif\n"
                       "#ifdef FRAGMENT\n"
                       "out mediump vec4 color;\n"
                       "void main() { color = ") +
           colour + "; }\n#endif\n";
}

class TriangleScene
{
public:
    explicit TriangleScene(GfxDeviceGLES& device) : m_Device(device)
    {
        const std::string text = TriangleProgramText("_Color");
        m_Holder.m_ShaderName = "Test/Triangle";
        GpuProgramCode code{reinterpret_cast<const uint8_t*>(text.data()), text.size()};
        m_Program = static_cast<GlslGpuProgramGLES*>(CreateGlslGpuProgramGLES(code, m_Holder));
        // Clockwise, the front face of this device.
        const float positions[9] = {-1, -1, 0, 0, 1, 0, 1, -1, 0};
        GfxBufferDesc desc;
        desc.size = sizeof(positions);
        desc.target = kGfxBufferTargetVertex;
        desc.stride = 12;
        m_Vertices = device.CreateBuffer(desc);
        device.UpdateBuffer(m_Vertices, positions, 0);
        ChannelInfoArray channels;
        std::memset(&channels, 0, sizeof(channels));
        channels.channels[0] = ChannelInfo{0, 0, kVertexFormatFloat, 3};
        m_Declaration = device.GetVertexDeclaration(channels);
    }
    ~TriangleScene()
    {
        m_Device.DeleteBuffer(m_Vertices);
        m_Device.DestroyGpuProgram(m_Program);
    }

    bool Ready() const { return m_Program != nullptr && m_Program->IsSupported(); }

    // Draws the triangle at half size in the colour.
    void Draw(const ColorRGBAf& color)
    {
        const float value[4] = {color.r, color.g, color.b, color.a};
        const std::vector<uint8_t> stream = OneVectorStream(*m_Program->Layout(), "_Color", value);
        GfxShaderStages stages;
        stages.programs[kShaderVertex - 1] = m_Program;
        stages.params[kShaderVertex - 1] = m_Program->Layout();
        stages.values[kShaderVertex - 1] = stream.data();
        stages.valueSizes[kShaderVertex - 1] = uint32_t(stream.size());
        DrawWith(stages, 0.0f);
    }

    // Draws the triangle at half size, moved by x, with the given programs.
    void DrawWith(const GfxShaderStages& stages, float x)
    {
        Matrix4x4f world;
        world.SetIdentity();
        world.m_Data[0] = 0.5f;
        world.m_Data[5] = 0.5f;
        world.m_Data[12] = x;
        Matrix4x4f identity;
        identity.SetIdentity();
        // The view resets the world matrix: it comes last.
        m_Device.SetViewMatrix(identity);
        m_Device.SetProjectionMatrix(identity);
        m_Device.UpdateViewProjectionMatrix();
        m_Device.SetWorldMatrix(world);
        m_Device.SetShadersThreadable(stages);
        VertexStreamSource source;
        source.buffer = m_Vertices;
        source.stride = 12;
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangles;
        range.vertexCount = 3;
        m_Device.DrawBuffers(nullptr, 0, &source, 1, &range, 1, m_Declaration);
    }

private:
    GfxDeviceGLES& m_Device;
    GpuProgramHolder m_Holder;
    GlslGpuProgramGLES* m_Program = nullptr;
    GfxBuffer* m_Vertices = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
};

// A quad covering the target, sampling one texture with point filtering.
class TexturedQuadScene
{
public:
    explicit TexturedQuadScene(GfxDeviceGLES& device) : m_Device(device)
    {
        static const char kText[] =
            "#version 300 es\n"
            "#ifdef VERTEX\n"
            "in highp vec4 _glesVertex;\nin highp vec2 _glesMultiTexCoord0;\nout highp vec2 uv;\n"
            "void main() { uv = _glesMultiTexCoord0; gl_Position = _glesVertex; }\n"
            "#endif\n"
            "#ifdef FRAGMENT\n"
            "uniform lowp sampler2D _MainTex;\nin highp vec2 uv;\nout mediump vec4 color;\n"
            "void main() { color = texture(_MainTex, uv); }\n"
            "#endif\n";
        GpuProgramCode code{reinterpret_cast<const uint8_t*>(kText), sizeof(kText) - 1};
        m_Program = static_cast<GlslGpuProgramGLES*>(CreateGlslGpuProgramGLES(code, m_Holder));
        // Clockwise triangles of x, y, u, v.
        const float vertices[24] = {-1, -1, 0, 0, -1, 1, 0, 1, 1, 1, 1, 1,
                                    -1, -1, 0, 0, 1, 1, 1, 1, 1, -1, 1, 0};
        GfxBufferDesc desc;
        desc.size = sizeof(vertices);
        desc.target = kGfxBufferTargetVertex;
        desc.stride = 16;
        m_Vertices = device.CreateBuffer(desc);
        device.UpdateBuffer(m_Vertices, vertices, 0);
        ChannelInfoArray channels;
        std::memset(&channels, 0, sizeof(channels));
        channels.channels[0] = ChannelInfo{0, 0, kVertexFormatFloat, 2};
        channels.channels[4] = ChannelInfo{0, 8, kVertexFormatFloat, 2};
        m_Declaration = device.GetVertexDeclaration(channels);
    }
    ~TexturedQuadScene()
    {
        m_Device.DeleteBuffer(m_Vertices);
        m_Device.DestroyGpuProgram(m_Program);
    }
    bool Ready() const { return m_Program != nullptr && m_Program->IsSupported(); }

    void Draw(TextureID texture)
    {
        GfxTextureSamplerSettings point;
        point.filterMode = 0;
        point.wrapU = point.wrapV = point.wrapW = 1;
        m_Device.SetTextureParams(texture, point);
        std::vector<uint8_t> stream;
        auto word = [&](uint32_t w) {
            stream.insert(stream.end(), reinterpret_cast<uint8_t*>(&w), reinterpret_cast<uint8_t*>(&w) + 4);
        };
        word(0xFFFF);
        word(1);
        GfxTextureParam binding;
        binding.textureID = texture;
        binding.bindIndex = 0;
        binding.dimension = 2;
        stream.insert(stream.end(), reinterpret_cast<uint8_t*>(&binding),
                      reinterpret_cast<uint8_t*>(&binding) + sizeof(binding));
        word(0xFFFFFFFFu);
        word(0);
        UseProgramWithValues(m_Device, m_Program, stream);
        VertexStreamSource source;
        source.buffer = m_Vertices;
        source.stride = 16;
        DrawBuffersRange range;
        range.vertexCount = 6;
        m_Device.DrawBuffers(nullptr, 0, &source, 1, &range, 1, m_Declaration);
    }

private:
    GfxDeviceGLES& m_Device;
    GpuProgramHolder m_Holder;
    GlslGpuProgramGLES* m_Program = nullptr;
    GfxBuffer* m_Vertices = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
};
