#pragma once
// The class-lookup table of the core scripting module
// ("BrumeEngine.CoreModule.dll"): the classes and methods of the core API that
// native code creates, recognises or calls. A null field is not available.
#include "Runtime/Scripting/CoreScriptingClassList.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct CoreScriptingClasses
{
#define BRUME_CORE_CLASS(field, logged, ns, name) ScriptingClassPtr field;
#define BRUME_CORE_METHOD(field, logged, ns, name, method) ScriptingMethodPtr field;
    BRUME_CORE_SCRIPTING_CLASS_LIST
#undef BRUME_CORE_CLASS
#undef BRUME_CORE_METHOD
};

// Builds the table on first use.
const CoreScriptingClasses& GetCoreScriptingClasses();
void InitCoreScriptingClasses();
void CleanupCoreScriptingClasses();

// Callback invokers: with an exception slot the exception comes back there
// (not logged); without one it is logged. A missing method calls nothing.
bool CoreScriptingClasses_Internal_ApplicationWantsToQuit(ScriptingExceptionPtr* exception);
ScriptingObjectPtr CoreScriptingClasses_Internal_ApplicationQuit(ScriptingExceptionPtr* exception);
ScriptingObjectPtr CoreScriptingClasses_IsLightmapBakeTypeSupportedByRef(ScriptingExceptionPtr* exception,
                                                                         int32_t bakeType, void* isSupported);
ScriptingObjectPtr CoreScriptingClasses_ExecuteTasks(ScriptingExceptionPtr* exception);
// The scene manager's notifications; a scene goes by its handle (the whole
// of the scripting Scene value).
ScriptingObjectPtr CoreScriptingClasses_Internal_SceneLoaded(ScriptingExceptionPtr* exception, int32_t sceneHandle,
                                                             int32_t loadMode);
ScriptingObjectPtr CoreScriptingClasses_Internal_SceneUnloaded(ScriptingExceptionPtr* exception, int32_t sceneHandle);
ScriptingObjectPtr CoreScriptingClasses_Internal_ActiveSceneChanged(ScriptingExceptionPtr* exception,
                                                                    int32_t previousHandle, int32_t newHandle);
ScriptingObjectPtr CoreScriptingClasses_InitializeSynchronizationContext(ScriptingExceptionPtr* exception);
// The same two after making sure the table exists.
void ExecuteTasks(ScriptingExceptionPtr* exception);
void InitializeSynchronizationContext(ScriptingExceptionPtr* exception);
