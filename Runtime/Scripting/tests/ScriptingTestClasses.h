#pragma once
// Scripting classes the bridge tests load: a core module
// ("BrumeEngine.CoreModule.dll") with BrumeEngine.Object, the wrapper class of
// the tests' TestObject type and the stack-trace and attribute helpers, and a
// game assembly ("Game.dll"). Also a script manager fixture over them.
#include <string>
#include <vector>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

class MonoManager;

namespace scriptingtests
{
class EngineObject : public sys::Object
{
    BRUME_SCRIPT_CLASS(EngineObject, sys::Object)
public:
    void* m_CachedPtr = nullptr;
};

class TestObjectWrapper : public EngineObject
{
    BRUME_SCRIPT_CLASS(TestObjectWrapper, EngineObject)
};

// Records its calls; the bridge's invocation tests call these.
class GameScript : public EngineObject
{
    BRUME_SCRIPT_CLASS(GameScript, EngineObject)
public:
    std::string log;
    void Record(bool b, int32_t i, float f, double d, sys::String* s, sys::Object* o, float* byAddress,
                sys::Array* a, int32_t e, int64_t l, intptr_t r, intptr_t p);
    void Fill(sys::Object** out);
    bool True() { return true; }
    bool TrueThenThrow();
    int32_t Seven() { return 7; }
    sys::Object* Nothing() { return nullptr; }
    int32_t Two(int32_t a, int32_t b) { return a * 10 + b; }
    void Throw();
    void DestroyPeer();
    static int32_t Static(int32_t v) { return v + 1; }
};

// Nested three levels: GameScript/Inner/Deep.
class Inner : public sys::Object
{
    BRUME_SCRIPT_CLASS(Inner, sys::Object)
public:
    class Deep : public sys::Object
    {
        BRUME_SCRIPT_CLASS(Deep, sys::Object)
    };
};

// The method-flag cases: an instance and a static method of one name, a
// parameterless one further up.
class FlagBase : public sys::Object
{
    BRUME_SCRIPT_CLASS(FlagBase, sys::Object)
public:
    void Go() {}
    void Only() {}
};
class FlagDerived : public FlagBase
{
    BRUME_SCRIPT_CLASS(FlagDerived, FlagBase)
public:
    static void Only() {}
    void Go(int32_t) {}
};

// What the stack-trace helpers were asked.
struct HelperLog
{
    std::vector<std::string> calls;
    bool extractThrows = false;
    std::string stackTrace = "at Game.Frame()";
};
HelperLog& Helpers();

// A script manager over the test assemblies: "BrumeEngine.dll" (empty),
// "BrumeEngine.CoreModule.dll" (type 2), "" (empty name), "Game.dll"
// (type 0) and "Plain.dll" (type 0), loaded with AfterLoad.
MonoManager* MakeTestMonoManager();
void DestroyTestMonoManager(MonoManager* manager);
} // namespace scriptingtests
