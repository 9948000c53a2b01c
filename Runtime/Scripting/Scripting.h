#pragma once
// The engine's one vocabulary for scripting objects, classes, methods,
// fields, strings, arrays and exceptions, over the scripting runtime
// (platform/scripting-runtime). Wrappers tie native engine objects to their
// scripting objects.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;

// --- objects and wrappers ---------------------------------------------------------
ScriptingObjectPtr ScriptingNewObject(ScriptingClassPtr klass);
ScriptingObjectPtr ScriptingNewWrapper(ScriptingClassPtr klass, Object* native);
// A constructor exception goes to the slot; a throwing constructor makes no
// object (null).
ScriptingObjectPtr ScriptingNewObjectAndConstruct(ScriptingClassPtr klass, ScriptingExceptionPtr* exception);
ScriptingObjectPtr ScriptingNewWrapperAndConstruct(ScriptingClassPtr klass, Object* native,
                                                   ScriptingExceptionPtr* exception);
// A constructor exception is logged.
ScriptingObjectPtr ScriptingNewObjectAndConstructLogged(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object);
ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method);
void* ScriptingUnboxData(ScriptingObjectPtr boxed);
int32_t ScriptingObjectGetInstanceID(ScriptingObjectPtr object);
// The wrapper of a native object, made on first request from the script
// manager's class for its type; null for script behaviours without one.
ScriptingObjectPtr ScriptingWrapperForObject(Object* native);
ScriptingObjectPtr ScriptingWrapperForInstanceID(int32_t instanceID);
// Binds under the object-registry mutex; an already wrapped native object
// keeps its wrapper (returned) and the new object stays unbound.
ScriptingObjectPtr ScriptingConnectWrapper(ScriptingObjectPtr object, Object* native);
// `structure` starts with a ScriptingGCHandle.
ScriptingObjectPtr ScriptingGetOrCreateHolderWrapper(void* structure, ScriptingClassPtr klass);

// Answered by the script manager (Runtime/Mono): the wrapper class of a
// native type (null: none), and the image of a loaded assembly by its listed
// name (null: not loaded).
ScriptingClassPtr ScriptingManagerWrapperClassForType(uint32_t runtimeTypeIndex);
ScriptingImagePtr ScriptingManagerImageOfAssembly(const char* assemblyName);

// --- strings --------------------------------------------------------------------------
ScriptingStringPtr ScriptingStringNew(const char* utf8);
ScriptingStringPtr ScriptingStringFromUTF8(const char* bytes, size_t byteCount);
const char16_t* ScriptingStringChars(ScriptingStringPtr string);
int32_t ScriptingStringLength(ScriptingStringPtr string); // 0 for null
// UTF-8 engine string; empty for null or an illegal UTF-16 sequence.
core::string ScriptingStringToCore(ScriptingStringPtr string);
core::string ScriptingStringToCoreString(const ScriptingStringPtr& string);

// --- arrays -------------------------------------------------------------------------------
ScriptingArrayPtr ScriptingNewArray(ScriptingClassPtr elementClass, int32_t elementSize, uintptr_t length);
ScriptingClassPtr ScriptingNewArrayClass(ScriptingClassPtr elementClass, int32_t rank);
uintptr_t ScriptingArrayLength(ScriptingArrayPtr array);
void* ScriptingArrayElementAddress(ScriptingArrayPtr array, uintptr_t index, int32_t elementSize);
// Reference elements (no bounds check).
void ScriptingArraySetRef(ScriptingArrayPtr array, uintptr_t index, ScriptingObjectPtr object);
ScriptingObjectPtr ScriptingArrayGetRef(ScriptingArrayPtr array, uintptr_t index);
ScriptingArrayPtr ScriptingNewObjectArray(ScriptingObjectPtr const* objects, uintptr_t count,
                                          ScriptingClassPtr elementClass);

// --- classes, methods, fields, types -----------------------------------------------------
const char* ScriptingClassGetName(ScriptingClassPtr klass);
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetDeclaringClass(ScriptingClassPtr klass);
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass);
const char* ScriptingClassGetAssemblyName(ScriptingClassPtr klass);
uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass);
bool ScriptingClassIsValueType(ScriptingClassPtr klass);
bool ScriptingClassIsEnum(ScriptingClassPtr klass);
bool ScriptingClassIsAbstract(ScriptingClassPtr klass);
bool ScriptingClassIsInterface(ScriptingClassPtr klass); // generic parameters too
bool ScriptingClassIsGenericDefinition(ScriptingClassPtr klass);
bool ScriptingClassIsGenericInstance(ScriptingClassPtr klass);
int32_t ScriptingClassGetInstanceSize(ScriptingClassPtr klass);
int32_t ScriptingClassGetValueSize(ScriptingClassPtr klass);
int32_t ScriptingClassGetArrayElementSize(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetElementType(ScriptingClassPtr klass);
ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass);
ScriptingObjectPtr ScriptingClassGetSystemType(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassFromSystemType(ScriptingObjectPtr systemType);
ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type);
ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name);
bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attribute);
void ScriptingClassGetMethods(ScriptingClassPtr klass, dynamic_array<ScriptingMethodPtr>& out);
void ScriptingClassGetFields(ScriptingClassPtr klass, dynamic_array<ScriptingFieldPtr>& out);
void ScriptingClassGetNestedTypes(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out);
ScriptingFieldPtr ScriptingClassGetField(ScriptingClassPtr klass, const char* name);
ScriptingImagePtr ScriptingGetCorlibImage();
bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr other);
bool ScriptingClassHasParent(ScriptingClassPtr klass, ScriptingClassPtr other);

const char* ScriptingMethodGetName(ScriptingMethodPtr method);
ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr method);
int32_t ScriptingMethodGetParamCount(ScriptingMethodPtr method);
ScriptingTypePtr ScriptingMethodGetParamType(ScriptingMethodPtr method, int32_t index);
ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method);
bool ScriptingMethodIsInstance(ScriptingMethodPtr method);
bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attribute);

const char* ScriptingFieldGetName(ScriptingFieldPtr field);
ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field);
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field);
int32_t ScriptingFieldGetOffset(ScriptingFieldPtr field);
uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field);
bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attribute);

int32_t ScriptingTypeGetKind(ScriptingTypePtr type);
ScriptingClassPtr ScriptingTypeGetClassOrElementClass(ScriptingTypePtr type);
// A new C string the caller frees with free().
char* ScriptingTypeGetName(ScriptingTypePtr type);

// --- runtime-wide ---------------------------------------------------------------------------
ScriptingDomainPtr ScriptingGetRootDomain();
void ScriptingAttachThread(ScriptingDomainPtr domain);
bool ScriptingIsThreadAttached();
// Attaches unless on the main thread or already attached.
void ScriptingAttachCurrentThreadIfNeeded(ScriptingDomainPtr domain);
// A safe point: frees every unreferenced scripting object.
void ScriptingCollectGarbage();
// The calling thread's attach record (the after-load queue clears it around
// its calls).
void*& ScriptingThreadValue();

struct ScriptingLivenessState;
typedef void (*ScriptingLivenessCallback)(ScriptingObjectPtr* objects, int32_t count, void* userData);
ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClassPtr filter, int32_t maxCount,
                                               ScriptingLivenessCallback callback, void* userData,
                                               void (*stopWorld)(), void (*startWorld)());
void ScriptingLivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state);
void ScriptingLivenessFromStatics(ScriptingLivenessState* state);
void ScriptingLivenessEnd(ScriptingLivenessState* state);

// --- exceptions -------------------------------------------------------------------------------
// Messages are printf formats, cut to 5,119 bytes on a UTF-8 character
// boundary. Dynamic text goes through "%s".
#define BRUME_SCRIPTING_FORMAT(f) __attribute__((format(printf, f, f + 1)))
ScriptingExceptionPtr ScriptingCreateException(const char* nameSpace, const char* name, const char* format, ...)
    BRUME_SCRIPTING_FORMAT(3);
ScriptingExceptionPtr ScriptingCreateArgumentException(const char* format, ...) BRUME_SCRIPTING_FORMAT(1);
ScriptingExceptionPtr ScriptingCreateNullReferenceExceptionFormat(const char* format, ...) BRUME_SCRIPTING_FORMAT(1);
ScriptingExceptionPtr ScriptingCreateInvalidOperationException(const char* format, ...) BRUME_SCRIPTING_FORMAT(1);
ScriptingExceptionPtr ScriptingCreateIndexOutOfRangeException(const char* format, ...) BRUME_SCRIPTING_FORMAT(1);
ScriptingExceptionPtr ScriptingCreateNullReferenceException();
ScriptingExceptionPtr ScriptingCreateArgumentNullException(const char* parameterName);
// BrumeEngine.BrumeException of "BrumeEngine.CoreModule.dll"; without that
// assembly an InvalidOperationException with the same message.
ScriptingExceptionPtr ScriptingCreateBrumeException(const char* format, ...) BRUME_SCRIPTING_FORMAT(1);

// Raising throws the runtime's C++ carrier: only from code the runtime
// invoked (an internal call or a scripting method), after releasing
// temporaries.
[[noreturn]] void ScriptingRaiseException(ScriptingExceptionPtr exception);
[[noreturn]] void ScriptingRaiseSystemException(const char* name, const char* format, ...) BRUME_SCRIPTING_FORMAT(2);
[[noreturn]] void ScriptingRaiseNullReferenceException();
[[noreturn]] void ScriptingRaiseNullReferenceExceptionFormat(const char* format, ...) BRUME_SCRIPTING_FORMAT(1);
[[noreturn]] void ScriptingRaiseArgumentException(const char* format, ...) BRUME_SCRIPTING_FORMAT(1);
[[noreturn]] void ScriptingRaiseArgumentNullException(const char* parameterName);
[[noreturn]] void ScriptingRaiseBrumeException(const char* format, ...) BRUME_SCRIPTING_FORMAT(1);

// The 5,120-byte message buffer's rule, exposed for tests: vsnprintf, then
// the cut moved back to the start of a cut UTF-8 character.
void ScriptingFormatExceptionMessage(char* buffer, size_t size, const char* format, va_list arguments);
