#include "Runtime/Scripting/Scripting.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/Thread.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

// --- objects and wrappers ---------------------------------------------------------

ScriptingObjectPtr ScriptingNewObject(ScriptingClassPtr klass)
{
    return sys::RuntimeNewObject(klass, nullptr);
}

ScriptingObjectPtr ScriptingNewWrapper(ScriptingClassPtr klass, Object* native)
{
    ScriptingObjectPtr object = ScriptingNewObject(klass);
    return object != nullptr ? ScriptingConnectWrapper(object, native) : nullptr;
}

ScriptingObjectPtr ScriptingNewObjectAndConstruct(ScriptingClassPtr klass, ScriptingExceptionPtr* exception)
{
    ScriptingObjectPtr object = sys::RuntimeNewObject(klass, exception);
    if (object != nullptr)
        sys::RuntimeRunDefaultConstructor(object, exception);
    return object;
}

ScriptingObjectPtr ScriptingNewWrapperAndConstruct(ScriptingClassPtr klass, Object* native,
                                                   ScriptingExceptionPtr* exception)
{
    ScriptingObjectPtr object = sys::RuntimeNewObject(klass, exception);
    if (object == nullptr)
        return nullptr;
    ScriptingObjectPtr bound = ScriptingConnectWrapper(object, native);
    sys::RuntimeRunDefaultConstructor(object, exception);
    return bound;
}

ScriptingObjectPtr ScriptingNewObjectAndConstructLogged(ScriptingClassPtr klass)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr object = ScriptingNewObjectAndConstruct(klass, &exception);
    if (exception != nullptr)
        ScriptingLogException(exception, 0, nullptr, true);
    return object;
}

ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object)
{
    return object != nullptr ? object->GetClass() : nullptr;
}

ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method)
{
    return sys::RuntimeObjectGetVirtualMethod(object, method);
}

void* ScriptingUnboxData(ScriptingObjectPtr boxed)
{
    return sys::Unbox(boxed);
}

int32_t ScriptingObjectGetInstanceID(ScriptingObjectPtr object)
{
    Object* native = static_cast<Object*>(ScriptingObjectGetCachedPtr(object));
    return native != nullptr ? native->GetInstanceID() : 0;
}

ScriptingObjectPtr ScriptingWrapperForObject(Object* native)
{
    if (native == nullptr)
        return nullptr;
    if (ScriptingObjectPtr held = native->GetScriptingHandle().Resolve())
        return held;
    if (native->IsScriptBehaviour())
        return nullptr;
    // The table is filled so that the type's own entry normally answers.
    for (const TypeRecord* type = GetTypeRecordByRuntimeIndex(native->GetRuntimeTypeIndex()); type != nullptr;
         type = type->base)
        if (ScriptingClassPtr klass = ScriptingManagerWrapperClassForType(type->runtimeTypeIndex))
            return ScriptingNewWrapper(klass, native);
    return nullptr;
}

ScriptingObjectPtr ScriptingWrapperForInstanceID(int32_t instanceID)
{
    return instanceID == 0 ? nullptr : ScriptingWrapperForObject(PPtr<Object>::Resolve(instanceID));
}

ScriptingObjectPtr ScriptingConnectWrapper(ScriptingObjectPtr object, Object* native)
{
    Mutex::AutoLock lock(ObjectRegistry::Get()->GetLock());
    if (ScriptingObjectPtr existing = native->GetScriptingHandle().Resolve())
        return existing;
    ScriptingObjectSetCachedPtr(object, native);
    native->SetManagedWrapper(object);
    return object;
}

ScriptingObjectPtr ScriptingGetOrCreateHolderWrapper(void* structure, ScriptingClassPtr klass)
{
    if (structure == nullptr)
        return nullptr;
    ScriptingGCHandle& holder = *static_cast<ScriptingGCHandle*>(structure);
    if (holder.HasHandle())
    {
        if (ScriptingObjectPtr held = holder.Resolve())
            return held;
        holder.Release();
    }
    ScriptingObjectPtr object = ScriptingNewObject(klass);
    if (object == nullptr)
        return nullptr;
    holder.AcquireStrong(object);
    ScriptingObjectSetCachedPtr(object, structure);
    return object;
}

// --- strings ---------------------------------------------------------------------------

ScriptingStringPtr ScriptingStringNew(const char* utf8)
{
    return sys::String::NewUTF8(utf8);
}

ScriptingStringPtr ScriptingStringFromUTF8(const char* bytes, size_t byteCount)
{
    return sys::String::NewUTF8(bytes, byteCount);
}

const char16_t* ScriptingStringChars(ScriptingStringPtr string)
{
    return string != nullptr ? string->Chars() : nullptr;
}

int32_t ScriptingStringLength(ScriptingStringPtr string)
{
    return string != nullptr ? string->Length() : 0;
}

core::string ScriptingStringToCore(ScriptingStringPtr string)
{
    core::string result(kMemString);
    if (string == nullptr || string->Length() == 0)
        return result;
    // 4 bytes per unit: on the stack up to 499 units, else temporary memory.
    constexpr int32_t kStackUnits = 499;
    char stack[kStackUnits * 4];
    const size_t capacity = static_cast<size_t>(string->Length()) * 4;
    char* buffer = string->Length() <= kStackUnits ? stack : static_cast<char*>(BRUME_MALLOC(kMemTempAlloc, capacity));
    size_t written = 0;
    if (sys::ConvertUTF16ToUTF8(string->Chars(), string->Length(), buffer, &written))
        result.assign(buffer, written);
    if (buffer != stack)
        BRUME_FREE(kMemTempAlloc, buffer);
    return result;
}

core::string ScriptingStringToCoreString(const ScriptingStringPtr& string)
{
    return ScriptingStringToCore(string);
}

// --- arrays ------------------------------------------------------------------------------

ScriptingArrayPtr ScriptingNewArray(ScriptingClassPtr elementClass, int32_t, uintptr_t length)
{
    return sys::RuntimeArrayNew(elementClass, length);
}

ScriptingClassPtr ScriptingNewArrayClass(ScriptingClassPtr elementClass, int32_t rank)
{
    return sys::RuntimeArrayClassGet(elementClass, rank);
}

uintptr_t ScriptingArrayLength(ScriptingArrayPtr array)
{
    return array != nullptr ? array->Length() : 0;
}

void* ScriptingArrayElementAddress(ScriptingArrayPtr array, uintptr_t index, int32_t elementSize)
{
    return reinterpret_cast<char*>(array) + 32 + index * static_cast<uintptr_t>(elementSize);
}

void ScriptingArraySetRef(ScriptingArrayPtr array, uintptr_t index, ScriptingObjectPtr object)
{
    array->SetRef(index, object);
}

ScriptingObjectPtr ScriptingArrayGetRef(ScriptingArrayPtr array, uintptr_t index)
{
    return array->GetRef(index);
}

ScriptingArrayPtr ScriptingNewObjectArray(ScriptingObjectPtr const* objects, uintptr_t count,
                                          ScriptingClassPtr elementClass)
{
    ScriptingArrayPtr array = sys::RuntimeArrayNew(elementClass, count);
    if (array != nullptr)
        for (uintptr_t i = 0; i < count; ++i)
            array->SetRef(i, objects[i]);
    return array;
}

// --- classes, methods, fields, types -----------------------------------------------------

namespace
{
bool Has(const std::vector<sys::ScriptClass*>& attributes, ScriptingClassPtr attribute)
{
    for (sys::ScriptClass* klass : attributes)
        if (klass->IsSubclassOf(attribute, false))
            return true;
    return false;
}
} // namespace

const char* ScriptingClassGetName(ScriptingClassPtr klass) { return klass->name; }
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass) { return klass->nameSpace; }
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass) { return klass->parent; }
ScriptingClassPtr ScriptingClassGetDeclaringClass(ScriptingClassPtr klass) { return klass->declaringClass; }
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass) { return klass->image; }
const char* ScriptingClassGetAssemblyName(ScriptingClassPtr klass)
{
    return klass->image != nullptr ? klass->image->assemblyName : "";
}
uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass) { return klass->flags; }
bool ScriptingClassIsValueType(ScriptingClassPtr klass) { return klass->IsValueType(); }
bool ScriptingClassIsEnum(ScriptingClassPtr klass) { return (klass->kind & sys::kKindEnum) != 0; }
bool ScriptingClassIsAbstract(ScriptingClassPtr klass) { return (klass->flags & sys::kClassAbstract) != 0; }
bool ScriptingClassIsInterface(ScriptingClassPtr klass)
{
    return klass->IsInterface() || (klass->kind & sys::kKindGenericParameter) != 0;
}
bool ScriptingClassIsGenericDefinition(ScriptingClassPtr klass)
{
    return (klass->kind & sys::kKindGenericDefinition) != 0;
}
bool ScriptingClassIsGenericInstance(ScriptingClassPtr klass) { return (klass->kind & sys::kKindGenericInstance) != 0; }
int32_t ScriptingClassGetInstanceSize(ScriptingClassPtr klass) { return klass->instanceSize; }
int32_t ScriptingClassGetValueSize(ScriptingClassPtr klass) { return sys::RuntimeClassValueSize(klass); }
int32_t ScriptingClassGetArrayElementSize(ScriptingClassPtr klass)
{
    return klass->elementClass != nullptr ? klass->elementClass->valueSize : 0;
}
ScriptingClassPtr ScriptingClassGetElementType(ScriptingClassPtr klass) { return klass->elementClass; }
ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass) { return &klass->byValue; }
ScriptingObjectPtr ScriptingClassGetSystemType(ScriptingClassPtr klass)
{
    return klass != nullptr ? sys::RuntimeClassGetSystemType(klass) : nullptr;
}
ScriptingClassPtr ScriptingClassFromSystemType(ScriptingObjectPtr systemType)
{
    if (systemType == nullptr || !systemType->IsInstanceOf(sys::TypeObject::StaticClass()))
        return nullptr;
    return static_cast<sys::TypeObject*>(systemType)->Class();
}
ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type) { return type != nullptr ? type->klass : nullptr; }
ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name)
{
    return sys::RuntimeClassFromName(image, nameSpace, name);
}
bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attribute)
{
    return Has(klass->attributes, attribute);
}
void ScriptingClassGetMethods(ScriptingClassPtr klass, dynamic_array<ScriptingMethodPtr>& out)
{
    for (sys::ScriptMethod* method : klass->methods)
        out.push_back(method);
}
void ScriptingClassGetFields(ScriptingClassPtr klass, dynamic_array<ScriptingFieldPtr>& out)
{
    for (sys::ScriptField* field : klass->fields)
        out.push_back(field);
}
void ScriptingClassGetNestedTypes(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out)
{
    for (sys::ScriptClass* nested : klass->nested)
        out.push_back(nested);
}
ScriptingFieldPtr ScriptingClassGetField(ScriptingClassPtr klass, const char* name) { return klass->FindField(name); }
ScriptingImagePtr ScriptingGetCorlibImage() { return sys::RuntimeGetCorlib(); }
bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr other)
{
    return klass != nullptr && klass->IsSubclassOf(other, true);
}
bool ScriptingClassHasParent(ScriptingClassPtr klass, ScriptingClassPtr other)
{
    return klass != nullptr && klass->IsSubclassOf(other, false);
}

const char* ScriptingMethodGetName(ScriptingMethodPtr method) { return method->name; }
ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr method) { return method->klass; }
int32_t ScriptingMethodGetParamCount(ScriptingMethodPtr method) { return method->ParameterCount(); }
ScriptingTypePtr ScriptingMethodGetParamType(ScriptingMethodPtr method, int32_t index)
{
    return index >= 0 && index < method->ParameterCount() ? method->parameters[index] : nullptr;
}
ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method) { return method->returnType; }
bool ScriptingMethodIsInstance(ScriptingMethodPtr method) { return !method->IsStatic(); }
bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attribute)
{
    return Has(method->attributes, attribute);
}

const char* ScriptingFieldGetName(ScriptingFieldPtr field) { return field->name; }
ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field) { return field->parent; }
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field) { return field->type; }
int32_t ScriptingFieldGetOffset(ScriptingFieldPtr field) { return field->offset; }
uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field) { return field->flags; }
bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attribute)
{
    return Has(field->attributes, attribute);
}

int32_t ScriptingTypeGetKind(ScriptingTypePtr type) { return type->kind; }
ScriptingClassPtr ScriptingTypeGetClassOrElementClass(ScriptingTypePtr type)
{
    if (type->kind == sys::kTypeSZArray && type->klass != nullptr)
        return type->klass->elementClass;
    return type->klass;
}
char* ScriptingTypeGetName(ScriptingTypePtr type)
{
    std::string name;
    if (type->klass != nullptr)
    {
        if (type->klass->nameSpace[0] != '\0')
            name = std::string(type->klass->nameSpace) + ".";
        name += type->klass->name;
    }
    if (type->byRef)
        name += "&";
    return strdup(name.c_str());
}

// --- runtime-wide -------------------------------------------------------------------------

ScriptingDomainPtr ScriptingGetRootDomain() { return sys::RuntimeDomainGet(); }
void ScriptingAttachThread(ScriptingDomainPtr domain) { sys::RuntimeThreadAttach(domain); }
bool ScriptingIsThreadAttached() { return sys::RuntimeThreadCurrent() != nullptr; }
void ScriptingAttachCurrentThreadIfNeeded(ScriptingDomainPtr domain)
{
    if (!Thread::IsMainThread() && !ScriptingIsThreadAttached())
        ScriptingAttachThread(domain);
}
void ScriptingCollectGarbage() { sys::RuntimeGarbageCollect(); }
void*& ScriptingThreadValue() { return sys::RuntimeThreadSlot(); }

struct ScriptingLivenessState
{
    sys::LivenessState* state;
};
ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClassPtr filter, int32_t maxCount,
                                               ScriptingLivenessCallback callback, void* userData,
                                               void (*stopWorld)(), void (*startWorld)())
{
    return new ScriptingLivenessState{
        sys::RuntimeLivenessBegin(filter, maxCount, callback, userData, stopWorld, startWorld)};
}
void ScriptingLivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state)
{
    sys::RuntimeLivenessFromRoot(root, state->state);
}
void ScriptingLivenessFromStatics(ScriptingLivenessState* state) { sys::RuntimeLivenessFromStatics(state->state); }
void ScriptingLivenessEnd(ScriptingLivenessState* state)
{
    sys::RuntimeLivenessEnd(state->state);
    delete state;
}

// --- exceptions -------------------------------------------------------------------------------

namespace
{
constexpr size_t kMessageBufferSize = 5120;

ScriptingExceptionPtr CreateFormatted(const char* nameSpace, const char* name, const char* format, va_list arguments)
{
    char message[kMessageBufferSize];
    ScriptingFormatExceptionMessage(message, sizeof(message), format, arguments);
    return sys::RuntimeNewException(sys::RuntimeGetCorlib(), nameSpace, name, message);
}
} // namespace

void ScriptingFormatExceptionMessage(char* buffer, size_t size, const char* format, va_list arguments)
{
    const int length = std::vsnprintf(buffer, size, format, arguments);
    if (length < 0)
    {
        buffer[0] = '\0';
        return;
    }
    if (static_cast<size_t>(length) < size)
        return;
    // Cut: step back over continuation bytes to the lead byte of the cut
    // character, then keep it only when it is complete.
    size_t end = size - 1;
    size_t lead = end;
    while (lead > 0 && (static_cast<unsigned char>(buffer[lead - 1]) & 0xc0) == 0x80)
        --lead;
    if (lead > 0)
    {
        const unsigned char c = static_cast<unsigned char>(buffer[lead - 1]);
        const size_t need = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 1;
        if (end - (lead - 1) < need)
            end = lead - 1;
    }
    buffer[end] = '\0';
}

#define BRUME_CREATE_FORMATTED(nameSpace, name)                                                                        \
    va_list arguments;                                                                                                 \
    va_start(arguments, format);                                                                                       \
    ScriptingExceptionPtr exception = CreateFormatted(nameSpace, name, format, arguments);                             \
    va_end(arguments);

ScriptingExceptionPtr ScriptingCreateException(const char* nameSpace, const char* name, const char* format, ...)
{
    BRUME_CREATE_FORMATTED(nameSpace, name)
    return exception;
}
ScriptingExceptionPtr ScriptingCreateArgumentException(const char* format, ...)
{
    BRUME_CREATE_FORMATTED("System", "ArgumentException")
    return exception;
}
ScriptingExceptionPtr ScriptingCreateNullReferenceExceptionFormat(const char* format, ...)
{
    BRUME_CREATE_FORMATTED("System", "NullReferenceException")
    return exception;
}
ScriptingExceptionPtr ScriptingCreateInvalidOperationException(const char* format, ...)
{
    BRUME_CREATE_FORMATTED("System", "InvalidOperationException")
    return exception;
}
ScriptingExceptionPtr ScriptingCreateIndexOutOfRangeException(const char* format, ...)
{
    BRUME_CREATE_FORMATTED("System", "IndexOutOfRangeException")
    return exception;
}
ScriptingExceptionPtr ScriptingCreateNullReferenceException()
{
    return sys::RuntimeNewException(sys::RuntimeGetCorlib(), "System", "NullReferenceException", "");
}
ScriptingExceptionPtr ScriptingCreateArgumentNullException(const char* parameterName)
{
    return sys::RuntimeNewArgumentNullException(parameterName);
}
ScriptingExceptionPtr ScriptingCreateBrumeException(const char* format, ...)
{
    char message[kMessageBufferSize];
    va_list arguments;
    va_start(arguments, format);
    ScriptingFormatExceptionMessage(message, sizeof(message), format, arguments);
    va_end(arguments);
    if (ScriptingImagePtr core = ScriptingManagerImageOfAssembly("BrumeEngine.CoreModule.dll"))
        if (ScriptingExceptionPtr exception =
                sys::RuntimeNewException(core, "BrumeEngine", "BrumeException", message))
            return exception;
    return sys::RuntimeNewException(sys::RuntimeGetCorlib(), "System", "InvalidOperationException", message);
}

void ScriptingRaiseException(ScriptingExceptionPtr exception)
{
    sys::Raise(exception);
}
void ScriptingRaiseSystemException(const char* name, const char* format, ...)
{
    BRUME_CREATE_FORMATTED("System", name)
    ScriptingRaiseException(exception);
}
void ScriptingRaiseNullReferenceException()
{
    ScriptingRaiseException(ScriptingCreateNullReferenceException());
}
void ScriptingRaiseNullReferenceExceptionFormat(const char* format, ...)
{
    BRUME_CREATE_FORMATTED("System", "NullReferenceException")
    ScriptingRaiseException(exception);
}
void ScriptingRaiseArgumentException(const char* format, ...)
{
    BRUME_CREATE_FORMATTED("System", "ArgumentException")
    ScriptingRaiseException(exception);
}
void ScriptingRaiseArgumentNullException(const char* parameterName)
{
    ScriptingRaiseException(ScriptingCreateArgumentNullException(parameterName));
}
void ScriptingRaiseBrumeException(const char* format, ...)
{
    char message[kMessageBufferSize];
    va_list arguments;
    va_start(arguments, format);
    ScriptingFormatExceptionMessage(message, sizeof(message), format, arguments);
    va_end(arguments);
    ScriptingRaiseException(ScriptingCreateBrumeException("%s", message));
}
#undef BRUME_CREATE_FORMATTED
