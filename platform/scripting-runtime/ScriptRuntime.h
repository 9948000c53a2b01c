#pragma once
// The operations of the scripting runtime the engine's bridge calls (the
// Runtime* names): start and stop, classes and images, objects, strings and
// arrays, invocation with an exception slot, internal calls, thread attach
// and the reachability walk.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/scripting-runtime/ScriptClass.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace sys
{
class String;
class Array;
struct Domain
{
    const char* name;
};

// --- start and stop ------------------------------------------------------
// Makes the root domain and attaches the calling (main) thread.
Domain* RuntimeInitialize(const char* rootDomainName);
// Frees what is pending, detaches the main thread and forgets the domain.
void RuntimeShutdown();
Domain* RuntimeDomainGet();
void RuntimeSetCommandLineArguments(int argc, const char* const* argv);
void RuntimeSetAssembliesDirectory(const char* folder);
void RuntimeSetConfigDirectory(const char* folder);
void RuntimeSetConfigFile(const char* name);
void RuntimeSetDebuggerAgentOptions(const char* options);
void RuntimeGarbageCollect(); // a safe point

// --- threads ---------------------------------------------------------------
// A thread's record while it is attached (thread-local).
struct ThreadRecord
{
    Domain* domain;
};
ThreadRecord* RuntimeThreadAttach(Domain* domain);
void RuntimeThreadDetach();
ThreadRecord* RuntimeThreadCurrent();
// The calling thread's slot of the record (the after-load queue clears it
// around its calls).
void*& RuntimeThreadSlot();

// --- images and classes ----------------------------------------------------
ScriptImage* RuntimeGetCorlib(); // "mscorlib.dll"
// The compiled-in assembly of that name (exact, or by file name without
// folder); null when none.
ScriptImage* RuntimeAssemblyFind(const char* assemblyName);
// Top-level class by namespace and name (no nested names).
ScriptClass* RuntimeClassFromName(ScriptImage* image, const char* nameSpace, const char* name);
ScriptClass* RuntimeCorlibClass(const char* nameSpace, const char* name);
// The override the object's class uses for a virtual or interface method.
ScriptMethod* RuntimeObjectGetVirtualMethod(Object* object, ScriptMethod* method);
// Field value size: 1 bool/8-bit, 2 char/16-bit, 4, 8 references; -1 unknown.
int32_t RuntimeClassValueSize(ScriptClass* klass);
TypeObject* RuntimeClassGetSystemType(ScriptClass* klass);
// The class's attributes of the attribute type (or derived), its own first,
// then its bases' when inheriting: an array of attributeType holding a new
// instance of each (attributes carry no arguments here).
Array* RuntimeClassGetCustomAttributes(ScriptClass* klass, ScriptClass* attributeType, bool inherit);

// --- objects -----------------------------------------------------------------
// A fresh object of the class made by its C++ constructor; null for abstract
// classes. A throwing constructor makes no object: its exception goes to the
// slot (when given).
Object* RuntimeNewObject(ScriptClass* klass, Object** exception = nullptr);
// Runs a declared ".ctor" without parameters, if any.
void RuntimeRunDefaultConstructor(Object* object, Object** exception);
String* RuntimeNewString(const char* utf8);
Array* RuntimeArrayNew(ScriptClass* elementClass, uintptr_t length);
ScriptClass* RuntimeArrayClassGet(ScriptClass* elementClass, int32_t rank);
Object* RuntimeNewException(ScriptImage* image, const char* nameSpace, const char* name, const char* message);
Object* RuntimeNewArgumentNullException(const char* parameterName);

// --- invocation --------------------------------------------------------------
// Calls the method (an abstract or interface method dispatches on the
// receiver's class). The receiver object is counted during the call. Any
// exception lands in the slot as a scripting exception: ScriptException's own,
// std::bad_alloc as OutOfMemoryException, std::out_of_range as
// IndexOutOfRangeException, other std::exception as System.Exception.
Object* RuntimeInvoke(ScriptMethod* method, void* receiver, void** arguments, Object** exception);

// --- casts and array stores --------------------------------------------------
// "Unable to cast object of type 'Source' to type 'Target'." (names without
// namespace).
std::string RuntimeFormatInvalidCastMessage(const ScriptClass* source, const ScriptClass* target);
// A sealed class or a value type takes exactly its own class; any other class
// its derived classes too (and an interface its implementers).
bool RuntimeIsAssignable(const Object* object, const ScriptClass* target);
// Test cast: the object, or null when it is not of the class.
Object* RuntimeIsInstance(Object* object, ScriptClass* target);
// Cast: the object (null passes), else InvalidCastException.
Object* RuntimeCastClass(Object* object, ScriptClass* target);
// A store into an array of references: NullReferenceException for no array,
// IndexOutOfRangeException outside it, ArrayTypeMismatchException for an
// element the array's class cannot hold (null always fits) or an array of
// values.
void RuntimeArrayStoreRef(Array* array, intptr_t index, Object* value);

template <class T>
T* Cast(Object* object)
{
    return static_cast<T*>(RuntimeCastClass(object, T::StaticClass()));
}
template <class T>
T* As(Object* object)
{
    return static_cast<T*>(RuntimeIsInstance(object, T::StaticClass()));
}

// --- internal calls ------------------------------------------------------------
void RuntimeAddInternalCall(const char* name, const void* function);
// Exact name first, then the part before '(' ("Ns.Class::method(System.Int32)").
const void* RuntimeResolveInternalCall(const char* name);

// --- reachability walk -------------------------------------------------------
struct LivenessState;
typedef void (*LivenessCallback)(Object** objects, int32_t count, void* userData);
typedef void (*WorldCallback)();
// Reports, in batches of at most maxCount, the objects of the filter class
// (or derived) that the walk finds.
LivenessState* RuntimeLivenessBegin(ScriptClass* filter, int32_t maxCount, LivenessCallback callback, void* userData,
                                    WorldCallback stopWorld, WorldCallback startWorld);
// The root and every object it reaches through declared reference fields and
// reference arrays.
void RuntimeLivenessFromRoot(Object* root, LivenessState* state);
// Objects held by more than their strong handles (a reference from script
// data), and what they reach.
void RuntimeLivenessFromStatics(LivenessState* state);
void RuntimeLivenessEnd(LivenessState* state);
} // namespace sys
