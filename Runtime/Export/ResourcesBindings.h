#pragma once
// Internal calls of BrumeEngine.Resources, and the engine operations behind
// loading resources by path and type.
#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/Export/BindingTypes.h"

class AsyncOperation;

#define BRUME_RESOURCES_BINDINGS(X)                                                                                    \
    X("BrumeEngine", Resources, FindObjectsOfTypeAll, "(System.Type)", ScriptingArrayPtr(ScriptingObjectPtr))          \
    X("BrumeEngine", Resources, GetBuiltinResource, "(System.Type,System.String)",                                     \
      ScriptingObjectPtr(ScriptingObjectPtr, ScriptingStringPtr))                                                      \
    X("BrumeEngine", Resources, Load, "(System.String,System.Type)", ScriptingObjectPtr(ScriptingStringPtr, ScriptingObjectPtr)) \
    X("BrumeEngine", Resources, LoadAll, "(System.String,System.Type)", ScriptingArrayPtr(ScriptingStringPtr, ScriptingObjectPtr)) \
    X("BrumeEngine", Resources, UnloadUnusedAssets, "()", ScriptingObjectPtr())

BRUME_RESOURCES_BINDINGS(BRUME_BINDING_DECLARE)

namespace Resources_Bindings
{
// Mode 2: hidden and file-loaded objects too.
ScriptingArrayPtr FindObjectsOfTypeAll(ScriptingObjectPtr systemType);
// The first entry filed under the path (backslashes read as '/') whose
// object is of the type, or the first component of the type on a game
// object there; null when none. A failed component query goes to the slot.
ScriptingObjectPtr Load(const char* path, ScriptingObjectPtr systemType, ScriptingExceptionPtr* exception);
// The same over every entry in the folder, as instance ids in entry order;
// a failed query ends the walk with the ids found before it.
void LoadAll(const char* folder, ScriptingObjectPtr systemType, ScriptingExceptionPtr* exception,
             dynamic_array<int32_t>& instanceIDs);
ScriptingObjectPtr UnloadUnusedAssets();
} // namespace Resources_Bindings

// The path lies in the folder: ASCII letters compared without case, a
// trailing separator of the folder ignored; the empty folder holds all.
bool IsPathInFolder(const char* path, const char* folder);

// A new scripting AsyncOperation holding the operation (the caller's
// reference passes to it); null for null.
ScriptingObjectPtr WrapAsyncOperation(AsyncOperation* operation);
// The same with a scripting class derived from AsyncOperation.
ScriptingObjectPtr WrapAsyncOperation(AsyncOperation* operation, ScriptingClassPtr klass);
