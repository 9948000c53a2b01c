#include "scripting-api/Core/SystemInfo.h"

#include "platform/scripting-runtime/EnumInfo.h"
#include "platform/scripting-runtime/InternalCall.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/Bindings.h"

namespace BrumeEngine
{
namespace
{
#define BRUME_SYSTEM_INFO_CALL(name) "BrumeEngine.SystemInfo::" name
constinit sys::InternalCall<sys::String*()> s_OperatingSystem{BRUME_SYSTEM_INFO_CALL("GetOperatingSystem()")};
constinit sys::InternalCall<int32_t()> s_OperatingSystemFamily{BRUME_SYSTEM_INFO_CALL("GetOperatingSystemFamily()")};
constinit sys::InternalCall<sys::String*()> s_DeviceUniqueIdentifier{
    BRUME_SYSTEM_INFO_CALL("GetDeviceUniqueIdentifier()")};
constinit sys::InternalCall<sys::String*()> s_DeviceModel{BRUME_SYSTEM_INFO_CALL("GetDeviceModel()")};
constinit sys::InternalCall<int32_t()> s_GraphicsDeviceType{BRUME_SYSTEM_INFO_CALL("GetGraphicsDeviceType()")};
constinit sys::InternalCall<bool()> s_GraphicsUVStartsAtTop{BRUME_SYSTEM_INFO_CALL("GetGraphicsUVStartsAtTop()")};
constinit sys::InternalCall<int32_t()> s_GraphicsShaderLevel{BRUME_SYSTEM_INFO_CALL("GetGraphicsShaderLevel()")};
constinit sys::InternalCall<bool()> s_SupportsMotionVectors{BRUME_SYSTEM_INFO_CALL("SupportsMotionVectors()")};
constinit sys::InternalCall<bool()> s_Supports3DRenderTextures{BRUME_SYSTEM_INFO_CALL("Supports3DRenderTextures()")};
constinit sys::InternalCall<int32_t()> s_CopyTextureSupport{BRUME_SYSTEM_INFO_CALL("GetCopyTextureSupport()")};
constinit sys::InternalCall<bool()> s_SupportsComputeShaders{BRUME_SYSTEM_INFO_CALL("SupportsComputeShaders()")};
constinit sys::InternalCall<int32_t()> s_SupportedRenderTargetCount{
    BRUME_SYSTEM_INFO_CALL("SupportedRenderTargetCount()")};
constinit sys::InternalCall<bool()> s_UsesReversedZBuffer{BRUME_SYSTEM_INFO_CALL("UsesReversedZBuffer()")};
constinit sys::InternalCall<bool(RenderTextureFormat)> s_HasRenderTextureNative{
    BRUME_SYSTEM_INFO_CALL("HasRenderTextureNative(BrumeEngine.RenderTextureFormat)")};
constinit sys::InternalCall<bool(TextureFormat)> s_SupportsTextureFormatNative{
    BRUME_SYSTEM_INFO_CALL("SupportsTextureFormatNative(BrumeEngine.TextureFormat)")};
constinit sys::InternalCall<bool(int32_t, int32_t)> s_IsFormatSupported{BRUME_SYSTEM_INFO_CALL(
    "IsFormatSupported(BrumeEngine.Experimental.Rendering.GraphicsFormat,"
    "BrumeEngine.Experimental.Rendering.FormatUsage)")};
#undef BRUME_SYSTEM_INFO_CALL

template <class E>
void DescribeEnum(sys::ClassBuilder<E>& c, std::initializer_list<int64_t> values)
{
    c.Field("value__", &E::value).Kind(sys::kKindEnum);
    c.Class().parent = sys::RuntimeCorlibClass("System", "Enum");
    c.Class().elementClass = sys::ValueClass<int32_t>::Get();
    sys::RuntimeEnumSetValues(&c.Class(), values);
}
} // namespace

sys::String* SystemInfo::get_operatingSystem()
{
    return s_OperatingSystem();
}
int32_t SystemInfo::get_operatingSystemFamily()
{
    return s_OperatingSystemFamily();
}
sys::String* SystemInfo::get_deviceUniqueIdentifier()
{
    return s_DeviceUniqueIdentifier();
}
sys::String* SystemInfo::get_deviceModel()
{
    return s_DeviceModel();
}
int32_t SystemInfo::get_graphicsDeviceType()
{
    return s_GraphicsDeviceType();
}
bool SystemInfo::get_graphicsUVStartsAtTop()
{
    return s_GraphicsUVStartsAtTop();
}
int32_t SystemInfo::get_graphicsShaderLevel()
{
    return s_GraphicsShaderLevel();
}
bool SystemInfo::get_supportsMotionVectors()
{
    return s_SupportsMotionVectors();
}
bool SystemInfo::get_supports3DRenderTextures()
{
    return s_Supports3DRenderTextures();
}
int32_t SystemInfo::get_copyTextureSupport()
{
    return s_CopyTextureSupport();
}
bool SystemInfo::get_supportsComputeShaders()
{
    return s_SupportsComputeShaders();
}
int32_t SystemInfo::get_supportedRenderTargetCount()
{
    return s_SupportedRenderTargetCount();
}
bool SystemInfo::get_usesReversedZBuffer()
{
    return s_UsesReversedZBuffer();
}

bool SystemInfo::IsValidEnumValue(sys::Object* value)
{
    return sys::RuntimeEnumIsDefined(value);
}

bool SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat format)
{
    if (!IsValidEnumValue(sys::Box(format)))
        RaiseArgumentException("Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
    return s_HasRenderTextureNative(format);
}

bool SystemInfo::SupportsTextureFormat(TextureFormat format)
{
    if (!IsValidEnumValue(sys::Box(format)))
        RaiseArgumentException("Failed SupportsTextureFormat; format is not a valid TextureFormat");
    return s_SupportsTextureFormatNative(format);
}

bool SystemInfo::IsFormatSupported(int32_t format, int32_t usage)
{
    return s_IsFormatSupported(format, usage);
}
} // namespace BrumeEngine

using namespace BrumeEngine;
namespace
{
constexpr const char* kCoreModule = "BrumeEngine.CoreModule.dll";
}
BRUME_SCRIPT_VALUE_TYPE_IMPL(TextureFormat, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<TextureFormat>& c) {
    DescribeEnum(c, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                     21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 41, 42, 43, 44, 45, 46,
                     47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65});
})
BRUME_SCRIPT_VALUE_TYPE_IMPL(RenderTextureFormat, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<RenderTextureFormat>& c) {
    DescribeEnum(c, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                     14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27});
})
BRUME_SCRIPT_CLASS_IMPL(SystemInfo, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<SystemInfo>& c) {
    c.Flags(sys::kClassSealed | sys::kClassAbstract)
        .Method("get_operatingSystem", &SystemInfo::get_operatingSystem)
        .Method("get_operatingSystemFamily", &SystemInfo::get_operatingSystemFamily)
        .Method("get_deviceUniqueIdentifier", &SystemInfo::get_deviceUniqueIdentifier)
        .Method("get_deviceModel", &SystemInfo::get_deviceModel)
        .Method("get_graphicsDeviceType", &SystemInfo::get_graphicsDeviceType)
        .Method("get_graphicsUVStartsAtTop", &SystemInfo::get_graphicsUVStartsAtTop)
        .Method("get_graphicsShaderLevel", &SystemInfo::get_graphicsShaderLevel)
        .Method("get_supportsMotionVectors", &SystemInfo::get_supportsMotionVectors)
        .Method("get_supports3DRenderTextures", &SystemInfo::get_supports3DRenderTextures)
        .Method("get_copyTextureSupport", &SystemInfo::get_copyTextureSupport)
        .Method("get_supportsComputeShaders", &SystemInfo::get_supportsComputeShaders)
        .Method("get_supportedRenderTargetCount", &SystemInfo::get_supportedRenderTargetCount)
        .Method("get_usesReversedZBuffer", &SystemInfo::get_usesReversedZBuffer)
        .Method("IsValidEnumValue", &SystemInfo::IsValidEnumValue)
        .Method("SupportsRenderTextureFormat", &SystemInfo::SupportsRenderTextureFormat)
        .Method("SupportsTextureFormat", &SystemInfo::SupportsTextureFormat)
        .Method("IsFormatSupported", &SystemInfo::IsFormatSupported);
})
