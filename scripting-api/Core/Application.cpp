#include "scripting-api/Core/Application.h"

#include <algorithm>

#include "Runtime/Export/ApplicationBindings.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/BrumeLogWriter.h"
#include "scripting-api/Core/ListenerActions.h"
#include "scripting-api/Core/SceneManager.h"

namespace BrumeEngine
{
namespace ApplicationCalls
{
BRUME_APPLICATION_BINDINGS(BRUME_SCRIPT_SLOT)
}

namespace
{
// Never destroyed: engine threads may deliver messages during exit.
Events::ListenerActionField& NewField()
{
    return *new Events::ListenerActionField();
}
} // namespace

Events::ListenerActionField& Application::lowMemoryHandlers()
{
    static Events::ListenerActionField& field = NewField();
    return field;
}
Events::ListenerActionField& Application::logMessageHandlers()
{
    static Events::ListenerActionField& field = NewField();
    return field;
}
Events::ListenerActionField& Application::threadedLogMessageHandlers()
{
    static Events::ListenerActionField& field = NewField();
    return field;
}
Events::ListenerActionField& Application::wantsToQuit()
{
    static Events::ListenerActionField& field = NewField();
    return field;
}
Events::ListenerActionField& Application::quitHandlers()
{
    static Events::ListenerActionField& field = NewField();
    return field;
}

void Application::Quit()
{
    ApplicationCalls::Quit();
}
void Application::CancelQuit()
{
    ApplicationCalls::CancelQuit();
}
bool Application::get_isPlaying()
{
    return ApplicationCalls::get_isPlaying();
}
int32_t Application::get_platform()
{
    return ApplicationCalls::get_platform();
}
sys::String* Application::get_dataPath()
{
    return ApplicationCalls::get_dataPath();
}
sys::String* Application::get_streamingAssetsPath()
{
    return ApplicationCalls::get_streamingAssetsPath();
}
sys::String* Application::get_persistentDataPath()
{
    return ApplicationCalls::get_persistentDataPath();
}
sys::String* Application::get_version()
{
    return ApplicationCalls::get_version();
}
void Application::set_targetFrameRate(int32_t value)
{
    ApplicationCalls::set_targetFrameRate(value);
}
int32_t Application::get_systemLanguage()
{
    return ApplicationCalls::get_systemLanguage();
}
void Application::SetLogCallbackDefined(bool defined)
{
    ApplicationCalls::SetLogCallbackDefined(defined);
}
int32_t Application::get_internetReachability()
{
    return ApplicationCalls::get_internetReachability();
}
sys::String* Application::get_activeSceneName()
{
    return SceneManager::GetActiveScene().get_name();
}
void Application::LoadSceneByName(sys::String* name)
{
    SceneManager::LoadScene(name, LoadSceneMode::Single);
}

void Application::AddLogMessageHandler(sys::Delegate* handler)
{
    logMessageHandlers().Add(handler);
    SetLogCallbackDefined(true);
}
void Application::RemoveLogMessageHandler(sys::Delegate* handler)
{
    logMessageHandlers().Remove(handler);
}

void Application::CallLogCallback(sys::String* message, sys::String* stackTrace, LogType type,
                                  bool invokedOnMainThread)
{
    if (invokedOnMainThread)
        if (sys::Ref<sys::Delegate> handler = logMessageHandlers().Acquire())
            InvokeListener(handler.Get(), message, stackTrace, type);
    if (sys::Ref<sys::Delegate> handler = threadedLogMessageHandlers().Acquire())
        InvokeListener(handler.Get(), message, stackTrace, type);
}

void Application::CallLowMemory()
{
    if (sys::Ref<sys::Delegate> handler = lowMemoryHandlers().Acquire())
        InvokeListener(handler.Get());
}

void Application::Internal_ApplicationQuit()
{
    if (sys::Ref<sys::Delegate> handler = quitHandlers().Acquire())
        InvokeListener(handler.Get());
}

bool Application::Internal_ApplicationWantsToQuit()
{
    sys::Ref<sys::Delegate> chain = wantsToQuit().Acquire();
    if (!chain)
        return true;
    std::vector<sys::Delegate*> entries;
    for (sys::Delegate* entry = chain.Get(); entry != nullptr; entry = entry->Previous())
        entries.push_back(entry);
    std::reverse(entries.begin(), entries.end());
    for (sys::Delegate* entry : entries)
    {
        try
        {
            sys::ScriptMethod* method = entry->Method();
            if (method->returnType == nullptr || method->returnType->klass != sys::ValueClass<bool>::Get())
                sys::RaiseNew("System", "InvalidCastException", "Specified cast is not valid.");
            sys::Object* target = entry->Target();
            if (target == nullptr && !method->IsStatic())
                continue; // its engine object is gone
            sys::Object* exception = nullptr;
            sys::Object* answer = sys::RuntimeInvoke(method, target, nullptr, &exception);
            if (exception != nullptr)
                sys::Raise(exception);
            if (answer == nullptr)
                sys::ThrowNullReference();
            if (!*static_cast<const bool*>(sys::Unbox(answer)))
                return false;
        }
        catch (const sys::ScriptException& raised)
        {
            sys::Object* exception = raised.Get();
            Debug::WriteException(exception->IsInstanceOf(sys::Exception::StaticClass())
                                      ? static_cast<sys::Exception*>(exception)
                                      : nullptr);
        }
    }
    return true;
}

void Application::InvokeOnBeforeRender()
{
    BeforeRenderCallbacks::Invoke();
}

// --- before render ---------------------------------------------------------------------------

std::vector<BeforeRenderBlock>& BeforeRenderCallbacks::Blocks()
{
    static auto* blocks = new std::vector<BeforeRenderBlock>();
    return *blocks;
}
std::recursive_mutex& BeforeRenderCallbacks::Lock()
{
    static auto* lock = new std::recursive_mutex();
    return *lock;
}
void BeforeRenderCallbacks::Invoke()
{
    std::lock_guard<std::recursive_mutex> guard(Lock());
    std::vector<BeforeRenderBlock>& blocks = Blocks();
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        sys::Ref<sys::Delegate> action = blocks[i].action;
        if (action)
            InvokeListener(action.Get());
    }
}

// --- start-up options --------------------------------------------------------------------------

BootConfigData::BootConfigData(void* nativeHandle)
{
    if (nativeHandle == nullptr)
        RaiseArgumentException("The native handle of the start-up options is null.");
    m_NativeHandle = nativeHandle;
}

BootConfigData* BootConfigData::WrapBootConfigData(void* nativeHandle)
{
    return sys::New<BootConfigData>(nativeHandle).Get();
}

void ClassLibraryInitializer::Init()
{
    BrumeLogWriter::Install();
}
} // namespace BrumeEngine

using namespace BrumeEngine;
namespace
{
constexpr const char* kCoreModule = "BrumeEngine.CoreModule.dll";
}
BRUME_SCRIPT_CLASS_IMPL(Application, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Application>& c) {
    c.Flags(sys::kClassSealed | sys::kClassAbstract)
        .Method("CallLogCallback", &Application::CallLogCallback)
        .Method("CallLowMemory", &Application::CallLowMemory)
        .Method("Internal_ApplicationWantsToQuit", &Application::Internal_ApplicationWantsToQuit)
        .Method("Internal_ApplicationQuit", &Application::Internal_ApplicationQuit)
        .Method("InvokeOnBeforeRender", &Application::InvokeOnBeforeRender);
})
BRUME_SCRIPT_CLASS_IMPL(BootConfigData, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<BootConfigData>& c) {
    c.Field("m_NativeHandle", &BootConfigData::m_NativeHandle, sys::kFieldPrivate)
        .Method("WrapBootConfigData", &BootConfigData::WrapBootConfigData);
})
BRUME_SCRIPT_CLASS_IMPL(ClassLibraryInitializer, kCoreModule, "BrumeEngine",
                        [](sys::ClassBuilder<ClassLibraryInitializer>& c) {
                            c.Flags(sys::kClassSealed | sys::kClassAbstract)
                                .Method("Init", &ClassLibraryInitializer::Init);
                        })
