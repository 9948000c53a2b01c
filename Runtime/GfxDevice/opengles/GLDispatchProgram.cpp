#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/GLDispatch.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
const GLenum kShaderStages[6] = {GL_VERTEX_SHADER,   GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                                 GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER,     GL_COMPUTE_SHADER};

// The info log of a shader or program (terminated, label GfxDevice), or null
// when the driver gives none.
template <typename GetIv, typename GetLog> char* FetchInfoLog(GLuint name, GetIv getIv, GetLog getLog)
{
    GLint length = 0;
    getIv(name, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return nullptr;
    char* log = static_cast<char*>(BRUME_MALLOC(kMemGfxDevice, size_t(length) + 1));
    GLsizei written = 0;
    getLog(name, length, &written, log);
    log[written >= 0 && written <= length ? written : length] = '\0';
    return log;
}
} // namespace

GLuint GLDispatch::CreateShader(GLShaderStage stage, const char* source)
{
    const GLuint name = glCreateShader(kShaderStages[stage]);
    glShaderSource(name, 1, &source, nullptr);
    glCompileShader(name);
    return name;
}

bool GLDispatch::CheckShader(GLuint& name)
{
    GLint status = GL_FALSE;
    glGetShaderiv(name, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE)
        return true;
    if (char* log = FetchInfoLog(name, glGetShaderiv, glGetShaderInfoLog))
    {
        ConsolePrintf("%s\n", log);
        BRUME_FREE(kMemGfxDevice, log);
    }
    else
    {
        LOG_ERROR("GLSL compilation failed, no infolog provided");
    }
    DeleteShader(name);
    return false;
}

void GLDispatch::DeleteShader(GLuint& name)
{
    if (!IsValidGLName(name))
        return;
    glDeleteShader(name);
    name = kGLNoName;
}

GLuint GLDispatch::CreateProgram(GLuint vertex, GLuint tessControl, GLuint tessEvaluation, GLuint geometry,
                                 GLuint fragment)
{
    const GLuint program = glCreateProgram();
    for (GLuint shader : {vertex, tessControl, tessEvaluation, geometry, fragment})
        if (shader != 0)
            glAttachShader(program, shader);
    return program;
}

GLuint GLDispatch::CreateEmptyProgram()
{
    return glCreateProgram();
}

GLuint GLDispatch::CreateComputeProgram(GLuint compute)
{
    const GLuint program = glCreateProgram();
    glAttachShader(program, compute);
    glLinkProgram(program);
    return program;
}

void GLDispatch::LinkProgram(GLuint name)
{
    glLinkProgram(name);
}

bool GLDispatch::CheckProgram(GLuint& name)
{
    GLint status = GL_FALSE;
    glGetProgramiv(name, GL_LINK_STATUS, &status);
    if (status == GL_TRUE)
        return true;
    if (char* log = FetchInfoLog(name, glGetProgramiv, glGetProgramInfoLog))
    {
        LOG_ERROR("-------- GLSL link error: %s\n\n", log);
        BRUME_FREE(kMemGfxDevice, log);
    }
    else
    {
        LOG_ERROR("-------- GLSL link failed, no info log provided.");
    }
    DeleteProgram(name);
    return false;
}

void GLDispatch::DeleteProgram(GLuint& name)
{
    if (!IsValidGLName(name))
        return;
    if (currentProgram == name)
    {
        currentProgram = 0;
        programUsesPatches = false;
        glUseProgram(0);
    }
    glDeleteProgram(name);
    name = kGLNoName;
}

void GLDispatch::DetachShaders(GLuint program, GLuint vertex, GLuint tessControl, GLuint tessEvaluation,
                               GLuint geometry, GLuint fragment)
{
    for (GLuint shader : {vertex, tessControl, tessEvaluation, geometry, fragment})
        if (shader != 0)
            glDetachShader(program, shader);
}
