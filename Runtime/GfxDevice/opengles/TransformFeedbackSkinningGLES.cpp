#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"

#include <cstring>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/BufferManagerGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLContextLevel.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
struct SkinningProgram
{
    GLuint program = 0;
    GLuint vertexShader = 0;
    int32_t boneLocation = -1;
};

struct SkinningJob
{
    VertexStreamSource streams[4];
    int streamCount = 0;
    const SkinningProgram* program = nullptr;
    BufferGLES* destination = nullptr;
    TransformFeedbackSkinPoseBuffer* pose = nullptr;
    int vertexCount = 0;
    int bonesPerVertex = 1;
    VertexDeclarationGLES* declaration = nullptr;
    uint32_t channels = 0;
};

// Programs live until ReleaseSkinningPrograms; jobs until the next flush.
std::map<uint64_t, SkinningProgram>& ProgramCache()
{
    static std::map<uint64_t, SkinningProgram> cache;
    return cache;
}
std::multimap<GLuint, SkinningJob>& JobQueue()
{
    static std::multimap<GLuint, SkinningJob> queue;
    return queue;
}
GLuint g_FragmentShader = 0;

GLDispatch& Api()
{
    return GfxDeviceGLES::Current().Api();
}

uint32_t UniformBoneLimit(const GraphicsCapsGLES& caps)
{
    const int64_t vectors = int64_t(caps.maxVertexUniformComponents / 4) - 10;
    return vectors > 0 ? uint32_t(vectors / 3) : 0;
}

class UniformTFMethod : public TFMethod
{
public:
    UniformTFMethod() : TFMethod(kTFMethodUniform) {}
    float* LockBones(uint32_t n) override
    {
        if (m_Data.size() != n)
            m_Data.resize(n, 0.0f);
        return m_Data.data();
    }
    void UnlockBones() override {}
    void BindBones(int32_t location) override
    {
        Api().glUniform4fv(location, GLsizei(m_Data.size() / 4), m_Data.data());
    }
    void UnbindBones() override {}
    bool SupportsBoneCount(uint32_t c) const override { return c < UniformBoneLimit(CurrentCapsGLES()); }

private:
    std::vector<float> m_Data;
};

class UniformBufferTFMethod : public TFMethod
{
public:
    UniformBufferTFMethod() : TFMethod(kTFMethodUniformBuffer) {}
    ~UniformBufferTFMethod() override
    {
        if (m_Buffer != nullptr)
            m_Buffer->Release();
    }
    float* LockBones(uint32_t n) override
    {
        BufferManagerGLES& pool = GetBufferManager();
        const uint64_t bytes = uint64_t(n) * 4;
        if (m_Buffer != nullptr && (m_Buffer->size < bytes || pool.lastCompleted < m_Buffer->useFrame))
        {
            m_Buffer->Release();
            m_Buffer = nullptr;
        }
        if (m_Buffer == nullptr)
            m_Buffer = pool.Acquire(bytes, kDataBufferUsageConstant, false);
        if (m_Buffer == nullptr)
            return nullptr;
        return static_cast<float*>(m_Buffer->Map(0, bytes, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
    }
    void UnlockBones() override
    {
        if (m_Buffer == nullptr)
            return;
        m_Buffer->Unmap();
        m_Buffer->writeFrame = GetBufferManager().frame;
    }
    void BindBones(int32_t location) override
    {
        (void)location;
        if (m_Buffer != nullptr)
            Api().BindUniformBuffer(0, m_Buffer->name);
    }
    void UnbindBones() override
    {
        if (m_Buffer != nullptr)
            m_Buffer->useFrame = GetBufferManager().frame;
    }
    bool SupportsBoneCount(uint32_t c) const override
    {
        const GraphicsCapsGLES& caps = CurrentCapsGLES();
        return caps.hasUniformBuffers && caps.maxUniformBlockSize / 48 >= c;
    }

private:
    DataBufferGLES* m_Buffer = nullptr;
};

class TextureTFMethod : public TFMethod
{
public:
    TextureTFMethod() : TFMethod(kTFMethodTexture)
    {
        for (GLuint& name : m_Textures)
            name = Api().GenTexture();
    }
    ~TextureTFMethod() override
    {
        for (GLuint& name : m_Textures)
            Api().DeleteTexture(name);
    }
    float* LockBones(uint32_t n) override
    {
        m_Rows = n / 12;
        if (m_Staging.size() < n)
            m_Staging.resize(n, 0.0f);
        return m_Staging.data();
    }
    void UnlockBones() override
    {
        GLDispatch& api = Api();
        GLuint& texture = m_Textures[m_Ring];
        if (m_AllocatedRows[m_Ring] < m_Rows)
        {
            api.DeleteTexture(texture);
            texture = api.CreateTexture(GL_TEXTURE_2D, kFormatR32G32B32A32_SFloat, 1, 1, 3, int(m_Rows), 1);
            m_AllocatedRows[m_Ring] = m_Rows;
        }
        api.UploadTexture(texture, GL_TEXTURE_2D, 0, kFormatR32G32B32A32_SFloat, 0, 3, int(m_Rows), 1,
                          int(m_Rows * 3 * 16), m_Staging.data());
    }
    void BindBones(int32_t location) override
    {
        (void)location;
        Api().ActiveTexture(0);
        Api().BindTextureToActiveUnit(m_Textures[m_Ring], GL_TEXTURE_2D);
    }
    void UnbindBones() override
    {
        Api().BindTextureToActiveUnit(0, GL_TEXTURE_2D);
        m_Ring = (m_Ring + 1) % 3;
    }
    bool SupportsBoneCount(uint32_t c) const override { return uint32_t(GetGraphicsCaps().maxTextureSize) >= c; }

private:
    std::vector<float> m_Staging;
    GLuint m_Textures[3] = {0, 0, 0};
    uint32_t m_Ring = 0;
    uint32_t m_Rows = 0;
    uint64_t m_AllocatedRows[3] = {0, 0, 0};
};

} // namespace

TFMethod* NewTFMethod(TFMethodKind kind)
{
    switch (kind)
    {
    case kTFMethodUniform:
        return new UniformTFMethod();
    case kTFMethodUniformBuffer:
        return new UniformBufferTFMethod();
    default:
        return new TextureTFMethod();
    }
}

namespace
{
bool IsESLevel(uint32_t level)
{
    return level != kGLContextLevelNone && !IsGLDesktopLevel(level);
}

const SkinningProgram* BuildSkinningProgram(uint64_t key, uint32_t channels, uint32_t bonesPerVertex, uint32_t kind,
                                            uint32_t capacity, uint32_t indexType)
{
    GLDispatch& api = Api();
    const bool es = IsESLevel(CurrentCapsGLES().level);
    if (g_FragmentShader == 0)
    {
        GLuint fragment = api.CreateShader(kGLShaderStageFragment, BuildSkinningFragmentShader(es).c_str());
        if (!api.CheckShader(fragment))
        {
            ConsolePrintf("ERROR: Unable to compile Transform Feedback fragment shader!\n");
            return nullptr;
        }
        g_FragmentShader = fragment;
    }
    const std::string text = BuildSkinningVertexShader(es, channels, bonesPerVertex, kind, capacity, indexType);
    GLuint vertex = api.CreateShader(kGLShaderStageVertex, text.c_str());
    if (!api.CheckShader(vertex))
    {
        ConsolePrintf("ERROR: Unable to compile Transform Feedback vertex shader!\n");
        return nullptr;
    }
    GLuint program = api.CreateProgram(vertex, 0, 0, 0, g_FragmentShader);
    const char* varyings[3];
    GLsizei count = 0;
    if (channels & kSkinPosition)
        varyings[count++] = "out_pos";
    if (channels & kSkinNormal)
        varyings[count++] = "out_normal";
    if (channels & kSkinTangent)
        varyings[count++] = "out_tangent";
    api.glTransformFeedbackVaryings(program, count, varyings, GL_INTERLEAVED_ATTRIBS);
    api.LinkProgram(program);
    if (!api.CheckProgram(program))
    {
        ConsolePrintf("ERROR: Unable to link Transform Feedback shader!\n");
        api.DeleteShader(vertex);
        return nullptr;
    }
    SkinningProgram entry;
    entry.program = program;
    entry.vertexShader = vertex;
    if (kind == kTFMethodUniformBuffer)
    {
        entry.boneLocation = int32_t(api.glGetUniformBlockIndex(program, "MtxBlock"));
        api.glUniformBlockBinding(program, GLuint(entry.boneLocation), 0);
    }
    else
    {
        entry.boneLocation = api.glGetUniformLocation(program, "bones");
        if (kind == kTFMethodTexture)
        {
            UseProgramGLES(GfxDeviceGLES::Current().State(), program, false, 0, 0);
            api.glUniform1i(entry.boneLocation, 0);
        }
    }
    return &(ProgramCache()[key] = entry);
}

// The skinning program's inputs in its declared order: position, normal,
// bone indices and weights, tangent (the declaration's channels 0, 1, 5, 6, 2).
void BindSkinningInputs(const SkinningJob& job)
{
    GLDispatch& api = Api();
    const ChannelInfoArray& info = job.declaration->Channels();
    int order[5];
    int n = 0;
    order[n++] = 0;
    if (job.channels & kSkinNormal)
        order[n++] = 1;
    order[n++] = 5;
    if (job.bonesPerVertex >= 2)
        order[n++] = 6;
    if (job.channels & kSkinTangent)
        order[n++] = 2;
    uint32_t bound = 0;
    for (int location = 0; location < n; ++location)
    {
        const ChannelInfo& channel = info.channels[order[location]];
        const uint32_t dimension = channel.dimension & 7;
        if (dimension == 0 || channel.stream >= job.streamCount || job.streams[channel.stream].buffer == nullptr)
            continue;
        const BufferGLES* buffer = static_cast<const BufferGLES*>(job.streams[channel.stream].buffer);
        api.SetVertexAttrib(uint32_t(location), buffer->store != nullptr ? buffer->store->name : 0, channel.format,
                            dimension, job.streams[channel.stream].stride, channel.offset);
        bound |= 1u << location;
    }
    const uint32_t maximum = CurrentCapsGLES().maxVertexAttribs;
    for (uint32_t unused = 1; unused < maximum; ++unused)
        if ((bound & (1u << unused)) == 0)
            api.DisableVertexAttrib(unused);
}
} // namespace

TransformFeedbackSkinPoseBuffer::~TransformFeedbackSkinPoseBuffer()
{
    delete method;
}

TFBoneIndexType BoneIndexTypeOfFormat(uint32_t vertexFormat)
{
    switch (vertexFormat)
    {
    case kVertexFormatUInt8:
    case kVertexFormatUInt16:
    case kVertexFormatUInt32:
        return kTFBoneIndexUInt;
    case kVertexFormatSInt8:
    case kVertexFormatSInt16:
    case kVertexFormatSInt32:
        return kTFBoneIndexInt;
    default:
        return kTFBoneIndexFloat;
    }
}

uint64_t SkinningProgramKey(uint32_t channels, uint32_t bonesPerVertex, uint32_t kind, uint32_t capacity,
                            uint32_t indexType)
{
    return uint64_t(channels) + (uint64_t(bonesPerVertex) << 16) + (uint64_t(kind) << 19) +
           (uint64_t(indexType & 3) << 22) + (uint64_t(capacity) << 25);
}

TFMethodKind ChooseTFMethodKind(uint32_t capacity, const GraphicsCapsGLES& caps)
{
    if (capacity < UniformBoneLimit(caps))
        return kTFMethodUniform;
    if (caps.hasUniformBuffers && caps.maxUniformBlockSize / 48 >= capacity)
        return kTFMethodUniformBuffer;
    return kTFMethodTexture;
}

std::string BuildSkinningFragmentShader(bool es)
{
    std::string s = "#version ";
    s += es ? "300 es" : "150";
    s += "\n\n";
    if (es)
        s += "precision lowp float;\n";
    s += "out vec4 outcol;\n";
    s += "void main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";
    return s;
}

std::string BuildSkinningVertexShader(bool es, uint32_t channels, uint32_t k, uint32_t kind, uint32_t capacity,
                                      uint32_t indexType)
{
    // Integer indices are read as they are stored (glVertexAttribIPointer).
    const char* prefix = indexType == kTFBoneIndexInt ? "i" : indexType == kTFBoneIndexUInt ? "u" : "";
    const char* scalar = indexType == kTFBoneIndexInt ? "int" : indexType == kTFBoneIndexUInt ? "uint" : "float";
    const bool normals = (channels & kSkinNormal) != 0;
    const bool tangents = (channels & kSkinTangent) != 0;
    std::string s = "#version ";
    s += es ? "300 es\n" : "150\n";
    s += "\n";
    if (!es)
        s += "#extension GL_ARB_explicit_attrib_location : enable\n";
    s += "const int max_bone_count = " + std::to_string(capacity) + ";\nconst";
    s += es ? " highp " : " ";
    s += "float max_bone_count_inv = 1.0 / float(max_bone_count); \nconst";
    s += es ? " highp " : " ";
    s += "float half_texel = 0.5 * max_bone_count_inv; \nlayout(location=0) in vec3 in_vertex;\n";
    if (normals)
        s += "layout(location=1) in vec3 in_normal;\n";
    const uint32_t l = normals ? 2 : 1;
    uint32_t t;
    if (k == 2 || k == 4)
    {
        const char* type = k == 2 ? "vec2" : "vec4";
        s += "layout(location=" + std::to_string(l) + ") in " + prefix + type + " in_boneIndices;\n";
        s += "layout(location=" + std::to_string(l + 1) + ") in " + type + " in_boneWeights;\n";
        t = l + 2;
    }
    else
    {
        s += "layout(location=" + std::to_string(l) + ") in ";
        s += es ? std::string("highp ") + scalar : std::string(scalar);
        s += " in_boneIndices;\n";
        t = l + 1;
    }
    if (tangents)
        s += "layout(location=" + std::to_string(t) + ") in vec4 in_tangent;\n";
    s += "out vec3 out_pos;\n";
    if (normals)
        s += "out vec3 out_normal;\n";
    if (tangents)
        s += "out vec4 out_tangent;\n";
    s += "\n";
    if (kind == kTFMethodUniformBuffer)
        s += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
    else if (kind == kTFMethodTexture)
        s += "uniform sampler2D bones;\n";
    else
        s += "uniform vec4 bones[max_bone_count*3];\n";
    s += "#define GET_MATRIX(idx) ";
    if (kind == kTFMethodUniformBuffer)
        s += "mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], Matrices.bones[int(idx)*3 + 2]";
    else if (kind == kTFMethodTexture)
        s += "mat4("
             "textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
    else
        s += "mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
    s += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (k == 2)
    {
        s += " vec2 normWeights = in_boneWeights / (in_boneWeights.x + in_boneWeights.y);\n";
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * normWeights.x;\n";
        s += "\tif(normWeights.y > 0.0)\n";
        s += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * normWeights.y;\n";
    }
    else if (k == 4)
    {
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights.x;\n";
        for (const char* c : {"y", "z", "w"})
        {
            s += std::string("\tif(in_boneWeights.") + c + " > 0.0)\n";
            s += std::string("\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.") + c + ") * in_boneWeights." + c +
                 ";\n";
        }
    }
    else
    {
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    }
    s += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    if (normals)
        s += "\tout_normal = ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix).xyz;\n";
    if (tangents)
        s += "\tout_tangent = vec4( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix).xyz, in_tangent.w);\n";
    s += "}\n";
    return s;
}

TransformFeedbackSkinPoseBuffer* CreateTFSkinPoseBuffer()
{
    if ((GetGraphicsCaps().skinningCaps & 1) == 0)
        return nullptr;
    return new TransformFeedbackSkinPoseBuffer();
}

bool UpdateTFSkinPoseBuffer(TransformFeedbackSkinPoseBuffer& pose, const float* matrices, uint32_t boneCount)
{
    const uint32_t capacity = uint32_t((uint64_t(boneCount) + 7) / 8 * 8);
    if (capacity != pose.boneCapacity && pose.method != nullptr && !pose.method->SupportsBoneCount(capacity))
    {
        delete pose.method;
        pose.method = nullptr;
    }
    pose.boneCapacity = capacity;
    if (pose.method == nullptr)
        pose.method = NewTFMethod(ChooseTFMethodKind(capacity, CurrentCapsGLES()));
    float* rows = pose.method->LockBones(capacity * 12);
    // A failed mapping is never written through.
    if (rows == nullptr)
    {
        LOG_ERROR("GPU skinning: no storage for %u bones; the pose is not updated", boneCount);
        return false;
    }
    for (uint32_t b = 0; b < boneCount && matrices != nullptr; ++b)
        for (uint32_t r = 0; r < 3; ++r)
            for (uint32_t c = 0; c < 4; ++c)
                rows[b * 12 + r * 4 + c] = matrices[b * 16 + 4 * c + r];
    pose.method->UnlockBones();
    return true;
}

bool SkinOnGPUGLES(GfxDeviceGLES& device, const VertexStreamSource* streams, int streamCount,
                   TransformFeedbackSkinPoseBuffer* pose, GfxBuffer* destination, int vertexCount, int bonesPerVertex,
                   VertexDeclaration* declaration, uint32_t channels, bool flush)
{
    // A job holds four streams: more would be copied past them.
    if (streamCount < 0 || streamCount > 4 || (streamCount != 0 && streams == nullptr))
    {
        LOG_ERROR("GPU skinning: %d vertex streams (at most 4)", streamCount);
        return false;
    }
    bool queued = false;
    if (pose != nullptr && pose->method != nullptr && destination != nullptr && declaration != nullptr &&
        vertexCount > 0)
    {
        const uint32_t indexType =
            BoneIndexTypeOfFormat(static_cast<VertexDeclarationGLES*>(declaration)->Channels().channels[5].format);
        const uint64_t key = SkinningProgramKey(channels, uint32_t(bonesPerVertex), uint32_t(pose->method->kind),
                                                pose->boneCapacity, indexType);
        auto found = ProgramCache().find(key);
        const SkinningProgram* program =
            found != ProgramCache().end()
                ? &found->second
                : BuildSkinningProgram(key, channels, uint32_t(bonesPerVertex), uint32_t(pose->method->kind),
                                       pose->boneCapacity, indexType);
        // Without a program the job has nothing to run: dropped.
        if (program != nullptr)
        {
            SkinningJob job;
            for (int i = 0; i < streamCount; ++i)
                job.streams[i] = streams[i];
            job.streamCount = streamCount;
            job.program = program;
            job.destination = static_cast<BufferGLES*>(destination);
            job.pose = pose;
            job.vertexCount = vertexCount;
            job.bonesPerVertex = bonesPerVertex;
            job.declaration = static_cast<VertexDeclarationGLES*>(declaration);
            job.channels = channels;
            JobQueue().emplace(program->program, job);
            queued = true;
        }
    }
    if (flush)
        FlushSkinningJobs(device);
    return queued;
}

void FlushSkinningJobs(GfxDeviceGLES& device)
{
    std::multimap<GLuint, SkinningJob>& queue = JobQueue();
    if (queue.empty())
        return;
    GLDispatch& api = device.Api();
    BufferManagerGLES& pool = GetBufferManager();
    // Mesa refuses every draw, captures included, without a complete draw
    // framebuffer: the batch then runs on a 1x1 one of its own.
    GLint previous = 0;
    GLuint framebuffer = 0, renderbuffer = 0;
    if (api.glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        api.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
        api.glGenRenderbuffers(1, &renderbuffer);
        api.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        api.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
        api.glGenFramebuffers(1, &framebuffer);
        api.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        api.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    }
    api.Enable(kGLRasterizerDiscard);
    for (auto& entry : queue)
    {
        SkinningJob& job = entry.second;
        BufferGLES& destination = *job.destination;
        DataBufferGLES* store = destination.EnsureStore(destination.store, destination.GetSize(), destination.usage);
        if (store == nullptr)
            continue;
        store->EnsureSize(destination.GetSize());
        api.BindTransformFeedbackBuffer(0, store->name);
        UseProgramGLES(device.State(), job.program->program, false, 0, 0);
        job.pose->method->BindBones(job.program->boneLocation);
        BindSkinningInputs(job);
        api.DrawCapture(kPrimitivePoints, uint32_t(job.vertexCount));
        job.pose->method->UnbindBones();
        store->writeFrame = pool.frame;
    }
    queue.clear();
    api.Disable(kGLRasterizerDiscard);
    if (CurrentCapsGLES().maxUniformBufferBindings > 0)
        api.BindUniformBuffer(0, 0);
    api.BindTransformFeedbackBuffer(0, 0);
    if (framebuffer != 0)
    {
        api.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previous));
        api.glDeleteFramebuffers(1, &framebuffer);
        api.glDeleteRenderbuffers(1, &renderbuffer);
    }
}

void ReleaseSkinningPrograms(GLDispatch& api)
{
    for (auto& entry : ProgramCache())
    {
        api.DeleteProgram(entry.second.program);
        api.DeleteShader(entry.second.vertexShader);
    }
    ProgramCache().clear();
    JobQueue().clear();
    if (g_FragmentShader != 0)
        api.DeleteShader(g_FragmentShader);
    g_FragmentShader = 0;
}

size_t SkinningProgramCount()
{
    return ProgramCache().size();
}

size_t QueuedSkinningJobCount()
{
    return JobQueue().size();
}
