#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/scripting-runtime/Delegate.h"
#include "platform/scripting-runtime/Routine.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

namespace
{
int g_Freed = 0;

struct Point
{
    float x = 0, y = 0;
};
} // namespace

BRUME_SCRIPT_VALUE_TYPE(Point)
BRUME_SCRIPT_VALUE_TYPE_IMPL(Point, "RuntimeTests.dll", "Tests", [](sys::ClassBuilder<Point>& c) {
    c.Field("x", &Point::x).Field("y", &Point::y);
})

namespace
{
class Tracked : public sys::Object
{
    BRUME_SCRIPT_CLASS(Tracked, sys::Object)
public:
    ~Tracked() override { ++g_Freed; }
    sys::Ref<Tracked> m_Next;
    int32_t m_Value = 0;
};

// A value type holding a reference.
struct Holder
{
    sys::Ref<Tracked> ref;
    int32_t count = 0;
};
} // namespace

BRUME_SCRIPT_VALUE_TYPE(Holder)
BRUME_SCRIPT_VALUE_TYPE_IMPL(Holder, "RuntimeTests.dll", "Tests", [](sys::ClassBuilder<Holder>& c) {
    c.Field("ref", &Holder::ref).Field("count", &Holder::count);
})

namespace
{
class DerivedTracked : public Tracked
{
    BRUME_SCRIPT_CLASS(DerivedTracked, Tracked)
};

// A class whose own Release and AddRef mean something else than the count.
class OwnRelease : public Tracked
{
public:
    void AddRef() { ++m_OwnCalls; }
    void Release() { ++m_OwnCalls; }
    int32_t m_OwnCalls = 0;
};

// An engine-object stand-in: a wrapper with m_CachedPtr first.
class Wrapper : public sys::Object
{
    BRUME_SCRIPT_CLASS(Wrapper, sys::Object)
public:
    void* m_CachedPtr = nullptr;
    sys::Ref<Tracked> m_Held;
};

class Calls : public sys::Object
{
    BRUME_SCRIPT_CLASS(Calls, sys::Object)
public:
    std::string log;
    int32_t Add(int32_t a, int32_t b) { return a + b; }
    double Mix(bool flag, float f, double d, int64_t big, sys::String* text, Tracked* object, Point* byAddress)
    {
        byAddress->x += 1;
        return (flag ? 1 : 0) + f + d + static_cast<double>(big) + (text != nullptr ? text->Length() : -1) +
               (object != nullptr ? object->m_Value : -100);
    }
    void Out(sys::String** result) { *result = sys::String::NewUTF8("out"); }
    Point MakePoint(float x) { return Point{x, 2}; }
    void Raise() { sys::RaiseNew("System", "InvalidOperationException", "raised"); }
    void BadAlloc() { throw std::bad_alloc(); }
    void OutOfRange() { throw std::out_of_range("at 7"); }
    void Runtime() { throw std::runtime_error("plain"); }
    void Note(int32_t value) { log += std::to_string(value); }
    static int32_t Twice(int32_t v) { return 2 * v; }
    // Drops the only reference to itself, as an engine object destroying its
    // own peer would, then keeps using its fields.
    void DropSelf(sys::Ref<Calls>* holder)
    {
        *holder = nullptr;
        sys::RuntimeCollectPending();
        log = "still here";
    }
    sys::Routine Steps(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            co_yield i;
        co_yield nullptr;
        if (count < 0)
            sys::RaiseNew("System", "ArgumentException", "negative");
    }
};

// Holds references inside a value field and inside an array of values.
class ValueFieldOwner : public sys::Object
{
    BRUME_SCRIPT_CLASS(ValueFieldOwner, sys::Object)
public:
    Holder m_Value;
    sys::Ref<sys::Array> m_Values; // Holder[]
};

class Outer : public sys::Object
{
    BRUME_SCRIPT_CLASS(Outer, sys::Object)
public:
    class Inner : public sys::Object
    {
        BRUME_SCRIPT_CLASS(Inner, sys::Object)
    };
};

class Throwing : public sys::Object
{
    BRUME_SCRIPT_CLASS(Throwing, sys::Object)
public:
    Throwing() { sys::RaiseNew("System", "ArgumentException", "no"); }
};
} // namespace

BRUME_SCRIPT_CLASS_IMPL(Tracked, "RuntimeTests.dll", "Tests", [](sys::ClassBuilder<Tracked>& c) {
    c.Field("m_Next", &Tracked::m_Next).Field("m_Value", &Tracked::m_Value);
})
BRUME_SCRIPT_CLASS_IMPL(DerivedTracked, "RuntimeTests.dll", "Tests", [](sys::ClassBuilder<DerivedTracked>&) {})
BRUME_SCRIPT_CLASS_IMPL(Wrapper, "RuntimeTests.dll", "Tests", [](sys::ClassBuilder<Wrapper>& c) {
    c.Field("m_CachedPtr", &Wrapper::m_CachedPtr).Field("m_Held", &Wrapper::m_Held);
})
BRUME_SCRIPT_CLASS_IMPL(Calls, "RuntimeTests.dll", "Tests", [](sys::ClassBuilder<Calls>& c) {
    c.Method("Add", &Calls::Add)
        .Method("Mix", &Calls::Mix)
        .Method("Out", &Calls::Out)
        .Method("MakePoint", &Calls::MakePoint)
        .Method("Raise", &Calls::Raise)
        .Method("BadAlloc", &Calls::BadAlloc)
        .Method("OutOfRange", &Calls::OutOfRange)
        .Method("Runtime", &Calls::Runtime)
        .Method("Note", &Calls::Note)
        .Method("Twice", &Calls::Twice)
        .Method("DropSelf", &Calls::DropSelf)
        .Method("Steps", &Calls::Steps);
})
BRUME_SCRIPT_CLASS_IMPL(ValueFieldOwner, "RuntimeTests.dll", "Tests", [](sys::ClassBuilder<ValueFieldOwner>& c) {
    c.Field("m_Value", &ValueFieldOwner::m_Value).Field("m_Values", &ValueFieldOwner::m_Values);
})
BRUME_SCRIPT_CLASS_IMPL(Outer, "RuntimeTests.dll", "Tests", [](sys::ClassBuilder<Outer>&) {})
BRUME_SCRIPT_CLASS_IMPL(Outer::Inner, "RuntimeTests.dll", "Tests",
                        [](sys::ClassBuilder<Outer::Inner>& c) { c.NestedIn<Outer>(); })
BRUME_SCRIPT_CLASS_IMPL(Throwing, "RuntimeTests.dll", "Tests", [](sys::ClassBuilder<Throwing>&) {})

namespace
{
class ScriptRuntime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sys::RuntimeCollectPending();
        g_Freed = 0;
    }
    void TearDown() override { sys::RuntimeCollectPending(); }

    static sys::ScriptMethod* MethodOf(const char* name) { return Calls::StaticClass()->FindMethod(name); }
    static std::string Text(sys::Object* string)
    {
        sys::String* s = static_cast<sys::String*>(string);
        std::string out(s->Length() * 3, '\0');
        size_t written = 0;
        EXPECT_TRUE(sys::ConvertUTF16ToUTF8(s->Chars(), s->Length(), out.data(), &written));
        out.resize(written);
        return out;
    }
    static std::string ClassName(sys::Object* object) { return object->GetClass()->name; }
};

TEST_F(ScriptRuntime, LayoutFactsHold)
{
    sys::String* s = sys::String::NewUTF8("abc");
    const char* base = reinterpret_cast<const char*>(s);
    EXPECT_EQ(3, *reinterpret_cast<const int32_t*>(base + 16));
    EXPECT_EQ(u'a', *reinterpret_cast<const char16_t*>(base + 20));

    sys::Array* a = sys::Array::New(sys::ValueClass<int32_t>::Get(), 5);
    EXPECT_EQ(5u, *reinterpret_cast<const uintptr_t*>(reinterpret_cast<const char*>(a) + 24));
    EXPECT_EQ(reinterpret_cast<char*>(a) + 32 + 2 * 4, a->ElementAddress(2));

    sys::Ref<sys::List> list = sys::New<sys::List>();
    const char* l = reinterpret_cast<const char*>(list.Get());
    EXPECT_EQ(l + 16, reinterpret_cast<const char*>(&list->m_Items));
    EXPECT_EQ(l + 24, reinterpret_cast<const char*>(&list->m_Size));
    EXPECT_EQ(l + 28, reinterpret_cast<const char*>(&list->m_Version));

    EXPECT_EQ(16, Wrapper::StaticClass()->FindField("m_CachedPtr")->offset);
    EXPECT_EQ(16, sys::ValueClass<Point>::Get()->FindField("x")->offset); // boxed: after the header
    EXPECT_EQ(8, sys::ValueClass<Point>::Get()->valueSize);
}

TEST_F(ScriptRuntime, ObjectsAreFreedAtSafePointsUnlessRevived)
{
    sys::Adopt(new Tracked());
    sys::RuntimeCollectPending();
    EXPECT_EQ(1, g_Freed); // never referenced

    sys::Ref<Tracked> kept = sys::New<Tracked>();
    kept->m_Next = sys::New<Tracked>();
    sys::RuntimeCollectPending();
    EXPECT_EQ(1, g_Freed);

    // Dropped to 0, then referenced again before the safe point: revived.
    Tracked* raw = kept.Get();
    kept = nullptr;
    sys::Ref<Tracked> again(raw);
    sys::RuntimeCollectPending();
    EXPECT_EQ(1, g_Freed);

    again = nullptr;
    EXPECT_EQ(1, g_Freed); // deferred, not immediate
    sys::RuntimeCollectPending();
    EXPECT_EQ(3, g_Freed); // and its m_Next in the same pass
}

TEST_F(ScriptRuntime, ReferencesCountThroughTheObjectEvenWhenAClassHasItsOwnRelease)
{
    sys::Ref<OwnRelease> kept = sys::New<OwnRelease>();
    sys::Ref<OwnRelease> second = kept;
    EXPECT_EQ(2u, kept->GetRefCount());
    second = nullptr;
    EXPECT_EQ(0, kept->m_OwnCalls);
    kept = nullptr;
    sys::RuntimeCollectPending();
    EXPECT_EQ(1, g_Freed);
}

TEST_F(ScriptRuntime, ArraysOfValuesReleaseTheReferencesTheirElementsHold)
{
    sys::Ref<Tracked> target = sys::New<Tracked>();
    {
        sys::Ref<sys::Array> holders(sys::Array::New(sys::ValueClass<Holder>::Get(), 3));
        static_cast<Holder*>(holders->ElementAddress(1))->ref = target;
        static_cast<Holder*>(holders->ElementAddress(2))->ref = target;
        EXPECT_EQ(3u, target->GetRefCount());
    }
    sys::RuntimeCollectPending();
    EXPECT_EQ(1u, target->GetRefCount());
    // Arrays of plain values end nothing.
    EXPECT_EQ(nullptr, sys::ValueClass<Point>::Get()->destroyValue);
    sys::Ref<sys::Array> points(sys::Array::New(sys::ValueClass<Point>::Get(), 2));
    const int freed = g_Freed;
    target = nullptr;
    sys::RuntimeCollectPending();
    EXPECT_EQ(freed + 1, g_Freed);
}

TEST_F(ScriptRuntime, HandlesKeepOrForgetTheirTargets)
{
    Tracked* object = sys::New<Tracked>().Get();
    const uint32_t strong = sys::RuntimeGCHandleNew(object);
    const uint32_t weak = sys::RuntimeGCHandleNewWeak(object);
    sys::RuntimeCollectPending();
    EXPECT_EQ(0, g_Freed);
    EXPECT_EQ(object, sys::RuntimeGCHandleGetTarget(weak));

    sys::RuntimeGCHandleFree(strong);
    EXPECT_EQ(nullptr, sys::RuntimeGCHandleGetTarget(weak)); // count 0 reads null at once
    sys::RuntimeCollectPending();
    EXPECT_EQ(1, g_Freed);
    EXPECT_EQ(nullptr, sys::RuntimeGCHandleGetTarget(weak));
    sys::RuntimeGCHandleFree(weak);

    // Freed entries are reused lowest first.
    sys::Ref<Tracked> a = sys::New<Tracked>();
    const uint32_t first = sys::RuntimeGCHandleNew(a.Get());
    const uint32_t second = sys::RuntimeGCHandleNew(a.Get());
    sys::RuntimeGCHandleFree(first);
    EXPECT_EQ(first, sys::RuntimeGCHandleNew(a.Get()));
    sys::RuntimeGCHandleFree(first);
    sys::RuntimeGCHandleFree(second);

    sys::WeakRef<Tracked> weakRef(a);
    EXPECT_EQ(a.Get(), weakRef.Get());
    a = nullptr;
    EXPECT_EQ(nullptr, weakRef.Get());
}

TEST_F(ScriptRuntime, NullReferenceRaisesThroughArrow)
{
    sys::Ref<Tracked> none;
    try
    {
        none->m_Value = 1;
        FAIL();
    }
    catch (const sys::ScriptException& e)
    {
        EXPECT_EQ("NullReferenceException", ClassName(e.Get()));
    }
}

TEST_F(ScriptRuntime, ClassesAreFoundByName)
{
    sys::ScriptImage* image = sys::RuntimeAssemblyFind("RuntimeTests.dll");
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(image, sys::RuntimeAssemblyFind("Managed/RuntimeTests.dll"));
    EXPECT_EQ(Calls::StaticClass(), sys::RuntimeClassFromName(image, "Tests", "Calls"));
    EXPECT_EQ(nullptr, sys::RuntimeClassFromName(image, "", "Calls"));
    // Nested classes hang off their outer class only.
    EXPECT_EQ(nullptr, sys::RuntimeClassFromName(image, "Tests", "Inner"));
    ASSERT_EQ(1u, Outer::StaticClass()->nested.size());
    EXPECT_EQ(Outer::Inner::StaticClass(), Outer::StaticClass()->nested[0]);
    EXPECT_STREQ("Inner", Outer::Inner::StaticClass()->name);

    sys::ScriptImage* corlib = sys::RuntimeGetCorlib();
    EXPECT_EQ(corlib, sys::RuntimeAssemblyFind("mscorlib.dll"));
    for (const char* name : {"Object", "String", "Int32", "Single", "Exception", "IDisposable", "MulticastDelegate",
                             "AttributeUsageAttribute", "DateTime", "Type"})
        EXPECT_NE(nullptr, sys::RuntimeClassFromName(corlib, "System", name)) << name;
    EXPECT_NE(nullptr, sys::RuntimeCorlibClass("System.Collections.Generic", "List`1"));

    sys::ScriptClass* enumerator = sys::RuntimeCorlibClass("System.Collections", "IEnumerator");
    EXPECT_TRUE(sys::Enumerator::StaticClass()->IsSubclassOf(enumerator));
    EXPECT_FALSE(sys::Enumerator::StaticClass()->IsSubclassOf(enumerator, false));
    EXPECT_TRUE(sys::ArgumentNullException::StaticClass()->IsSubclassOf(sys::Exception::StaticClass()));
}

TEST_F(ScriptRuntime, InvokeConvertsEveryArgumentKind)
{
    sys::Ref<Calls> calls = sys::New<Calls>();
    sys::Object* exception = nullptr;

    int32_t a = 2, b = 40;
    void* addArgs[] = {&a, &b};
    sys::Object* sum = sys::RuntimeInvoke(MethodOf("Add"), calls.Get(), addArgs, &exception);
    EXPECT_EQ(nullptr, exception);
    EXPECT_EQ("Int32", ClassName(sum));
    EXPECT_EQ(42, *static_cast<int32_t*>(sys::Unbox(sum)));

    bool flag = true;
    float f = 0.5f;
    double d = 0.25;
    int64_t big = int64_t(1) << 40;
    sys::Ref<Tracked> tracked = sys::New<Tracked>();
    tracked->m_Value = 7;
    Point point{3, 4};
    void* mixArgs[] = {&flag, &f, &d, &big, sys::String::NewUTF8("four"), tracked.Get(), &point};
    sys::Object* mixed = sys::RuntimeInvoke(MethodOf("Mix"), calls.Get(), mixArgs, &exception);
    EXPECT_DOUBLE_EQ(1 + 0.5 + 0.25 + double(int64_t(1) << 40) + 4 + 7, *static_cast<double*>(sys::Unbox(mixed)));
    EXPECT_EQ(4.0f, point.x); // passed by address
    void* nullArgs[] = {&flag, &f, &d, &big, nullptr, nullptr, &point};
    mixed = sys::RuntimeInvoke(MethodOf("Mix"), calls.Get(), nullArgs, &exception);
    EXPECT_DOUBLE_EQ(1 + 0.5 + 0.25 + double(int64_t(1) << 40) - 1 - 100, *static_cast<double*>(sys::Unbox(mixed)));

    sys::String* out = nullptr;
    void* outArgs[] = {&out};
    EXPECT_EQ(nullptr, sys::RuntimeInvoke(MethodOf("Out"), calls.Get(), outArgs, &exception));
    EXPECT_EQ("out", Text(out));

    float x = 9;
    void* pointArgs[] = {&x};
    sys::Object* boxed = sys::RuntimeInvoke(MethodOf("MakePoint"), calls.Get(), pointArgs, &exception);
    EXPECT_EQ(sys::ValueClass<Point>::Get(), boxed->GetClass());
    EXPECT_EQ(9.0f, static_cast<Point*>(sys::Unbox(boxed))->x);

    // Static methods take no receiver; metadata records the signature.
    int32_t v = 21;
    void* staticArgs[] = {&v};
    sys::ScriptMethod* twice = MethodOf("Twice");
    EXPECT_TRUE(twice->IsStatic());
    EXPECT_EQ(42, *static_cast<int32_t*>(sys::Unbox(sys::RuntimeInvoke(twice, nullptr, staticArgs, &exception))));
    ASSERT_EQ(7, MethodOf("Mix")->ParameterCount());
    const uint8_t kinds[] = {sys::kTypeBoolean, sys::kTypeR4, sys::kTypeR8, sys::kTypeI8, sys::kTypeString,
                             sys::kTypeClass, sys::kTypeValueType};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(kinds[i], MethodOf("Mix")->parameters[i]->kind) << i;
    EXPECT_TRUE(MethodOf("Mix")->parameters[6]->byRef);
    EXPECT_TRUE(MethodOf("Out")->parameters[0]->byRef);
    EXPECT_EQ(sys::kTypeR8, MethodOf("Mix")->returnType->kind);
}

TEST_F(ScriptRuntime, InvokeCatchesEveryExceptionIntoTheSlot)
{
    sys::Ref<Calls> calls = sys::New<Calls>();
    static const struct
    {
        const char* method;
        const char* exceptionClass;
        const char* message;
    } kCases[] = {
        {"Raise", "InvalidOperationException", "raised"},
        {"BadAlloc", "OutOfMemoryException", "Out of memory."},
        {"OutOfRange", "IndexOutOfRangeException", "at 7"},
        {"Runtime", "Exception", "plain"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.method);
        sys::Object* exception = nullptr;
        EXPECT_EQ(nullptr, sys::RuntimeInvoke(MethodOf(c.method), calls.Get(), nullptr, &exception));
        ASSERT_NE(nullptr, exception);
        EXPECT_EQ(c.exceptionClass, ClassName(exception));
        EXPECT_EQ(c.message, Text(static_cast<sys::Exception*>(exception)->m_Message.Get()));
    }

    // A null receiver raises NullReferenceException.
    sys::Object* exception = nullptr;
    int32_t value = 1;
    void* args[] = {&value};
    sys::RuntimeInvoke(MethodOf("Note"), nullptr, args, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ("NullReferenceException", ClassName(exception));
}

TEST_F(ScriptRuntime, ReceiverSurvivesDroppingItsLastReferenceDuringTheCall)
{
    sys::Ref<Calls> holder = sys::New<Calls>();
    Calls* raw = holder.Get();
    void* args[] = {&holder};
    sys::Object* exception = nullptr;
    sys::RuntimeInvoke(MethodOf("DropSelf"), raw, args, &exception);
    EXPECT_EQ(nullptr, exception);
    EXPECT_EQ(nullptr, holder.Get());
    EXPECT_EQ("still here", raw->log); // freed only at the next safe point
}

TEST_F(ScriptRuntime, ThrowingConstructorMakesNoObject)
{
    sys::Object* exception = nullptr;
    EXPECT_EQ(nullptr, sys::RuntimeNewObject(Throwing::StaticClass(), &exception));
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ("ArgumentException", ClassName(exception));

    sys::Object* made = sys::RuntimeNewObject(Tracked::StaticClass(), &exception);
    EXPECT_EQ(nullptr, exception);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(Tracked::StaticClass(), made->GetClass());
    EXPECT_EQ(nullptr, sys::RuntimeNewObject(sys::Array::StaticClass(), &exception)); // abstract
}

TEST_F(ScriptRuntime, InternalCallsResolveByFullNameOrTheTextBeforeTheArguments)
{
    static int f1, f2, f3;
    sys::RuntimeAddInternalCall("Tests.Resolve::get_clip", &f1);
    sys::RuntimeAddInternalCall("Tests.Resolve/Nested::Run", &f2);
    sys::RuntimeAddInternalCall("Tests.Resolve::Twice", &f1);
    sys::RuntimeAddInternalCall("Tests.Resolve::Twice", &f2); // the last registration wins
    sys::RuntimeAddInternalCall("Tests.Resolve::Full(System.Int32)", &f3);
    sys::RuntimeAddInternalCall("Tests.Resolve::Full", &f1);
    static const struct
    {
        const char* name;
        const void* expected;
    } kCases[] = {
        {"Tests.Resolve::get_clip", &f1},
        {"Tests.Resolve::get_clip()", &f1},
        {"Tests.Resolve::get_clip(System.Int32,BrumeEngine.StateInfo&)", &f1},
        {"Tests.Resolve/Nested::Run()", &f2},
        {"Tests.Resolve::Twice()", &f2},
        // a registration with its argument list wins over the bare name
        {"Tests.Resolve::Full(System.Int32)", &f3},
        {"Tests.Resolve::Full()", &f1},
        // misses
        {"Tests.Resolve::missing", nullptr},
        {"Tests.Resolve::missing()", nullptr},
        {"Tests.Resolve::get_cli()", nullptr},
        {"", nullptr},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.expected, sys::RuntimeResolveInternalCall(c.name)) << c.name;
}

TEST_F(ScriptRuntime, RoutineStepsYieldAndHoldTheirOwner)
{
    sys::Ref<Calls> calls = sys::New<Calls>();
    sys::Routine routine = calls->Steps(2);
    EXPECT_EQ(calls.Get(), routine->Owner());
    EXPECT_EQ(2u, calls->GetRefCount()); // ours and the frame's

    // Through the runtime, as the engine drives it: IEnumerator.MoveNext on
    // the routine dispatches to its class.
    sys::ScriptClass* enumerator = sys::RuntimeCorlibClass("System.Collections", "IEnumerator");
    sys::ScriptMethod* moveNext = enumerator->FindMethod("MoveNext");
    sys::ScriptMethod* current = enumerator->FindMethod("get_Current");
    std::vector<std::string> seen;
    sys::Object* exception = nullptr;
    while (*static_cast<bool*>(sys::Unbox(sys::RuntimeInvoke(moveNext, routine.Get(), nullptr, &exception))))
    {
        sys::Object* value = sys::RuntimeInvoke(current, routine.Get(), nullptr, &exception);
        seen.push_back(value == nullptr ? "null" : std::to_string(*static_cast<int32_t*>(sys::Unbox(value))));
    }
    EXPECT_EQ((std::vector<std::string>{"0", "1", "null"}), seen);
    EXPECT_TRUE(routine->IsFinished());
    EXPECT_FALSE(routine->MoveNext());

    // An exception in the body comes out of the MoveNext that ran it.
    sys::Routine failing = calls->Steps(-1);
    EXPECT_TRUE(failing->MoveNext()); // co_yield nullptr
    sys::RuntimeInvoke(moveNext, failing.Get(), nullptr, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ("ArgumentException", ClassName(exception));
    EXPECT_TRUE(failing->IsFinished());

    routine = sys::Routine();
    failing = sys::Routine();
    sys::RuntimeCollectPending();
    EXPECT_EQ(1u, calls->GetRefCount()); // the frames let their owner go
}

TEST_F(ScriptRuntime, DelegatesRunInOrderAndRemoveTheLastMatch)
{
    sys::Ref<Calls> first = sys::New<Calls>();
    sys::Ref<Calls> second = sys::New<Calls>();
    sys::ScriptMethod* note = MethodOf("Note");
    sys::Ref<sys::Delegate> chain;
    for (Calls* target : {first.Get(), second.Get(), first.Get()})
        chain = sys::Delegate::Combine(chain.Get(), sys::Delegate::Create(target, note).Get());
    EXPECT_EQ(3, chain->Count());

    int32_t value = 5;
    void* args[] = {&value};
    sys::Object* exception = nullptr;
    chain->Invoke(args, &exception);
    EXPECT_EQ("55", first->log);
    EXPECT_EQ("5", second->log);

    // The last-added (first, Note) goes; the earlier one stays.
    chain = sys::Delegate::Remove(chain.Get(), first.Get(), note);
    ASSERT_EQ(2, chain->Count());
    EXPECT_EQ(second.Get(), chain->Target());
    EXPECT_EQ(first.Get(), chain->Previous()->Target());
    chain = sys::Delegate::Remove(chain.Get(), second.Get(), MethodOf("Add")); // no match: unchanged
    EXPECT_EQ(2, chain->Count());
    chain = sys::Delegate::Remove(chain.Get(), second.Get(), note);
    chain = sys::Delegate::Remove(chain.Get(), first.Get(), note);
    EXPECT_EQ(nullptr, chain.Get());

    // Engine-object targets are held weakly.
    sys::Ref<Wrapper> wrapper = sys::New<Wrapper>();
    sys::Ref<sys::Delegate> weak = sys::Delegate::Create(wrapper.Get(), note);
    EXPECT_EQ(1u, wrapper->GetRefCount());
    wrapper = nullptr;
    EXPECT_EQ(nullptr, weak->Target());
    EXPECT_EQ(nullptr, weak->Invoke(args, &exception)); // skipped, no exception
    EXPECT_EQ(nullptr, exception);
}

TEST_F(ScriptRuntime, LivenessReportsObjectsHeldBeyondTheirHandles)
{
    sys::Ref<Wrapper> referenced = sys::New<Wrapper>();
    Wrapper* handled = sys::New<Wrapper>().Get();
    const uint32_t h1 = sys::RuntimeGCHandleNew(referenced.Get());
    const uint32_t h2 = sys::RuntimeGCHandleNew(handled);
    referenced->m_Held = sys::New<Tracked>();

    std::vector<sys::Object*> found;
    sys::LivenessState* state = sys::RuntimeLivenessBegin(
        nullptr, 1, [](sys::Object** objects, int32_t count, void* user) {
            auto* out = static_cast<std::vector<sys::Object*>*>(user);
            out->insert(out->end(), objects, objects + count);
        },
        &found, nullptr, nullptr);
    sys::RuntimeLivenessFromStatics(state);
    sys::RuntimeLivenessEnd(state);
    auto contains = [&](sys::Object* o) { return std::find(found.begin(), found.end(), o) != found.end(); };
    EXPECT_TRUE(contains(referenced.Get()));
    EXPECT_TRUE(contains(referenced->m_Held.Get())); // reached through a field
    EXPECT_FALSE(contains(handled));

    found.clear();
    state = sys::RuntimeLivenessBegin(Tracked::StaticClass(), 8, [](sys::Object** objects, int32_t count, void* user) {
        auto* out = static_cast<std::vector<sys::Object*>*>(user);
        out->insert(out->end(), objects, objects + count);
    }, &found, nullptr, nullptr);
    sys::RuntimeLivenessFromRoot(referenced.Get(), state);
    sys::RuntimeLivenessEnd(state);
    EXPECT_EQ((std::vector<sys::Object*>{referenced->m_Held.Get()}), found); // filtered by class
    sys::RuntimeGCHandleFree(h1);
    sys::RuntimeGCHandleFree(h2);
}

TEST_F(ScriptRuntime, LivenessFollowsReferencesInsideValues)
{
    // A value field holding a reference, and an array of such values.
    sys::Ref<ValueFieldOwner> owner = sys::New<ValueFieldOwner>();
    owner->m_Value.ref = sys::New<Tracked>();
    owner->m_Values = sys::Array::New(sys::ValueClass<Holder>::Get(), 2);
    static_cast<Holder*>(owner->m_Values->ElementAddress(1))->ref = sys::New<Tracked>();
    sys::Ref<sys::Array> points(sys::Array::New(sys::ValueClass<Point>::Get(), 4));

    std::vector<sys::Object*> found;
    sys::LivenessState* state = sys::RuntimeLivenessBegin(Tracked::StaticClass(), 8,
        [](sys::Object** objects, int32_t count, void* user) {
            auto* out = static_cast<std::vector<sys::Object*>*>(user);
            out->insert(out->end(), objects, objects + count);
        }, &found, nullptr, nullptr);
    sys::RuntimeLivenessFromRoot(owner.Get(), state);
    sys::RuntimeLivenessFromRoot(points.Get(), state);
    sys::RuntimeLivenessEnd(state);
    std::sort(found.begin(), found.end());
    std::vector<sys::Object*> expected{owner->m_Value.ref.Get(),
                                       static_cast<Holder*>(owner->m_Values->ElementAddress(1))->ref.Get()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, found);
}

TEST_F(ScriptRuntime, ThreadsAttachOneByOne)
{
    sys::Domain* domain = sys::RuntimeInitialize("Test Root Domain");
    EXPECT_STREQ("Test Root Domain", sys::RuntimeDomainGet()->name);
    EXPECT_NE(nullptr, sys::RuntimeThreadCurrent());
    bool attachedBefore = true, attachedAfter = false;
    std::thread worker([&] {
        attachedBefore = sys::RuntimeThreadCurrent() != nullptr;
        sys::RuntimeThreadAttach(domain);
        attachedAfter = sys::RuntimeThreadCurrent() != nullptr;
    });
    worker.join();
    EXPECT_FALSE(attachedBefore);
    EXPECT_TRUE(attachedAfter);
    sys::RuntimeShutdown();
    EXPECT_EQ(nullptr, sys::RuntimeThreadCurrent());
    EXPECT_EQ(nullptr, sys::RuntimeDomainGet());
}

TEST_F(ScriptRuntime, TextConvertsBothWays)
{
    // "é" (2 bytes), "€" (3), U+1F600 (4, a surrogate pair), and malformed bytes.
    static const struct
    {
        const char* utf8;
        std::u16string units;
    } kCases[] = {
        {"", u""},
        {"a\xC3\xA9\xE2\x82\xAC", u"a\u00e9\u20ac"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xC3", u"\ufffd"},             // cut short
        {"\xC0\xAF", u"\ufffd\ufffd"},   // overlong
        {"\xED\xA0\x80", u"\ufffd\ufffd\ufffd"}, // encoded surrogate
    };
    for (const auto& c : kCases)
    {
        sys::String* s = sys::String::NewUTF8(c.utf8);
        EXPECT_EQ(c.units, std::u16string(s->Chars(), s->Length())) << c.utf8;
    }
    const char16_t lone[] = {u'a', 0xd800, u'b'};
    char out[16];
    size_t written = 99;
    EXPECT_FALSE(sys::ConvertUTF16ToUTF8(lone, 3, out, &written));
    EXPECT_FALSE(sys::ConvertUTF16ToUTF8(lone + 1, 1, out, &written)); // high surrogate at the end
}
} // namespace

TEST_F(ScriptRuntime, CastsAndArrayStoresCheckClasses)
{
    sys::Ref<DerivedTracked> derived = sys::New<DerivedTracked>();
    sys::Ref<Wrapper> wrapper = sys::New<Wrapper>();
    EXPECT_EQ(derived.Get(), sys::Cast<Tracked>(derived.Get()));
    EXPECT_EQ(nullptr, sys::Cast<Tracked>(nullptr));
    EXPECT_EQ(nullptr, sys::As<Tracked>(wrapper.Get()));
    try
    {
        sys::Cast<Tracked>(wrapper.Get());
        ADD_FAILURE() << "no InvalidCastException";
    }
    catch (const sys::ScriptException& e)
    {
        EXPECT_EQ("InvalidCastException", ClassName(e.Get()));
        EXPECT_EQ("Unable to cast object of type 'Wrapper' to type 'Tracked'.",
                  Text(static_cast<sys::Exception*>(e.Get())->m_Message.Get()));
    }
    // A value type takes exactly its own boxes.
    sys::Ref<sys::Object> point(sys::Box(Point{1, 2}));
    EXPECT_TRUE(sys::RuntimeIsAssignable(point.Get(), sys::ValueClass<Point>::Get()));
    EXPECT_FALSE(sys::RuntimeIsAssignable(sys::Box(1.0f), sys::ValueClass<Point>::Get()));

    auto raisedBy = [](auto&& body) {
        try
        {
            body();
        }
        catch (const sys::ScriptException& e)
        {
            return ClassName(e.Get());
        }
        return std::string();
    };
    sys::Ref<sys::Array> tracked(sys::Array::New(Tracked::StaticClass(), 2));
    sys::RuntimeArrayStoreRef(tracked.Get(), 1, derived.Get());
    EXPECT_EQ(derived.Get(), tracked->GetRef(1));
    EXPECT_EQ("", raisedBy([&] { sys::RuntimeArrayStoreRef(tracked.Get(), 1, nullptr); }));
    EXPECT_EQ(nullptr, tracked->GetRef(1));
    EXPECT_EQ("ArrayTypeMismatchException", raisedBy([&] { sys::RuntimeArrayStoreRef(tracked.Get(), 0, wrapper.Get()); }));
    EXPECT_EQ(nullptr, tracked->GetRef(0));
    EXPECT_EQ("IndexOutOfRangeException", raisedBy([&] { sys::RuntimeArrayStoreRef(tracked.Get(), 2, derived.Get()); }));
    EXPECT_EQ("IndexOutOfRangeException", raisedBy([&] { sys::RuntimeArrayStoreRef(tracked.Get(), -1, nullptr); }));
    sys::Ref<sys::Array> floats(sys::Array::New(sys::ValueClass<float>::Get(), 1));
    EXPECT_EQ("ArrayTypeMismatchException", raisedBy([&] { sys::RuntimeArrayStoreRef(floats.Get(), 0, nullptr); }));
    EXPECT_EQ("NullReferenceException", raisedBy([&] { sys::RuntimeArrayStoreRef(nullptr, 0, nullptr); }));
}

TEST_F(ScriptRuntime, StackIsLastInFirstOutAcrossGrowthAndRefusesEmptyReads)
{
    sys::Ref<sys::Stack> stack = sys::New<sys::Stack>();
    EXPECT_EQ(16u, stack->m_Array->Length());
    std::vector<sys::Ref<Tracked>> pushed;
    for (int i = 0; i < 40; ++i)
    {
        pushed.push_back(sys::New<Tracked>());
        pushed.back()->m_Value = i;
        stack->Push(pushed.back().Get());
    }
    EXPECT_EQ(40, stack->get_Count());
    EXPECT_EQ(pushed[39].Get(), stack->Peek());
    for (int i = 39; i >= 0; --i)
        EXPECT_EQ(i, static_cast<Tracked*>(stack->Pop())->m_Value);

    for (auto read : {+[](sys::Stack* s) { s->Pop(); }, +[](sys::Stack* s) { s->Peek(); }})
    {
        try
        {
            read(stack.Get());
            FAIL();
        }
        catch (const sys::ScriptException& e)
        {
            EXPECT_EQ("InvalidOperationException", ClassName(e.Get()));
        }
    }
    stack->Push(pushed[0].Get());
    stack->Clear();
    EXPECT_EQ(0, stack->get_Count());
    EXPECT_EQ(nullptr, stack->m_Array->GetRef(0)); // the slot lets go
}
