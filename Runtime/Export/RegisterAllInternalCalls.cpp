// The registration list: every bound class's X-list, classes in the
// case-insensitive order of their namespace-qualified names.
#include "Runtime/Export/ApplicationBindings.h"
#include "Runtime/Export/BindingsUtility.h"
#include "Runtime/Export/CachingBindings.h"
#include "Runtime/Export/ComponentBindings.h"
#include "Runtime/Export/CullingGroupBindings.h"
#include "Runtime/Export/DebugBindings.h"
#include "Runtime/Export/DeviceSettingsBindings.h"
#include "Runtime/Export/GameObjectBindings.h"
#include "Runtime/Export/Hash128Bindings.h"
#include "Runtime/Export/MathfBindings.h"
#include "Runtime/Export/Matrix4x4Bindings.h"
#include "Runtime/Export/MonoBehaviourBindings.h"
#include "Runtime/Export/ObjectBindings.h"
#include "Runtime/Export/QuaternionBindings.h"
#include "Runtime/Export/RandomBindings.h"
#include "Runtime/Export/RectTransformBindings.h"
#include "Runtime/Export/ResourcesBindings.h"
#include "Runtime/Export/SceneManagerBindings.h"
#include "Runtime/Export/ScriptableObjectBindings.h"
#include "Runtime/Export/TextAssetBindings.h"
#include "Runtime/Export/TimeBindings.h"
#include "Runtime/Export/TransformBindings.h"
#include "Runtime/Export/UnhandledExceptionHandlerBindings.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

namespace
{
const InternalCallEntry kInternalCalls[] = {
    BRUME_APPLICATION_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_BEHAVIOUR_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_BRUME_LOG_WRITER_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_CACHE_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_CACHING_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_COMPONENT_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_COROUTINE_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_CULLING_GROUP_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_CURSOR_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_DEBUG_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_DEBUG_LOG_HANDLER_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_GAME_OBJECT_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_GRAPHICS_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_HANDHELD_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_HASH128_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_INPUT_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_MATHF_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_MATRIX4X4_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_MONO_BEHAVIOUR_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_OBJECT_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_PLAYER_PREFS_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_QUALITY_SETTINGS_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_QUATERNION_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_RANDOM_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_RECT_TRANSFORM_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_RESOURCES_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_SCENE_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_SCENE_MANAGER_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_SCREEN_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_SCRIPTABLE_OBJECT_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_TEXT_ASSET_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_TIME_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_TRANSFORM_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_UNHANDLED_EXCEPTION_HANDLER_BINDINGS(BRUME_BINDING_ENTRY)
};
} // namespace

void RegisterAllInternalCalls()
{
    for (const InternalCallEntry& entry : kInternalCalls)
        ScriptingRegisterInternalCall(entry.name, entry.function);
}

size_t GetInternalCallCount()
{
    return sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
}

const InternalCallEntry* GetInternalCalls()
{
    return kInternalCalls;
}
