#include "Runtime/Export/ApplicationBindings.h"

#include "PlatformDependent/iPhonePlayer/ApplicationInfo.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Export/EngineApiSupport.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/DataFolderPaths.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Scripting/Scripting.h"

void Application_Quit()
{
    // Both flags: the frame step ends the application when it sees them.
    GetInputManager().QuitApplication();
}

void Application_CancelQuit()
{
    LOG_WARNING("Application.CancelQuit is deprecated: return false from a wantsToQuit callback instead.");
    GetInputManager().CancelQuit();
}

bool Application_get_isPlaying()
{
    return IsWorldPlaying();
}

int32_t Application_get_platform()
{
    return kRuntimePlatformIPhone;
}

ScriptingStringPtr Application_get_dataPath()
{
    return ScriptingStringNew(GetAppDataPath().c_str());
}

ScriptingStringPtr Application_get_streamingAssetsPath()
{
    return ScriptingStringNew(GetStreamingAssetsPath().c_str());
}

ScriptingStringPtr Application_get_persistentDataPath()
{
    return ScriptingStringNew(GetPersistentDataPathApplicationSpecific().c_str());
}

ScriptingStringPtr Application_get_version()
{
    return ScriptingStringNew(ApplicationVersion().c_str());
}

void Application_set_targetFrameRate(int32_t framesPerSecond)
{
    SetTargetFrameRate(framesPerSecond);
}

int32_t Application_get_systemLanguage()
{
    return GetSystemLanguage();
}

void Application_SetLogCallbackDefined(bool defined)
{
    Application_Bindings::SetLogCallbackDefined(defined);
}

int32_t Application_get_internetReachability()
{
    return GetInternetReachability();
}
