// Persistent listeners: which records bind and how, the object argument's
// class check, type-name trimming and lookup, a binding pass that raises, and
// records that come back from a serialized event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Containers/dynamic_array.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/BrumeEvent.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/MonoBehaviour.h"
#include "scripting-api/Core/Object.h"
#include "scripting-api/Core/PersistentListener.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"
#include "serialize/MemoryCacheReader.h"
#include "serialize/MemoryCacheWriter.h"
#include "serialize/ScriptFieldCommands.h"
#include "serialize/StreamReadTransfer.h"
#include "serialize/StreamWriteTransfer.h"

using namespace BrumeEngine::Events;
using namespace scriptapitests;
namespace BE = BrumeEngine;

namespace
{
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

class BaseTarget : public BE::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(BaseTarget, BE::MonoBehaviour)
public:
    void OnBase() { Heard().push_back("base"); }
};

// A persistent-listener target with one method per argument mode.
class Target : public BaseTarget
{
    BRUME_SCRIPT_CLASS(Target, BaseTarget)
public:
    void Note() { Heard().push_back("note"); }
    void Hear(int32_t v) { Heard().push_back("hear:" + std::to_string(v)); }
    void TakeInt(int32_t v) { Heard().push_back("int:" + std::to_string(v)); }
    void TakeFloat(float v) { Heard().push_back("float:" + std::to_string(v)); }
    void TakeText(sys::String* v) { Heard().push_back("text:" + Text(v)); }
    void TakeFlag(bool v) { Heard().push_back(v ? "flag:1" : "flag:0"); }
    // Offered for an Int32 by the lookup's reference conversion, never bound.
    void Loose(sys::Object*) { Heard().push_back("loose"); }
    void TakeTarget(Target* v) { Heard().push_back(v != nullptr ? "target:" + v->label : "target:null"); }
    void TakeObject(BE::Object* v) { Heard().push_back(v != nullptr ? "object" : "object:null"); }
    static void StaticOnly() { Heard().push_back("static"); }
    std::string label;
};

// An engine object of another class than Target.
class Stranger : public BE::Object
{
    BRUME_SCRIPT_CLASS(Stranger, BE::Object)
};

class ClickedEvent : public BrumeEvent1<int32_t>
{
    BRUME_SCRIPT_CLASS(ClickedEvent, BrumeEventBase)
};
} // namespace

BRUME_SCRIPT_CLASS_IMPL(BaseTarget, "Tests.dll", "", [](sys::ClassBuilder<BaseTarget>& c) {
    c.Method("OnBase", &BaseTarget::OnBase);
})
BRUME_SCRIPT_CLASS_IMPL(Target, "Tests.dll", "Game", [](sys::ClassBuilder<Target>& c) {
    c.Method("Note", &Target::Note)
        .Method("Hear", &Target::Hear)
        .Method("TakeInt", &Target::TakeInt)
        .Method("TakeFloat", &Target::TakeFloat)
        .Method("TakeText", &Target::TakeText)
        .Method("TakeFlag", &Target::TakeFlag)
        .Method("Loose", &Target::Loose)
        .Method("TakeTarget", &Target::TakeTarget)
        .Method("TakeObject", &Target::TakeObject)
        .Method("StaticOnly", &Target::StaticOnly);
})
BRUME_SCRIPT_CLASS_IMPL(Stranger, "Tests.dll", "", [](sys::ClassBuilder<Stranger>&) {})
BRUME_SCRIPT_CLASS_IMPL(ClickedEvent, "Tests.dll", "", [](sys::ClassBuilder<ClickedEvent>& c) {
    c.Flags(sys::kClassSerializable);
})

namespace
{
int g_Native = 0;

sys::String* S(const char* text)
{
    return sys::String::NewUTF8(text);
}

class PersistentListenerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartScriptingApi();
        Heard().clear();
        go = BE::GameObject::Create(S("Listeners"));
        target = go->AddComponent<Target>();
        ASSERT_NE(nullptr, target);
        target->label = "main";
    }
    void TearDown() override
    {
        for (auto& stranger : strangers)
            stranger->m_CachedPtr = nullptr;
        BE::Object::DestroyImmediate(go.Get());
        sys::RuntimeCollectPending();
    }
    static sys::Ref<PersistentListener> Record(BE::Object* on, const char* method, int32_t mode)
    {
        sys::Ref<PersistentListener> record = sys::New<PersistentListener>();
        record->m_Target = on;
        record->m_MethodName = S(method);
        record->m_Mode = mode;
        return record;
    }
    Stranger* MakeStranger()
    {
        strangers.push_back(sys::New<Stranger>());
        strangers.back()->m_CachedPtr = &g_Native;
        return strangers.back().Get();
    }

    sys::Ref<BE::GameObject> go;
    Target* target = nullptr;
    std::vector<sys::Ref<Stranger>> strangers;
};

std::vector<std::string> List(std::initializer_list<const char*> items)
{
    return std::vector<std::string>(items.begin(), items.end());
}

TEST_F(PersistentListenerTest, RecordsBindByModeStateAndMethodKind)
{
    sys::Ref<ClickedEvent> event = sys::New<ClickedEvent>();
    PersistentListenerGroup* group = event->GetPersistentListeners();
    auto add = [&](const char* method, int32_t mode) {
        sys::Ref<PersistentListener> record = Record(target, method, mode);
        group->Add(record.Get());
        return record;
    };
    add("Hear", kListenerEventSignature);
    add("OnBase", kListenerNoArgument); // found on the base class
    add("TakeInt", kListenerIntArgument)->m_Arguments->m_IntArgument = 7;
    add("TakeFloat", kListenerFloatArgument)->m_Arguments->m_FloatArgument = 0.5f;
    add("TakeText", kListenerStringArgument)->m_Arguments->m_StringArgument = S("hi");
    add("TakeFlag", kListenerBoolArgument)->m_Arguments->m_BoolArgument = true;
    add("Note", kListenerNoArgument)->m_CallState = kListenerCallDisabled;
    add("StaticOnly", kListenerNoArgument); // static methods are never found
    add("Loose", kListenerIntArgument);     // a primitive needs a primitive parameter
    add("Note", 7);                          // no such mode
    add("Missing", kListenerNoArgument);
    add("", kListenerNoArgument);
    sys::Ref<PersistentListener> orphan = Record(nullptr, "Note", kListenerNoArgument);
    group->Add(orphan.Get());

    event->Invoke(3);
    EXPECT_EQ(List({"hear:3", "base", "int:7", "float:0.500000", "text:hi", "flag:1"}), Heard());
    EXPECT_EQ(6u, event->GetCalls().PersistentCount());
    EXPECT_EQ(13, event->get_persistentListenerCount());
    EXPECT_EQ("TakeInt", Text(event->GetPersistentListenerMethodName(2)));
    EXPECT_EQ("ArgumentOutOfRangeException", RaisedBy([&] { event->GetPersistentListenerMethodName(13); }).className);

    // Records are read once per load: a state changed later takes effect
    // only after the event is marked dirty.
    group->GetAt(6)->m_CallState = kListenerCallRuntimeEnabled;
    Heard().clear();
    event->Invoke(4);
    EXPECT_EQ(6u, Heard().size());
    event->MarkPersistentDirty();
    Heard().clear();
    event->Invoke(5);
    EXPECT_EQ(7u, Heard().size());
    EXPECT_EQ("note", Heard().back());
}

TEST_F(PersistentListenerTest, ObjectArgumentsOfAnotherClassArriveAsNull)
{
    sys::Ref<BE::GameObject> otherGo = BE::GameObject::Create(S("Other"));
    Target* other = otherGo->AddComponent<Target>();
    other->label = "other";
    Stranger* live = MakeStranger();
    Stranger* destroyed = MakeStranger();
    destroyed->m_CachedPtr = nullptr;
    const char* targetType = "Game.Target, Tests";

    struct Case
    {
        const char* method;
        const char* typeName;
        BE::Object* argument;
        const char* heard;
    };
    const Case cases[] = {
        {"TakeTarget", targetType, other, "target:other"},
        {"TakeTarget", targetType, live, "target:null"},      // live, wrong class
        {"TakeTarget", targetType, destroyed, "target:null"}, // destroyed, wrong class: null too
        {"TakeTarget", targetType, nullptr, "target:null"},
        {"TakeObject", "", destroyed, "object"},             // the engine object class takes it
        {"TakeObject", "No.Such, Type", live, "object"},     // an unknown name means the engine object class
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method + std::string(" ") + c.typeName);
        sys::Ref<BrumeEvent> event = sys::New<BrumeEvent>();
        sys::Ref<PersistentListener> record = Record(target, c.method, kListenerObjectArgument);
        record->m_Arguments->m_ObjectArgument = c.argument;
        record->m_Arguments->m_ObjectArgumentAssemblyTypeName = S(c.typeName);
        event->GetPersistentListeners()->Add(record.Get());
        Heard().clear();
        event->Invoke();
        EXPECT_EQ(List({c.heard}), Heard());
    }
    // A parameter that does not take the stored type is not bound.
    sys::Ref<BrumeEvent> event = sys::New<BrumeEvent>();
    sys::Ref<PersistentListener> record = Record(target, "TakeTarget", kListenerObjectArgument);
    event->GetPersistentListeners()->Add(record.Get());
    Heard().clear();
    event->Invoke();
    EXPECT_TRUE(Heard().empty());
    BE::Object::DestroyImmediate(otherGo.Get());
}

TEST_F(PersistentListenerTest, AFailedBindingPassLeavesNoCallBehind)
{
    sys::Ref<BrumeEvent> event = sys::New<BrumeEvent>();
    sys::Ref<PersistentListener> good = Record(target, "Note", kListenerNoArgument);
    sys::Ref<PersistentListener> broken = Record(target, "Note", kListenerNoArgument);
    broken->m_Arguments = nullptr;
    event->GetPersistentListeners()->Add(good.Get());
    event->GetPersistentListeners()->Add(broken.Get());
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { event->Invoke(); }).className);
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { event->Invoke(); }).className);
    EXPECT_EQ(0u, event->GetCalls().PersistentCount());
    broken->m_Arguments = sys::New<ListenerArguments>();
    event->Invoke();
    EXPECT_EQ(List({"note", "note"}), Heard()); // each record once
}

TEST_F(PersistentListenerTest, MethodLookupAndListenerMethodChecks)
{
    sys::ScriptClass* const intType[] = {sys::ValueClass<int32_t>::Get()};
    sys::ScriptClass* const objectType[] = {sys::Object::StaticClass()};
    EXPECT_EQ("TakeInt", std::string(BrumeEventBase::FindValidMethod(target, "TakeInt", intType)->name));
    EXPECT_EQ(nullptr, BrumeEventBase::FindValidMethod(target, "Loose", intType));
    EXPECT_NE(nullptr, BrumeEventBase::FindValidMethod(target, "Loose", objectType));
    EXPECT_EQ(nullptr, BrumeEventBase::FindValidMethod(target, "TakeInt", {}));
    EXPECT_EQ("NullReferenceException",
              RaisedBy([&] { BrumeEventBase::FindValidMethod(nullptr, "Note", {}); }).className);
    // A call never hands a method arguments of another shape.
    sys::ScriptMethod* takeFloat = Target::StaticClass()->FindMethod("TakeFloat");
    EXPECT_EQ("ArgumentException",
              RaisedBy([&] { sys::New<FixedArgListenerCall<int32_t>>(target, takeFloat, 1); }).className);
    EXPECT_EQ("ArgumentException", RaisedBy([&] { sys::New<ListenerCall>(target, takeFloat); }).className);
}

TEST(PersistentListenerTypeNames, TrimmingAndLookup)
{
    StartScriptingApi();
    const struct
    {
        const char* stored;
        const char* trimmed;
    } trims[] = {
        {"BrumeEngine.GameObject, BrumeEngine.CoreModule, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null",
         "BrumeEngine.GameObject, BrumeEngine"},
        {"Game.Fielder, Game, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null", "Game.Fielder, Game"},
        {"Game.Fielder, Game, PublicKeyToken=null, Version=1.0", "Game.Fielder, Game"},
        {"BrumeEngine.UI.Button, BrumeEngine.UIModule", "BrumeEngine.UI.Button, BrumeEngine"},
        {"BrumeEngine.UI.Button, BrumeEngine.UI", "BrumeEngine.UI.Button, BrumeEngine.UI"},
        {"Game.Fielder", "Game.Fielder"},
        {"", ""},
    };
    for (const auto& t : trims)
        EXPECT_EQ(t.trimmed, TrimAssemblyQualifiedName(t.stored)) << t.stored;
    sys::Ref<ListenerArguments> arguments = sys::New<ListenerArguments>();
    arguments->m_ObjectArgumentAssemblyTypeName = S(trims[0].stored);
    arguments->AfterDeserialize();
    EXPECT_EQ(trims[0].trimmed, Text(arguments->get_objectArgumentTypeName()));

    const struct
    {
        const char* name;
        sys::ScriptClass* klass;
    } lookups[] = {
        {"BrumeEngine.GameObject, BrumeEngine", BE::GameObject::StaticClass()},
        {"BrumeEngine.GameObject", BE::GameObject::StaticClass()}, // the core module is tried first
        {"Game.Target, Tests", Target::StaticClass()},
        {"Game.Target, Tests, Version=0.0.0.0", Target::StaticClass()},
        {"System.String", sys::String::StaticClass()},
        {"Game.Target", nullptr},
        {"game.target, Tests", nullptr},
        {"Game.Target, Nowhere", nullptr},
        {"", nullptr},
    };
    for (const auto& l : lookups)
        EXPECT_EQ(l.klass, ResolveStoredTypeName(S(l.name))) << l.name;
    EXPECT_EQ("Game.Target, Tests, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null",
              AssemblyQualifiedName(Target::StaticClass()));
}

TEST_F(PersistentListenerTest, RecordsComeBackFromSerializedData)
{
    sys::Ref<ClickedEvent> written = sys::New<ClickedEvent>();
    sys::Ref<PersistentListener> record = Record(target, "TakeInt", kListenerIntArgument);
    record->m_Arguments->m_IntArgument = 12;
    record->m_Arguments->m_ObjectArgumentAssemblyTypeName =
        S("BrumeEngine.GameObject, BrumeEngine.CoreModule, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    written->GetPersistentListeners()->Add(record.Get());
    written->GetPersistentListeners()->Add(Record(target, "Hear", kListenerEventSignature).Get());

    dynamic_array<uint8_t> bytes;
    {
        MemoryCacheWriter cache(bytes);
        StreamWriteTransfer transfer(0);
        transfer.GetWriter().InitWrite(cache);
        TransferScriptObject(transfer, written.Get(), written->GetClass(), nullptr);
        transfer.GetWriter().EndWrite();
    }
    sys::Ref<ClickedEvent> read = sys::New<ClickedEvent>();
    read->Invoke(1); // binds the (empty) records: reading must mark them again
    {
        MemoryCacheReader cache(bytes);
        StreamReadTransfer transfer(0);
        transfer.GetReader().InitRead(cache, 0, bytes.size());
        TransferScriptObject(transfer, read.Get(), read->GetClass(), nullptr);
    }
    ASSERT_EQ(2, read->get_persistentListenerCount());
    PersistentListener* back = read->GetPersistentListeners()->GetAt(0);
    EXPECT_EQ(target, back->get_target());
    EXPECT_EQ("BrumeEngine.GameObject, BrumeEngine", Text(back->get_arguments()->get_objectArgumentTypeName()));
    EXPECT_EQ("ClickedEvent, Tests, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null", Text(read->get_typeName()));
    Heard().clear();
    read->Invoke(9);
    EXPECT_EQ(List({"int:12", "hear:9"}), Heard());
}
} // namespace
