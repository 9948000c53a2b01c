#pragma once
// Native calls of scripting methods: a fixed record of the method, the
// target and up to 12 arguments. Exceptions never unwind into native code:
// the invocation catches them, logs them with the owning object's instance id
// (unless told not to) and returns null.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Scripting/ScriptingTypes.h"

enum ScriptingArgumentKind : int32_t
{
    kArgBoolean = 0,
    kArgInt = 1,
    kArgFloat = 2,
    kArgDouble = 3,
    kArgString = 4,
    kArgObject = 5,
    kArgPointer = 6,
    kArgArray = 7,
    kArgEnum = 8,
    kArgInt64 = 9,
    kArgRefValue = 10,
    kArgIntPtr = 11,
    kArgOutReference = 12,
};

struct ScriptingInvocation
{
    static constexpr int kMaxArguments = 12;

    uint64_t argumentValues[kMaxArguments];
    void* arguments[kMaxArguments];
    int32_t argumentKinds[kMaxArguments];
    int32_t argumentCount;
    ScriptingMethodPtr method;
    ScriptingObjectPtr target;
    void* rawTarget; // receiver when target is null
    int32_t objectInstanceID;
    ScriptingClassPtr contextClass;
    ScriptingMethodPtr contextMethod;
    bool flag;
    bool logException;

    ScriptingInvocation() { InitWithMethod(nullptr); }
    ScriptingInvocation(const ScriptingInvocation& other);
    ScriptingInvocation& operator=(const ScriptingInvocation& other);

    void InitWithMethod(ScriptingMethodPtr method);
    void InitWithObjectAndMethod(ScriptingObjectPtr target, ScriptingMethodPtr method);
    void InitWithObjectAndMethodName(ScriptingObjectPtr target, const char* methodName);
    void InitWithAssemblyMethod(const char* assembly, const char* nameSpace, const char* className,
                                const char* methodName);
    void InitWithClassMethodName(ScriptingClassPtr klass, const char* methodName);

    // Each adder refuses (and logs) a 13th argument rather than write past
    // the record.
    bool AddBoolean(bool value);
    bool AddInt(int32_t value);
    bool AddFloat(float value);
    bool AddDouble(double value);
    bool AddString(const char* utf8);
    bool AddScriptingString(ScriptingStringPtr string);
    bool AddObject(ScriptingObjectPtr object);
    bool AddPointer(void* address);
    bool AddArray(ScriptingArrayPtr array);
    bool AddEnum(int32_t value);
    bool AddInt64(int64_t value);
    bool AddRefValue(intptr_t value);
    bool AddIntPtr(intptr_t value);
    bool AddOutReference(ScriptingObjectPtr* variable);

    // Re-adds the source's arguments in order into this record's own slots.
    void CopyArguments(const ScriptingInvocation& source);

    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception);
    ScriptingObjectPtr Invoke();
    ScriptingObjectPtr InvokeChecked(ScriptingExceptionPtr* exception = nullptr);
    // False after an exception or for a null result.
    bool InvokeBool();
    // 0 after an exception or for a null result.
    int32_t InvokeInt();
    ScriptingStringPtr InvokeString();
    // Logs "Failed to call function because it was null" for a null method.
    bool Check() const;
    void AdjustArgumentCount();

private:
    bool AddSlot(int32_t kind, const void* value, size_t size);
    bool AddAddress(int32_t kind, void* address);
};

struct ScriptingExceptionInfo
{
    core::string message;
    core::string processedStackTrace;
    core::string stackTrace;
    int32_t errorNumber = 0;
    core::string file;
    int32_t line = 0;
};

void ScriptingLogException(ScriptingExceptionPtr exception, int32_t instanceID, const char* prefix, bool flag);
void ScriptingExtractExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info);
void ScriptingPostprocessStackTrace(const char* stackTrace, core::string& out);
// The log system's hook for scripting stack traces (installed by the script
// manager once the assemblies are loaded).
void ScriptingLogStackTraceHook(const core::string& message, core::string& strippedStackTrace,
                                core::string& stackTrace, int32_t errorNumber, core::string& file, int32_t* line,
                                uint32_t mode, int32_t instanceID);
void ScriptingRunDefaultConstructorLogged(ScriptingObjectPtr object);

// Attribute queries through the core module's AttributeHelperEngine.
ScriptingClassPtr ScriptingGetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass);
ScriptingArrayPtr ScriptingGetRequiredComponents(ScriptingClassPtr klass);
int32_t ScriptingGetDefaultExecutionOrderFor(ScriptingClassPtr klass);

// An instance (or, with a null target, static) call without arguments; an
// exception is logged.
inline ScriptingObjectPtr ScriptingInvokeWithoutArguments(ScriptingObjectPtr target, ScriptingMethodPtr method)
{
    ScriptingInvocation invocation;
    invocation.InitWithObjectAndMethod(target, method);
    return invocation.Invoke();
}
