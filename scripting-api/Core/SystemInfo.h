#pragma once
// BrumeEngine.SystemInfo: what the device and its graphics support. Every
// getter is an internal call; the format queries refuse a value that is no
// member of its enumeration before asking the engine. The natives come with
// the graphics capabilities; until then the calls raise
// MissingMethodException.
#include <cstdint>

#include "platform/scripting-runtime/ScriptCorlib.h"

namespace BrumeEngine
{
// Enumerations (32-bit values) of the texture API: texture formats (the members the engine's
// format table defines).
struct TextureFormat
{
    int32_t value = 0;
};
// Render-texture formats 0-27 (7 is the platform's default).
struct RenderTextureFormat
{
    int32_t value = 0;
};

class SystemInfo : public sys::Object
{
    BRUME_SCRIPT_CLASS(SystemInfo, sys::Object)
public:
    static sys::String* get_operatingSystem();
    static int32_t get_operatingSystemFamily();
    static sys::String* get_deviceUniqueIdentifier();
    static sys::String* get_deviceModel();
    static int32_t get_graphicsDeviceType();
    static bool get_graphicsUVStartsAtTop();
    static int32_t get_graphicsShaderLevel();
    static bool get_supportsMotionVectors();
    static bool get_supports3DRenderTextures();
    static int32_t get_copyTextureSupport();
    static bool get_supportsComputeShaders();
    static int32_t get_supportedRenderTargetCount();
    static bool get_usesReversedZBuffer();

    // A boxed enumeration value that is a member of its own enumeration.
    static bool IsValidEnumValue(sys::Object* value);
    // ArgumentException for a value that names no format.
    static bool SupportsRenderTextureFormat(RenderTextureFormat format);
    static bool SupportsTextureFormat(TextureFormat format);
    static bool IsFormatSupported(int32_t format, int32_t usage);
};
} // namespace BrumeEngine

BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::TextureFormat)
BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::RenderTextureFormat)
