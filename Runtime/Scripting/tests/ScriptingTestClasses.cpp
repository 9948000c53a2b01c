#include "Runtime/Scripting/tests/ScriptingTestClasses.h"

#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

namespace scriptingtests
{
namespace
{
constexpr const char* kCore = "BrumeEngine.CoreModule.dll";

std::string Text(sys::String* s)
{
    return s != nullptr ? std::string(ScriptingStringToCore(s).c_str()) : std::string("null");
}

class StackTraceUtility : public sys::Object
{
    BRUME_SCRIPT_CLASS(StackTraceUtility, sys::Object)
public:
    static sys::String* ExtractStackTrace()
    {
        Helpers().calls.push_back("ExtractStackTrace");
        return sys::String::NewUTF8(Helpers().stackTrace.c_str());
    }
    static sys::String* PostprocessStacktrace(sys::String* text, bool)
    {
        return sys::String::NewUTF8(("processed " + Text(text)).c_str());
    }
    static void ExtractStringFromExceptionInternal(sys::Object* exception, sys::String** message,
                                                   sys::String** stackTrace)
    {
        if (Helpers().extractThrows)
            sys::RaiseNew("System", "NotSupportedException", "no text");
        sys::Exception* e = static_cast<sys::Exception*>(exception);
        *message = sys::String::NewUTF8((std::string(exception->GetClass()->name) + ": " + Text(e->m_Message.Get())).c_str());
        *stackTrace = sys::String::NewUTF8("at Game.Throw()");
    }
    static void SetProjectFolder(sys::String* folder) { Helpers().calls.push_back("SetProjectFolder " + Text(folder)); }
};

class BrumeException : public sys::Exception
{
    BRUME_SCRIPT_CLASS(BrumeException, sys::Exception)
};

class AttributeHelperEngine : public sys::Object
{
    BRUME_SCRIPT_CLASS(AttributeHelperEngine, sys::Object)
public:
    static int32_t GetDefaultExecutionOrderFor(sys::TypeObject* type)
    {
        return type != nullptr && type->Class() == GameScript::StaticClass() ? 42 : 0;
    }
    static sys::TypeObject* GetParentTypeDisallowingMultipleInclusion(sys::TypeObject* type)
    {
        return type != nullptr && type->Class()->parent != nullptr ? sys::TypeObject::For(type->Class()->parent)
                                                                  : nullptr;
    }
};

class BrumeSynchronizationContext : public sys::Object
{
    BRUME_SCRIPT_CLASS(BrumeSynchronizationContext, sys::Object)
public:
    static void InitializeSynchronizationContext() { Helpers().calls.push_back("InitializeSynchronizationContext"); }
    static void ExecuteTasks() { Helpers().calls.push_back("ExecuteTasks"); }
};

// The scripting RectTransform: wrapper class of the native one, and the
// receiver of its driven-properties call.
class RectTransformWrapper : public EngineObject
{
    BRUME_SCRIPT_CLASS(RectTransformWrapper, EngineObject)
public:
    static void SendReapplyDrivenProperties(sys::Object* driven)
    {
        Helpers().calls.push_back(std::string("SendReapplyDrivenProperties ") +
                                  (driven != nullptr ? driven->GetClass()->name : "null"));
    }
};

// The scripting AsyncOperation and its completion event.
class AsyncOperationWrapper : public EngineObject
{
    BRUME_SCRIPT_CLASS(AsyncOperationWrapper, EngineObject)
public:
    void InvokeCompletionEvent() { Helpers().calls.push_back("InvokeCompletionEvent"); }
};

// The scene manager's notifications, recorded with the scene handles.
class SceneManagerWrapper : public sys::Object
{
    BRUME_SCRIPT_CLASS(SceneManagerWrapper, sys::Object)
public:
    static void Internal_SceneLoaded(int32_t scene, int32_t mode)
    {
        Helpers().calls.push_back("loaded " + std::to_string(scene) + " " + std::to_string(mode));
    }
    static void Internal_SceneUnloaded(int32_t scene) { Helpers().calls.push_back("unloaded " + std::to_string(scene)); }
    static void Internal_ActiveSceneChanged(int32_t previous, int32_t next)
    {
        Helpers().calls.push_back("active " + std::to_string(previous) + " " + std::to_string(next));
    }
};

// Lives only in a type-0 assembly: the index-0 fallback does not reach it.
class PlainOnly : public sys::Object
{
    BRUME_SCRIPT_CLASS(PlainOnly, sys::Object)
};
} // namespace

HelperLog& Helpers()
{
    static HelperLog log;
    return log;
}

void GameScript::Record(bool b, int32_t i, float f, double d, sys::String* s, sys::Object* o, float* byAddress,
                        sys::Array* a, int32_t e, int64_t l, intptr_t r, intptr_t p)
{
    *byAddress += 1;
    log = std::to_string(b) + " " + std::to_string(i) + " " + std::to_string(f) + " " + std::to_string(d) + " " +
          Text(s) + " " + (o != nullptr ? o->GetClass()->name : "null") + " " +
          std::to_string(a != nullptr ? a->Length() : -1) + " " + std::to_string(e) + " " + std::to_string(l) + " " +
          std::to_string(r) + " " + std::to_string(p);
}

void GameScript::Fill(sys::Object** out)
{
    *out = sys::String::NewUTF8("filled");
}

bool GameScript::TrueThenThrow()
{
    sys::RaiseNew("System", "InvalidOperationException", "after true");
}

void GameScript::Throw()
{
    sys::RaiseNew("System", "InvalidOperationException", "thrown");
}

void GameScript::DestroyPeer()
{
    ::Object::DestroyAndFree(static_cast<::Object*>(m_CachedPtr));
    log = "after destroy";
}

MonoManager* MakeTestMonoManager()
{
    sys::RuntimeImageGetOrCreate("BrumeEngine.dll");
    sys::RuntimeImageGetOrCreate("Plain.dll");
    PlainOnly::StaticClass();
    MonoManager* manager = NewTestObject<MonoManager>();
    dynamic_array<core::string> names;
    for (const char* name : {"BrumeEngine.dll", "BrumeEngine.CoreModule.dll", "", "Game.dll", "Plain.dll"})
        names.push_back(core::string(name));
    dynamic_array<int32_t> types;
    for (int32_t type : {0, 2, 0, 0, 0})
        types.push_back(type);
    manager->SetAssemblies(names, types);
    manager->AfterLoad(kAfterLoadDefault);
    return manager;
}

void DestroyTestMonoManager(MonoManager* manager)
{
    Object::DestroyAndFree(manager);
    sys::RuntimeCollectPending();
}
} // namespace scriptingtests

using namespace scriptingtests;
BRUME_SCRIPT_CLASS_IMPL(EngineObject, kCore, "BrumeEngine", [](sys::ClassBuilder<EngineObject>& c) {
    c.Name("Object").Field("m_CachedPtr", &EngineObject::m_CachedPtr, sys::kFieldPrivate);
})
BRUME_SCRIPT_CLASS_IMPL(TestObjectWrapper, kCore, "BrumeEngine",
                        [](sys::ClassBuilder<TestObjectWrapper>& c) { c.Name("TestObject"); })
BRUME_SCRIPT_CLASS_IMPL(StackTraceUtility, kCore, "BrumeEngine", [](sys::ClassBuilder<StackTraceUtility>& c) {
    c.Method("ExtractStackTrace", &StackTraceUtility::ExtractStackTrace)
        .Method("PostprocessStacktrace", &StackTraceUtility::PostprocessStacktrace)
        .Method("ExtractStringFromExceptionInternal", &StackTraceUtility::ExtractStringFromExceptionInternal)
        .Method("SetProjectFolder", &StackTraceUtility::SetProjectFolder);
})
BRUME_SCRIPT_CLASS_IMPL(BrumeException, kCore, "BrumeEngine", [](sys::ClassBuilder<BrumeException>&) {})
BRUME_SCRIPT_CLASS_IMPL(AttributeHelperEngine, kCore, "BrumeEngine", [](sys::ClassBuilder<AttributeHelperEngine>& c) {
    c.Method("GetDefaultExecutionOrderFor", &AttributeHelperEngine::GetDefaultExecutionOrderFor)
        .Method("GetParentTypeDisallowingMultipleInclusion",
                &AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion);
})
BRUME_SCRIPT_CLASS_IMPL(BrumeSynchronizationContext, kCore, "BrumeEngine",
                        [](sys::ClassBuilder<BrumeSynchronizationContext>& c) {
                            c.Method("InitializeSynchronizationContext",
                                     &BrumeSynchronizationContext::InitializeSynchronizationContext)
                                .Method("ExecuteTasks", &BrumeSynchronizationContext::ExecuteTasks);
                        })
BRUME_SCRIPT_CLASS_IMPL(RectTransformWrapper, kCore, "BrumeEngine", [](sys::ClassBuilder<RectTransformWrapper>& c) {
    c.Name("RectTransform").Method("SendReapplyDrivenProperties", &RectTransformWrapper::SendReapplyDrivenProperties);
})
BRUME_SCRIPT_CLASS_IMPL(AsyncOperationWrapper, kCore, "BrumeEngine", [](sys::ClassBuilder<AsyncOperationWrapper>& c) {
    c.Name("AsyncOperation").Method("InvokeCompletionEvent", &AsyncOperationWrapper::InvokeCompletionEvent);
})
BRUME_SCRIPT_CLASS_IMPL(SceneManagerWrapper, kCore, "BrumeEngine.SceneManagement",
                        [](sys::ClassBuilder<SceneManagerWrapper>& c) {
                            c.Name("SceneManager")
                                .Method("Internal_SceneLoaded", &SceneManagerWrapper::Internal_SceneLoaded)
                                .Method("Internal_SceneUnloaded", &SceneManagerWrapper::Internal_SceneUnloaded)
                                .Method("Internal_ActiveSceneChanged", &SceneManagerWrapper::Internal_ActiveSceneChanged);
                        })
BRUME_SCRIPT_CLASS_IMPL(PlainOnly, "Plain.dll", "", [](sys::ClassBuilder<PlainOnly>&) {})
BRUME_SCRIPT_CLASS_IMPL(GameScript, "Game.dll", "", [](sys::ClassBuilder<GameScript>& c) {
    c.Method("Record", &GameScript::Record)
        .Method("Fill", &GameScript::Fill)
        .Method("True", &GameScript::True)
        .Method("TrueThenThrow", &GameScript::TrueThenThrow)
        .Method("Seven", &GameScript::Seven)
        .Method("Nothing", &GameScript::Nothing)
        .Method("Two", &GameScript::Two)
        .Method("Throw", &GameScript::Throw)
        .Method("DestroyPeer", &GameScript::DestroyPeer)
        .Method("Static", &GameScript::Static);
})
BRUME_SCRIPT_CLASS_IMPL(Inner, "Game.dll", "", [](sys::ClassBuilder<Inner>& c) { c.NestedIn<GameScript>(); })
BRUME_SCRIPT_CLASS_IMPL(Inner::Deep, "Game.dll", "", [](sys::ClassBuilder<Inner::Deep>& c) { c.NestedIn<Inner>(); })
BRUME_SCRIPT_CLASS_IMPL(FlagBase, "Game.dll", "", [](sys::ClassBuilder<FlagBase>& c) {
    c.Method("Go", &FlagBase::Go).Method("Only", &FlagBase::Only);
})
BRUME_SCRIPT_CLASS_IMPL(FlagDerived, "Game.dll", "", [](sys::ClassBuilder<FlagDerived>& c) {
    c.Method("Only", &FlagDerived::Only).Method("Go", &FlagDerived::Go);
})
