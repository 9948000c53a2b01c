#pragma once
// Application: where the game's data lives, platform, version, language and
// reachability, quitting and the frame rate, and the engine's notifications
// (low memory, log messages, quit permission, quit, before render).
// BootConfigData wraps the engine's start-up options store.
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/scripting-runtime/Delegate.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/BrumeEvent.h"
#include "scripting-api/Core/Debug.h"

namespace BrumeEngine
{
class Application : public sys::Object
{
    BRUME_SCRIPT_CLASS(Application, sys::Object)
public:
    static void Quit();
    // Keeps running after a Quit of the same frame (the engine warns that
    // it is deprecated).
    static void CancelQuit();
    static bool get_isPlaying();
    static bool get_runsInEditor() { return false; }
    static int32_t get_platform();
    static sys::String* get_dataPath();
    static sys::String* get_streamingAssetsPath();
    static sys::String* get_persistentDataPath();
    static sys::String* get_version();
    static void set_targetFrameRate(int32_t value);
    static int32_t get_systemLanguage();
    static void SetLogCallbackDefined(bool defined);
    static int32_t get_internetReachability();
    static sys::String* get_activeSceneName();
    // Single mode; completes in the next frame.
    static void LoadSceneByName(sys::String* name);

    // Handlers of (message, stack trace, LogType) for main-thread messages;
    // adding one tells the engine that log callbacks exist (removing the
    // last does not take that back).
    static void AddLogMessageHandler(sys::Delegate* handler);
    static void RemoveLogMessageHandler(sys::Delegate* handler);

    // --- called by the engine
    // The main-thread handlers only on the main thread, then the threaded
    // ones on any thread. Each handler field is read once per call.
    static void CallLogCallback(sys::String* message, sys::String* stackTrace, LogType type, bool invokedOnMainThread);
    static void CallLowMemory();
    // Each quit-permission entry in order until one answers false; an entry
    // that raises is logged and the next one decides. True without entries.
    static bool Internal_ApplicationWantsToQuit();
    static void Internal_ApplicationQuit();
    static void InvokeOnBeforeRender();

    // The handler fields: changed by compare-and-swap, so handlers may come
    // and go while another thread delivers a message.
    static Events::ListenerActionField& lowMemoryHandlers();
    static Events::ListenerActionField& logMessageHandlers();
    static Events::ListenerActionField& threadedLogMessageHandlers();
    // Entries answer a Boolean.
    static Events::ListenerActionField& wantsToQuit();
    static Events::ListenerActionField& quitHandlers();
};

struct BeforeRenderBlock
{
    int32_t order = 0;
    sys::Ref<sys::Delegate> action;
};

class BeforeRenderCallbacks
{
public:
    // The list is walked under Lock(), re-reading its size at every step.
    static std::vector<BeforeRenderBlock>& Blocks();
    static std::recursive_mutex& Lock();
    static void Invoke();
};

class BootConfigData : public sys::Object
{
    BRUME_SCRIPT_CLASS(BootConfigData, sys::Object)
public:
    // ArgumentException for a null handle.
    explicit BootConfigData(void* nativeHandle);
    static BootConfigData* WrapBootConfigData(void* nativeHandle);
    void* m_NativeHandle = nullptr;

private:
    BootConfigData() = default;
};

// The engine calls Init once when it starts the scripting layer: the class
// library's console output goes to the engine's log from then on.
class ClassLibraryInitializer : public sys::Object
{
    BRUME_SCRIPT_CLASS(ClassLibraryInitializer, sys::Object)
public:
    static void Init();
};
} // namespace BrumeEngine
