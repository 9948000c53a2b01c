#pragma once

// OpenGL context levels: which entry points are looked up, which extensions
// are probed and which GLSL dialect is generated.

#include <cstdint>

enum GLContextLevel : uint32_t
{
    kGLContextLevelNone = 0,
    kGLContextLevelES20 = 1,
    kGLContextLevelES30 = 2,
    kGLContextLevelES31 = 3,
    kGLContextLevelES31AEP = 4,
    kGLContextLevelGL32 = 5,
    kGLContextLevelGL33 = 6,
    kGLContextLevelGL40 = 7,
    kGLContextLevelGL41 = 8,
    kGLContextLevelGL42 = 9,
    kGLContextLevelGL43 = 10,
    kGLContextLevelGL44 = 11,
    kGLContextLevelGL45 = 12,
    kGLContextLevelCount = 13,
};

// Ranges are unsigned differences, so level 0 falls in none of them.
constexpr bool IsGLLevelInRange(uint32_t level, uint32_t first, uint32_t last)
{
    return level - first <= last - first;
}
constexpr bool IsGLESLevel(uint32_t level) { return IsGLLevelInRange(level, kGLContextLevelES20, kGLContextLevelES31AEP); }
constexpr bool IsGLDesktopLevel(uint32_t level) { return IsGLLevelInRange(level, kGLContextLevelGL32, kGLContextLevelGL45); }

struct GLLevelVersion
{
    int32_t major;
    int32_t minor;
    uint32_t shaderCapabilities;
};
// Nominal GL version and shader capability mask of a level (0.0 and 0 for
// level 0 and for levels out of range).
const GLLevelVersion& GetGLLevelVersion(uint32_t level);

// The suffix of the renderer description, from the "force-clamped" launch
// option's table when it is given.
const char* GetContextLevelName(uint32_t level);
const char* GetContextLevelName(uint32_t level, bool clamped);

// The level a driver of this version supports for a request: ES requests map
// 2.x to ES 2.0, 3.0 to ES 3.0 and anything newer to the top level; desktop
// requests map 3.0-3.2 to GL 3.2, 3.3+ to GL 3.3, 4.x to its level and any
// other major to the top level. The caller keeps the lower of the two.
uint32_t SupportedGLContextLevel(uint32_t requested, int32_t major, int32_t minor);
