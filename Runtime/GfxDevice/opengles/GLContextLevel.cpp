#include "Runtime/GfxDevice/opengles/GLContextLevel.h"

#include "Runtime/Utilities/CommandLine.h"

namespace
{
const GLLevelVersion kLevelVersions[kGLContextLevelCount] = {
    {0, 0, 0},        {2, 0, 0xE3},     {3, 0, 0xEEB},    {3, 1, 0x10CEEB}, {3, 1, 0x10CEEB},
    {3, 2, 0x1EFF},   {3, 3, 0x1EFF},   {4, 0, 0x1EFF},   {4, 1, 0x133EFF}, {4, 2, 0x133EFF},
    {4, 3, 0x13FEFF}, {4, 4, 0x13FEFF}, {4, 5, 0x13FEFF},
};

const char* const kLevelNames[kGLContextLevelCount] = {
    " <OpenGL>",     " <OpenGL ES 2.0>", " <OpenGL ES 3.0>", " <OpenGL ES 3.1>", " <OpenGL ES 3.1 AEP>",
    " <OpenGL 3.2>", " <OpenGL 3.3>",    " <OpenGL 4.0>",    " <OpenGL 4.1>",    " <OpenGL 4.2>",
    " <OpenGL 4.3>", " <OpenGL 4.4>",    " <OpenGL 4.5>",
};

const char* const kClampedLevelNames[kGLContextLevelCount] = {
    " <OpenGL>",
    " <OpenGL ES 2.0 (no extensions)>",
    " <OpenGL ES 3.0 (no extensions)>",
    " <OpenGL ES 3.1 (no extensions)>",
    " <OpenGL ES 3.1 AEP (no extensions)>",
    " <OpenGL 3.2 (no extensions)>",
    " <OpenGL 3.3 (no extensions)>",
    " <OpenGL 4.0 (no extensions)>",
    " <OpenGL 4.1 (no extensions)>",
    " <OpenGL 4.2 (no extensions)>",
    " <OpenGL 4.3 (no extensions)>",
    " <OpenGL 4.4 (no extensions)>",
    " <OpenGL 4.5 (no extensions)>",
};
} // namespace

const GLLevelVersion& GetGLLevelVersion(uint32_t level)
{
    return kLevelVersions[level < kGLContextLevelCount ? level : 0];
}

const char* GetContextLevelName(uint32_t level, bool clamped)
{
    if (level >= kGLContextLevelCount)
        level = 0;
    return clamped ? kClampedLevelNames[level] : kLevelNames[level];
}

const char* GetContextLevelName(uint32_t level)
{
    return GetContextLevelName(level, HasArgument("force-clamped"));
}

uint32_t SupportedGLContextLevel(uint32_t requested, int32_t major, int32_t minor)
{
    if (requested > kGLContextLevelES31AEP)
    {
        if (major == 4)
            return kGLContextLevelGL40 + uint32_t(minor);
        if (major == 3)
            return minor < 3 ? kGLContextLevelGL32 : kGLContextLevelGL33;
        return kGLContextLevelGL45;
    }
    if (major == 2)
        return kGLContextLevelES20;
    if (major == 3 && minor == 0)
        return kGLContextLevelES30;
    return kGLContextLevelGL45;
}
