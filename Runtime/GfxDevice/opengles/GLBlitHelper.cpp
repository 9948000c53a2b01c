#include "Runtime/GfxDevice/opengles/GLBlitHelper.h"

#include <cstdio>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/GfxDevice/opengles/GLDispatch.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureGLES.h"

namespace
{
const char kMacrosES2[] = "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT varying\n"
                          "#define FRAG_COLOR gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n";
const char kMacros[] = "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n"
                       "#define DECLARE_FRAG_COLOR out vec4 fragColor\n#define FRAG_COLOR fragColor\n"
                       "#define SAMPLE_TEXTURE_2D texture\n";
const char kVertexFormat[] = "%s\n%s\nprecision highp float;\nATTRIBUTE_IN vec4 vertex;\nuniform vec4 uvOffsetAndScale;\n"
                             "VARYING_OUT vec2 texCoord;\nvoid main()\n{\n    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n"
                             "    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n";
const char kFragmentFormat[] = "%s\n%s\nprecision mediump float;\nVARYING_IN vec2 texCoord;\n"
                               "#ifdef DECLARE_FRAG_COLOR\n    DECLARE_FRAG_COLOR;\n#endif\nuniform sampler2D tex;\n"
                               "%svoid main()\n{\n    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n    FRAG_COLOR = %s;\n}\n";
const char kLinearToSRGB[] = "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * 1.055 - "
                             "vec3(0.055), step(vec3(0.003130), c));\n}\n";

// One triangle covering the whole target: {x, y, u, v}.
const float kVertices[12] = {-1, 3, 0, 2, -1, -1, 0, 0, 3, -1, 2, 0};
const uint16_t kIndices[3] = {0, 1, 2};

core::string Format(const char* format, const char* a, const char* b, const char* c = "", const char* d = "")
{
    char buffer[2048];
    snprintf(buffer, sizeof(buffer), format, a, b, c, d);
    return core::string(buffer);
}
} // namespace

void GLBlitHelper::BuildSources(uint32_t level, int alphaMode, bool sRGB, core::string& vertex,
                                core::string& fragment)
{
    const char* version = "";
    if (level == kGLContextLevelNone || IsGLDesktopLevel(level))
        version = "#version 150";
    else if (IsGLLevelInRange(level, kGLContextLevelES30, kGLContextLevelES31AEP))
        version = "#version 300 es";
    const char* macros = level == kGLContextLevelES20 ? kMacrosES2 : kMacros;
    const char* output;
    if (sRGB)
        output = alphaMode == 1 ? "vec4(LinearToSRGB(c.rgb), c.a)" : "vec4(LinearToSRGB(c.rgb), 1.0)";
    else
        output = alphaMode == 1 ? "c" : "vec4(c.rgb, 1.0)";
    vertex = Format(kVertexFormat, version, macros);
    fragment = Format(kFragmentFormat, version, macros, sRGB ? kLinearToSRGB : "", output);
}

bool GLBlitHelper::Init(int alphaMode, bool sRGB)
{
    if (program != 0)
        return true;
    GLDispatch& api = *GLDispatch::s_Current;
    core::string vertexSource, fragmentSource;
    BuildSources(GraphicsCapsGLES::s_Current->level, alphaMode, sRGB, vertexSource, fragmentSource);
    GLuint vertex = api.CreateShader(kGLShaderStageVertex, vertexSource.c_str());
    GLuint fragment = api.CreateShader(kGLShaderStageFragment, fragmentSource.c_str());
    GLuint linked = api.CreateProgram(vertex, 0, 0, 0, fragment);
    api.glBindAttribLocation(linked, 0, "vertex");
    api.LinkProgram(linked);
    api.DeleteShader(vertex);
    api.DeleteShader(fragment);
    // A program that failed to link would draw nothing: report the failure.
    if (!api.CheckProgram(linked))
        return false;
    program = linked;
    texLocation = api.glGetUniformLocation(program, "tex");
    uvOffsetAndScaleLocation = api.glGetUniformLocation(program, "uvOffsetAndScale");
    vertexBuffer = api.CreateBuffer(kGLBufferTargetArray, sizeof(kVertices), kVertices, GL_STATIC_DRAW);
    indexBuffer = api.CreateBuffer(kGLBufferTargetElementArray, sizeof(kIndices), kIndices, GL_STATIC_DRAW);

    GfxDeviceGLES& device = GfxDeviceGLES::Current();
    GfxDepthState depth;
    depth.depthWrite = false;
    depth.depthFunc = 8; // always
    depthState = device.InternDepthState(depth);
    stencilState = device.InternStencilState(GfxStencilState()); // off, masks 0xFF, always
    blendState = device.InternBlendState(BlendStateGLES{
        {{15, 1, 0, 1, 0, 0, 0}, {15, 1, 0, 1, 0, 0, 0}, {15, 1, 0, 1, 0, 0, 0}, {15, 1, 0, 1, 0, 0, 0},
         {15, 1, 0, 1, 0, 0, 0}, {15, 1, 0, 1, 0, 0, 0}, {15, 1, 0, 1, 0, 0, 0}, {15, 1, 0, 1, 0, 0, 0}},
        0,
        0});
    GfxRasterState raster;
    raster.cullMode = 0;
    rasterState = device.InternRasterState(raster);
    return true;
}

void GLBlitHelper::Blit(GfxDeviceGLES& device, TextureID texture, const float uvOffsetAndScale[4])
{
    GLDispatch& api = device.Api();
    if (texture.m_ID > 0xFFFFF)
    {
        GetTextureGLES(texture); // logs the identifier as out of range
        return;
    }
    device.BeforeDrawCall();
    api.UseProgram(program, false);
    api.SetClipDistances(0);
    api.SetVertexAttrib(0, vertexBuffer, 0, 4, 16, 0);
    api.BindElementArrayBuffer(indexBuffer);
    const TextureGLES* record = GetTextureGLES(texture);
    device.SetTexture(record != nullptr ? record->name : 0, record != nullptr ? record->target : GL_TEXTURE_2D, 0,
                      0xFFFFFFFFu);
    api.glUniform1i(texLocation, 0);
    api.glUniform4fv(uvOffsetAndScaleLocation, 1, uvOffsetAndScale);
    device.ApplyBlendState(blendState, 1);
    device.ApplyDepthState(depthState);
    device.SetStencilState(stencilState, 0);
    device.ApplyRasterState(rasterState);
    api.DrawElements(0, nullptr, 3, 0, 1, 2);
    api.BindElementArrayBuffer(0);
}

void GLBlitHelper::BlitFull(GfxDeviceGLES& device, TextureID texture)
{
    const float full[4] = {0, 0, 1, 1};
    Blit(device, texture, full);
}

void GLBlitHelper::BlitRect(GfxDeviceGLES& device, int sourceWidth, int sourceHeight, TextureID texture,
                            const RectInt& source, const RectInt& destination)
{
    const float uv[4] = {float(source.x) / float(sourceWidth), float(source.y) / float(sourceHeight),
                         float(source.width) / float(sourceWidth), float(source.height) / float(sourceHeight)};
    // Restores the viewport and scissor however the blit is left.
    struct Restore
    {
        GfxDeviceGLES& device;
        bool scissor;
        RectInt scissorRect;
        RectInt viewport;
        ~Restore()
        {
            device.SetViewport(viewport);
            if (scissor)
                device.SetScissorRect(scissorRect);
        }
    } restore{device, device.IsScissorEnabled(), device.GetScissorRect(), device.GetViewport()};
    device.SetViewport(destination);
    device.DisableScissor();
    Blit(device, texture, uv);
}

void GLBlitHelper::Release()
{
    GLDispatch& api = *GLDispatch::s_Current;
    if (program != 0)
        api.DeleteProgram(program);
    if (vertexBuffer != 0)
        api.DeleteBuffer(vertexBuffer);
    if (indexBuffer != 0)
        api.DeleteBuffer(indexBuffer);
    *this = GLBlitHelper();
}
