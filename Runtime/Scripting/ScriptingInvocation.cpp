#include "Runtime/Scripting/ScriptingInvocation.h"

#include <cstring>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

// --- the record -------------------------------------------------------------------------

ScriptingInvocation::ScriptingInvocation(const ScriptingInvocation& other)
{
    if (this == &other)
        return;
    std::memcpy(static_cast<void*>(this), &other, sizeof(*this));
    CopyArguments(other);
}

ScriptingInvocation& ScriptingInvocation::operator=(const ScriptingInvocation& other)
{
    if (this == &other)
        return *this;
    std::memset(arguments, 0, sizeof(arguments));
    method = other.method;
    target = other.target;
    rawTarget = other.rawTarget;
    objectInstanceID = other.objectInstanceID;
    contextClass = other.contextClass;
    contextMethod = other.contextMethod;
    flag = other.flag;
    logException = other.logException;
    CopyArguments(other);
    return *this;
}

void ScriptingInvocation::InitWithMethod(ScriptingMethodPtr m)
{
    // Slots past the count are never read: clearing the count clears the
    // arguments.
    argumentCount = 0;
    method = m;
    target = nullptr;
    rawTarget = nullptr;
    objectInstanceID = 0;
    contextClass = nullptr;
    contextMethod = nullptr;
    flag = true;
    logException = true;
}

void ScriptingInvocation::InitWithObjectAndMethod(ScriptingObjectPtr t, ScriptingMethodPtr m)
{
    InitWithMethod(m);
    target = t;
}

void ScriptingInvocation::InitWithObjectAndMethodName(ScriptingObjectPtr t, const char* methodName)
{
    InitWithObjectAndMethod(t, t != nullptr ? ScriptingFindMethodByCount(t->GetClass(), methodName, -1) : nullptr);
}

void ScriptingInvocation::InitWithAssemblyMethod(const char* assembly, const char* nameSpace, const char* className,
                                                 const char* methodName)
{
    InitWithMethod(ScriptingLookupMethod(assembly, nameSpace, className, methodName));
}

void ScriptingInvocation::InitWithClassMethodName(ScriptingClassPtr klass, const char* methodName)
{
    InitWithMethod(klass != nullptr ? ScriptingFindMethodByCount(klass, methodName, -1) : nullptr);
}

bool ScriptingInvocation::AddSlot(int32_t kind, const void* value, size_t size)
{
    if (argumentCount >= kMaxArguments)
    {
        LOG_ERROR("A scripting call takes at most %d arguments", kMaxArguments);
        return false;
    }
    argumentValues[argumentCount] = 0;
    std::memcpy(&argumentValues[argumentCount], value, size);
    arguments[argumentCount] = &argumentValues[argumentCount];
    argumentKinds[argumentCount] = kind;
    ++argumentCount;
    return true;
}

bool ScriptingInvocation::AddAddress(int32_t kind, void* address)
{
    if (argumentCount >= kMaxArguments)
    {
        LOG_ERROR("A scripting call takes at most %d arguments", kMaxArguments);
        return false;
    }
    arguments[argumentCount] = address;
    argumentKinds[argumentCount] = kind;
    ++argumentCount;
    return true;
}

bool ScriptingInvocation::AddBoolean(bool value) { return AddSlot(kArgBoolean, &value, sizeof(value)); }
bool ScriptingInvocation::AddInt(int32_t value) { return AddSlot(kArgInt, &value, sizeof(value)); }
bool ScriptingInvocation::AddFloat(float value) { return AddSlot(kArgFloat, &value, sizeof(value)); }
bool ScriptingInvocation::AddDouble(double value) { return AddSlot(kArgDouble, &value, sizeof(value)); }
bool ScriptingInvocation::AddString(const char* utf8)
{
    if (argumentCount >= kMaxArguments)
        return AddAddress(kArgString, nullptr); // logs the refusal
    return AddAddress(kArgString, ScriptingStringNew(utf8));
}
bool ScriptingInvocation::AddScriptingString(ScriptingStringPtr string) { return AddAddress(kArgString, string); }
bool ScriptingInvocation::AddObject(ScriptingObjectPtr object) { return AddAddress(kArgObject, object); }
bool ScriptingInvocation::AddPointer(void* address) { return AddAddress(kArgPointer, address); }
bool ScriptingInvocation::AddArray(ScriptingArrayPtr array) { return AddAddress(kArgArray, array); }
bool ScriptingInvocation::AddEnum(int32_t value) { return AddSlot(kArgEnum, &value, sizeof(value)); }
bool ScriptingInvocation::AddInt64(int64_t value) { return AddSlot(kArgInt64, &value, sizeof(value)); }
bool ScriptingInvocation::AddRefValue(intptr_t value) { return AddSlot(kArgRefValue, &value, sizeof(value)); }
bool ScriptingInvocation::AddIntPtr(intptr_t value) { return AddSlot(kArgIntPtr, &value, sizeof(value)); }
bool ScriptingInvocation::AddOutReference(ScriptingObjectPtr* variable) { return AddAddress(kArgOutReference, variable); }

void ScriptingInvocation::CopyArguments(const ScriptingInvocation& source)
{
    argumentCount = 0;
    for (int32_t i = 0; i < source.argumentCount && i < kMaxArguments; ++i)
    {
        const int32_t kind = source.argumentKinds[i];
        const bool byAddress = kind == kArgString || kind == kArgObject || kind == kArgPointer || kind == kArgArray ||
                               kind == kArgOutReference;
        argumentKinds[i] = kind;
        if (byAddress)
            arguments[i] = source.arguments[i];
        else
        {
            argumentValues[i] = source.argumentValues[i];
            arguments[i] = &argumentValues[i];
        }
        ++argumentCount;
    }
}

ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    void* receiver = target != nullptr ? static_cast<void*>(target) : rawTarget;
    ScriptingObjectPtr result = sys::RuntimeInvoke(method, receiver, arguments, exception);
    if (*exception == nullptr)
        return result;
    if (logException)
        ScriptingLogException(*exception, objectInstanceID, nullptr, true);
    return nullptr;
}

ScriptingObjectPtr ScriptingInvocation::Invoke()
{
    ScriptingExceptionPtr exception = nullptr;
    return Invoke(&exception);
}

ScriptingObjectPtr ScriptingInvocation::InvokeChecked(ScriptingExceptionPtr* exception)
{
    if (!Check())
        return nullptr;
    return exception != nullptr ? Invoke(exception) : Invoke();
}

bool ScriptingInvocation::InvokeBool()
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = Invoke(&exception);
    return exception == nullptr && result != nullptr && *static_cast<const uint8_t*>(ScriptingUnboxData(result)) != 0;
}

int32_t ScriptingInvocation::InvokeInt()
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = Invoke(&exception);
    if (exception != nullptr || result == nullptr)
        return 0;
    return *static_cast<const int32_t*>(ScriptingUnboxData(result));
}

ScriptingStringPtr ScriptingInvocation::InvokeString()
{
    ScriptingObjectPtr result = Invoke();
    if (result == nullptr || !result->IsInstanceOf(sys::String::StaticClass()))
        return nullptr;
    return static_cast<ScriptingStringPtr>(result);
}

bool ScriptingInvocation::Check() const
{
    if (method == nullptr)
    {
        LOG_ERROR("Failed to call function because it was null");
        return false;
    }
    return argumentCount == ScriptingMethodGetParamCount(method);
}

void ScriptingInvocation::AdjustArgumentCount()
{
    if (method != nullptr && argumentCount > ScriptingMethodGetParamCount(method))
        argumentCount = ScriptingMethodGetParamCount(method);
}

// --- exceptions and stack traces -----------------------------------------------------

void ScriptingExtractExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info)
{
    info = ScriptingExceptionInfo();
    ScriptingMethodPtr extract = GetCoreScriptingClasses().StackTraceUtility_ExtractStringFromExceptionInternal;
    if (extract != nullptr)
    {
        ScriptingObjectPtr message = nullptr;
        ScriptingObjectPtr stackTrace = nullptr;
        ScriptingInvocation invocation;
        invocation.InitWithMethod(extract);
        invocation.logException = false;
        invocation.AddObject(exception);
        invocation.AddOutReference(&message);
        invocation.AddOutReference(&stackTrace);
        ScriptingExceptionPtr second = nullptr;
        invocation.Invoke(&second);
        if (second != nullptr)
        {
            LOG_ERROR("Couldn't extract exception string from exception (another exception of class '%s' was thrown "
                      "while processing the stack trace)",
                      ScriptingClassGetName(ScriptingObjectGetClass(second)));
            return;
        }
        if (message != nullptr)
            info.message = ScriptingStringToCore(static_cast<ScriptingStringPtr>(message));
        if (stackTrace != nullptr)
            info.stackTrace = ScriptingStringToCore(static_cast<ScriptingStringPtr>(stackTrace));
    }
    else if (exception != nullptr && exception->IsInstanceOf(sys::Exception::StaticClass()))
    {
        // Without the core module the exception's own class and message stand in.
        const sys::Exception* e = static_cast<const sys::Exception*>(exception);
        info.message = ScriptingClassGetName(exception->GetClass());
        if (e->m_Message && e->m_Message->Length() > 0)
        {
            info.message += ": ";
            info.message += ScriptingStringToCore(e->m_Message.Get());
        }
    }
    ScriptingPostprocessStackTrace(info.stackTrace.c_str(), info.processedStackTrace);
    info.file = "Source file names are not available with this scripting runtime";
    info.line = -1;
}

void ScriptingPostprocessStackTrace(const char* stackTrace, core::string& out)
{
    ScriptingMethodPtr postprocess = GetCoreScriptingClasses().StackTraceUtility_PostprocessStacktrace;
    if (postprocess == nullptr)
        return;
    ScriptingInvocation invocation;
    invocation.InitWithMethod(postprocess);
    invocation.logException = false;
    invocation.AddString(stackTrace);
    invocation.AddBoolean(true);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        ConsolePrintf("Failed to postprocess stacktrace\n");
        return;
    }
    out = ScriptingStringToCore(static_cast<ScriptingStringPtr>(result));
}

void ScriptingLogException(ScriptingExceptionPtr exception, int32_t instanceID, const char* prefix, bool flag)
{
    ScriptingExceptionInfo info;
    ScriptingExtractExceptionInfo(exception, info);
    core::string message(kMemString);
    if (prefix != nullptr)
        message = prefix;
    message += info.message;
    LogEntry entry;
    entry.message = message.c_str();
    entry.strippedStackTrace = info.processedStackTrace.c_str();
    entry.stackTrace = info.stackTrace.c_str();
    entry.errorNum = info.errorNumber;
    entry.file = info.file.c_str();
    entry.line = info.line;
    entry.mode = LogMode::kException | LogMode::kStackTraceSupplied;
    entry.instanceID = instanceID;
    entry.identifier = 0;
    entry.forwardToCallbacks = flag;
    LogSubmitEntry(entry);
}

void ScriptingLogStackTraceHook(const core::string&, core::string& strippedStackTrace, core::string& stackTrace,
                                int32_t, core::string& file, int32_t* line, uint32_t mode, int32_t)
{
    if ((mode & LogMode::kNoStackTrace) != 0 || !ScriptingIsThreadAttached())
        return;
    ScriptingClassPtr klass = ScriptingFindClassInAssembly("BrumeEngine.dll", "BrumeEngine", "StackTraceUtility");
    ScriptingMethodPtr extract =
        klass != nullptr ? ScriptingFindMethod(klass, "ExtractStackTrace", 0, 0, nullptr) : nullptr;
    if (extract == nullptr)
        return;
    ScriptingInvocation invocation;
    invocation.InitWithMethod(extract);
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        ConsolePrintf("Could not extract the scripting stack trace of a log message\n");
        return;
    }
    stackTrace = ScriptingStringToCore(static_cast<ScriptingStringPtr>(result));
    if (stackTrace.empty())
        return;
    if ((mode & 0x4000) == 0)
    {
        char suffix[1024];
        std::snprintf(suffix, sizeof(suffix), "\n[%s line %d]", file.c_str(), line != nullptr ? *line : 0);
        stackTrace += suffix;
    }
    ScriptingPostprocessStackTrace(stackTrace.c_str(), strippedStackTrace);
}

void ScriptingRunDefaultConstructorLogged(ScriptingObjectPtr object)
{
    ScriptingExceptionPtr exception = nullptr;
    sys::RuntimeRunDefaultConstructor(object, &exception);
    if (exception != nullptr)
        ScriptingLogException(exception, 0, nullptr, true);
}

// --- attribute queries ----------------------------------------------------------------

namespace
{
ScriptingObjectPtr CallAttributeHelper(ScriptingMethodPtr method, ScriptingClassPtr klass)
{
    if (method == nullptr)
        return nullptr;
    ScriptingInvocation invocation;
    invocation.InitWithMethod(method);
    invocation.AddObject(ScriptingClassGetSystemType(klass));
    return invocation.Invoke();
}
} // namespace

ScriptingClassPtr ScriptingGetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass)
{
    return ScriptingClassFromSystemType(CallAttributeHelper(
        GetCoreScriptingClasses().AttributeHelperEngine_GetParentTypeDisallowingMultipleInclusion, klass));
}

ScriptingArrayPtr ScriptingGetRequiredComponents(ScriptingClassPtr klass)
{
    return static_cast<ScriptingArrayPtr>(
        CallAttributeHelper(GetCoreScriptingClasses().AttributeHelperEngine_GetRequiredComponents, klass));
}

int32_t ScriptingGetDefaultExecutionOrderFor(ScriptingClassPtr klass)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().AttributeHelperEngine_GetDefaultExecutionOrderFor;
    if (method == nullptr)
        return 0;
    ScriptingInvocation invocation;
    invocation.InitWithMethod(method);
    invocation.AddObject(ScriptingClassGetSystemType(klass));
    return invocation.InvokeInt();
}
