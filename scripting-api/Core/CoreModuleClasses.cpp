#include "scripting-api/Core/CoreModuleClasses.h"

#include <atomic>
#include <cstring>
#include <string>

#include "Runtime/Scripting/CoreScriptingClassList.h"
#include "Runtime/Scripting/ScriptingClassProxyList.h"
#include "platform/scripting-runtime/ScriptClass.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/Application.h"
#include "scripting-api/Core/AsyncOperation.h"
#include "scripting-api/Core/BindingAttributes.h"
#include "scripting-api/Core/BrumeEvent.h"
#include "scripting-api/Core/Caching.h"
#include "scripting-api/Core/BrumeLogWriter.h"
#include "scripting-api/Core/BrumeSynchronizationContext.h"
#include "scripting-api/Core/Color.h"
#include "scripting-api/Core/Debug.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/ManagedStreamHelpers.h"
#include "scripting-api/Core/Matrix4x4.h"
#include "scripting-api/Core/MonoBehaviour.h"
#include "scripting-api/Core/Object.h"
#include "scripting-api/Core/PersistentListener.h"
#include "scripting-api/Core/Quaternion.h"
#include "scripting-api/Core/Rect.h"
#include "scripting-api/Core/RectOffset.h"
#include "scripting-api/Core/RectTransform.h"
#include "scripting-api/Core/Resources.h"
#include "scripting-api/Core/SceneManager.h"
#include "scripting-api/Core/ScriptableObject.h"
#include "scripting-api/Core/SpriteAtlasManager.h"
#include "scripting-api/Core/SystemInfo.h"
#include "scripting-api/Core/Time.h"
#include "scripting-api/Core/TouchScreenKeyboard.h"
#include "scripting-api/Core/Transform.h"
#include "scripting-api/Core/UnhandledExceptionHandler.h"
#include "scripting-api/Core/Vectors.h"
#include "scripting-api/Core/WaitForRealtimeSeconds.h"

namespace BrumeEngine
{
namespace
{
constexpr const char* kCoreModule = "BrumeEngine.CoreModule.dll";

struct ClassName
{
    const char* nameSpace;
    const char* name;
};

// Every class the core table and the core proxies name; methods name their
// class.
const ClassName kCoreClasses[] = {
#define BRUME_CORE_CLASS(field, logged, ns, name) {ns, name},
#define BRUME_CORE_METHOD(field, logged, ns, name, method) {ns, name},
    BRUME_CORE_SCRIPTING_CLASS_LIST
#undef BRUME_CORE_CLASS
#undef BRUME_CORE_METHOD
};
const struct
{
    const char* module;
    ClassName klass;
} kProxies[] = {
#define BRUME_PROXY(module, ns, name) {#module, {ns, name}},
    BRUME_SCRIPTING_PROXY_LIST
#undef BRUME_PROXY
};

// The classes this library defines, described before anything is declared
// in their place.
void DescribeDefinedClasses()
{
    Object::StaticClass();
    BrumeException::StaticClass();
    Application::StaticClass();
    BootConfigData::StaticClass();
    Component::StaticClass();
    Behaviour::StaticClass();
    MonoBehaviour::StaticClass();
    GameObject::StaticClass();
    LogHandler::StaticClass();
    ScriptLoggerBase::StaticClass();
    ScriptLogger::StaticClass();
    DebugLogHandler::StaticClass();
    Debug::StaticClass();
    ManagedStreamHelpers::StaticClass();
    InspectorHeaderAttribute::StaticClass();
    HideInInspector::StaticClass();
    ImageEffectMarkerAttribute::StaticClass();
    DocumentationExcludedAttribute::StaticClass();
    DefaultArgumentAttribute::StaticClass();
    ObjectMissingException::StaticClass();
    Resources::StaticClass();
    SceneManager::StaticClass();
    sys::ValueClass<Scene>::Get();
    Transform::StaticClass();
    Transform::Enumerator::StaticClass();
    RectTransform::StaticClass();
    ScriptableObject::StaticClass();
    SetupCoroutine::StaticClass();
    SerializeField::StaticClass();
    ISerializationCallbackReceiver::StaticClass();
    FormerlySerializedAsAttribute::StaticClass();
    RequireComponent::StaticClass();
    SelectionBaseAttribute::StaticClass();
    MovedFromAttribute::StaticClass();
    YieldInstruction::StaticClass();
    WaitForSeconds::StaticClass();
    WaitForEndOfFrame::StaticClass();
    WaitForFixedUpdate::StaticClass();
    WaitForRealtimeSeconds::StaticClass();
    Z2I::SpriteAtlasManager::StaticClass();
    UnhandledExceptionHandler::StaticClass();
    BrumeLogWriter::StaticClass();
    BrumeSynchronizationContext::StaticClass();
    Coroutine::StaticClass();
    AsyncOperation::StaticClass();
    CustomWaitInstruction::StaticClass();
    Caching::StaticClass();
    sys::ValueClass<Cache>::Get();
    sys::ValueClass<CachedAssetBundle>::Get();
    sys::ValueClass<Vector2>::Get();
    sys::ValueClass<Vector3>::Get();
    sys::ValueClass<Vector4>::Get();
    sys::ValueClass<Vector2Int>::Get();
    sys::ValueClass<Vector3Int>::Get();
    sys::ValueClass<Quaternion>::Get();
    sys::ValueClass<Plane>::Get();
    sys::ValueClass<Ray>::Get();
    sys::ValueClass<Placement>::Get();
    sys::ValueClass<Matrix4x4>::Get();
    sys::ValueClass<Hash128>::Get();
    sys::ValueClass<FrustumPlanes>::Get();
    sys::ValueClass<Color>::Get();
    sys::ValueClass<Color32>::Get();
    sys::ValueClass<Bounds>::Get();
    sys::ValueClass<Rect>::Get();
    RectOffset::StaticClass();
    sys::ValueClass<Touch>::Get();
    sys::ValueClass<TextureFormat>::Get();
    sys::ValueClass<RenderTextureFormat>::Get();
    sys::ValueClass<RangeInt>::Get();
    sys::ValueClass<TouchScreenKeyboard_InternalConstructorHelperArguments>::Get();
    SystemInfo::StaticClass();
    TouchScreenKeyboard::StaticClass();
    Events::ListenerCallBase::StaticClass();
    Events::ListenerCall::StaticClass();
    Events::BrumeEventBase::StaticClass();
    Events::BrumeEvent::StaticClass();
    Events::ListenerArguments::StaticClass();
    Events::PersistentListener::StaticClass();
    Events::PersistentListenerGroup::StaticClass();
    Bindings::BindingHeaderAttribute::StaticClass();
    Bindings::BindingMethodAttribute::StaticClass();
    Bindings::BindingFreeFunctionAttribute::StaticClass();
    Bindings::BindingPropertyAttribute::StaticClass();
    Bindings::BindingNameAttribute::StaticClass();
    Bindings::BindingConditionAttribute::StaticClass();
    Bindings::BindingTypeAttribute::StaticClass();
    Bindings::BindingStaticAccessorAttribute::StaticClass();
    Bindings::BindingClassAttribute::StaticClass();
    Bindings::BindingMarkerAttribute::StaticClass();
    Bindings::AssetExtensionAttribute::StaticClass();
    Bindings::ModuleVisibilityAttribute::StaticClass();
}

sys::ScriptClass* NewDeclaredClass(sys::ScriptImage* image, const char* nameSpace, const char* name,
                                   sys::ScriptClass* outer)
{
    sys::ScriptClass* klass = new sys::ScriptClass();
    klass->name = name;
    klass->nameSpace = nameSpace;
    klass->image = image;
    klass->parent = sys::Object::StaticClass();
    klass->byValue = {sys::kTypeClass, false, klass};
    klass->byReference = {sys::kTypeClass, true, klass};
    if (outer != nullptr)
    {
        klass->declaringClass = outer;
        outer->nested.push_back(klass);
    }
    else
    {
        sys::RuntimeImageAddClass(image, klass);
    }
    return klass;
}

// "Outer/Inner" names nested classes; the names live as long as the list.
void Declare(sys::ScriptImage* image, const char* nameSpace, const char* path)
{
    const char* slash = std::strchr(path, '/');
    if (slash == nullptr)
    {
        if (sys::RuntimeClassFromName(image, nameSpace, path) == nullptr)
            NewDeclaredClass(image, nameSpace, path, nullptr);
        return;
    }
    // Outer names are kept for the life of the process, as metadata is.
    const char* outerName = (new std::string(path, static_cast<size_t>(slash - path)))->c_str();
    sys::ScriptClass* outer = sys::RuntimeClassFromName(image, nameSpace, outerName);
    if (outer == nullptr)
        outer = NewDeclaredClass(image, nameSpace, outerName, nullptr);
    const char* inner = slash + 1;
    for (sys::ScriptClass* nested : outer->nested)
        if (std::strcmp(nested->name, inner) == 0)
            return;
    NewDeclaredClass(image, "", inner, outer);
}

std::atomic<bool> g_Registered{false};

struct Registration
{
    Registration() { RegisterCoreModuleClasses(); }
} g_Registration;
} // namespace

void RegisterCoreModuleClasses()
{
    if (g_Registered.exchange(true))
        return;
    sys::RuntimeImageGetOrCreate("BrumeEngine.dll");
    sys::ScriptImage* core = sys::RuntimeImageGetOrCreate(kCoreModule);
    DescribeDefinedClasses();
    for (const ClassName& entry : kCoreClasses)
        Declare(core, entry.nameSpace, entry.name);
    for (const auto& proxy : kProxies)
        if (std::strcmp(proxy.module, "Core") == 0)
            Declare(core, proxy.klass.nameSpace, proxy.klass.name);
}
} // namespace BrumeEngine
