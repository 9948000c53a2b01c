#include "Runtime/GfxDevice/opengles/UniformCacheGLES.h"

#include <cstring>

#include "Runtime/GfxDevice/opengles/GLDispatch.h"

namespace
{
constexpr uint32_t kQuietNaN = 0x7FC00000u;
}

void BuildUniformCache(UniformCacheGLES& cache, const dynamic_array<UniformDescGLES>& uniforms,
                       dynamic_array<int32_t>& locations)
{
    cache.entries.resize(uniforms.size());
    locations.resize(uniforms.size());
    int32_t offset = 0;
    for (size_t i = 0; i < uniforms.size(); ++i)
    {
        const UniformDescGLES& uniform = uniforms[i];
        cache.entries[i] = {uniform.identifier, offset, 0};
        locations[i] = uniform.location;
        const int32_t count = uniform.arraySize > 0 ? uniform.arraySize : 1;
        offset += int32_t(uniform.rows) * int32_t(uniform.columns) * count;
    }
    const size_t previous = cache.values.size();
    if (size_t(offset) > previous)
    {
        float nan;
        memcpy(&nan, &kQuietNaN, sizeof(nan));
        cache.values.resize(size_t(offset), nan);
    }
}

void UploadUniforms(const UniformCacheGLES& cache, int32_t stamp, const dynamic_array<UniformDescGLES>& uniforms,
                    const dynamic_array<int32_t>& locations)
{
    GLDispatch& api = *GLDispatch::s_Current;
    for (size_t i = 0; i < cache.entries.size(); ++i)
    {
        const UniformCacheGLES::Entry& entry = cache.entries[i];
        if (entry.stamp < stamp)
            continue;
        const UniformDescGLES& uniform = uniforms[i];
        const GLsizei n = uniform.arraySize > 0 ? uniform.arraySize : 1;
        const GLint location = locations[i];
        const float* data = cache.values.data() + entry.valueOffset;
        if (uniform.rows == 4 && uniform.columns == 4)
        {
            if (uniform.flags & kUniformVectorizedMatrix)
                api.glUniform4fv(location, 4 * n, data);
            else
                api.glUniformMatrix4fv(location, n, GL_FALSE, data);
            continue;
        }
        if (uniform.rows != 1 || uniform.columns < 1 || uniform.columns > 4)
            continue;
        const int c = uniform.columns - 1;
        if (uniform.baseType == 0)
        {
            const PFNGLUNIFORM1FVPROC send[4] = {api.glUniform1fv, api.glUniform2fv, api.glUniform3fv,
                                                 api.glUniform4fv};
            send[c](location, n, data);
        }
        else if (uniform.baseType == 5)
        {
            const PFNGLUNIFORM1UIVPROC send[4] = {api.glUniform1uiv, api.glUniform2uiv, api.glUniform3uiv,
                                                  api.glUniform4uiv};
            send[c](location, n, reinterpret_cast<const GLuint*>(data));
        }
        else
        {
            const PFNGLUNIFORM1IVPROC send[4] = {api.glUniform1iv, api.glUniform2iv, api.glUniform3iv,
                                                 api.glUniform4iv};
            send[c](location, n, reinterpret_cast<const GLint*>(data));
        }
    }
}
