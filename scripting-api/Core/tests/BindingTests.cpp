// The internal-call binding: slots resolved by full name once, the
// registration list, and the wrappers' conversions and checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Export/BindingsUtility.h"
#include "Runtime/Export/TransformBindings.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "platform/scripting-runtime/ScriptClass.h"
#include "Runtime/Transform/Transform.h"
#include "platform/scripting-runtime/InternalCall.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/Object.h"
#include "scripting-api/Core/Transform.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

using namespace scriptapitests;

namespace
{
class BindingTest : public testing::Test
{
protected:
    void SetUp() override { StartScriptingApi(); }
    void TearDown() override { sys::RuntimeCollectPending(); }
};

int32_t Twice(int32_t v)
{
    return v * 2;
}
int32_t Thrice(int32_t v)
{
    return v * 3;
}

int32_t AllocationsOf(MemLabelId label)
{
    return MemoryManager::Get().GetAllocator(label)->GetNumberOfAllocations();
}

// A wrapper of the Resources.Load kind: a converted string argument and an
// engine operation that fails through its exception slot.
int32_t g_StringBlocksInside = 0;
ScriptingObjectPtr LoadFailing(ScriptingStringPtr path)
{
    return bindings::WithExceptionSlot([&](ScriptingExceptionPtr* exception) {
        bindings::StringMarshaller text(path);
        text.Get();
        g_StringBlocksInside = AllocationsOf(kMemString);
        *exception = ScriptingCreateArgumentException("Invalid path");
        return ScriptingObjectPtr(nullptr);
    });
}
} // namespace

TEST_F(BindingTest, UnregisteredCallRaisesEveryTimeThenBindsOnce)
{
    static constinit sys::InternalCall<int32_t(int32_t)> s_Call("Tests.Binding::Twice(System.Int32)");
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const Raised raised = RaisedBy([] { s_Call(1); });
        EXPECT_EQ("MissingMethodException", raised.className);
        EXPECT_EQ("Tests.Binding::Twice(System.Int32)", raised.message);
        EXPECT_FALSE(s_Call.IsBound());
    }
    // A registration under the bare name serves the full one.
    ScriptingRegisterInternalCall("Tests.Binding::Twice", reinterpret_cast<const void*>(&Twice));
    EXPECT_EQ(42, s_Call(21));
    // One resolution per slot: a later registration does not reach it.
    ScriptingRegisterInternalCall("Tests.Binding::Twice", reinterpret_cast<const void*>(&Thrice));
    EXPECT_EQ(42, s_Call(21));
}

TEST_F(BindingTest, ConcurrentFirstUsesAgree)
{
    static constinit sys::InternalCall<int32_t(int32_t)> s_Call("Tests.Binding::Concurrent(System.Int32)");
    ScriptingRegisterInternalCall("Tests.Binding::Concurrent", reinterpret_cast<const void*>(&Twice));
    std::atomic<bool> go{false};
    std::atomic<int32_t> sum{0};
    std::vector<std::thread> threads;
    for (int32_t i = 0; i < 6; ++i)
        threads.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            sum += s_Call(i);
        });
    go = true;
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(30, sum.load());
}

TEST_F(BindingTest, RegistrationListIsSortedByClassWithoutRepeats)
{
    const InternalCallEntry* calls = GetInternalCalls();
    const size_t count = GetInternalCallCount();
    ASSERT_GT(count, 0u);
    auto classOf = [](const char* name) {
        std::string text(name);
        text = text.substr(0, text.find("::"));
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    };
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i)
    {
        names.push_back(calls[i].name);
        EXPECT_EQ(nullptr, std::strchr(calls[i].name, '('));
        EXPECT_EQ(calls[i].function, ScriptingResolveInternalCall(calls[i].name)) << calls[i].name;
        if (i > 0)
        {
            EXPECT_LE(classOf(calls[i - 1].name), classOf(calls[i].name)) << calls[i].name;
        }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names.end(), std::adjacent_find(names.begin(), names.end()));
}

TEST_F(BindingTest, CoreModuleClasses)
{
    // Engine types wrap with the core module's classes.
    GameObject* go = MakeGameObject("Wrapped");
    EXPECT_EQ(BrumeEngine::Transform::StaticClass(), WrapperOf(go->QueryTransform())->GetClass());
    EXPECT_EQ(BrumeEngine::GameObject::StaticClass(), WrapperOf(go)->GetClass());
    DestroyTestGameObject(go);
    // Defined classes are found as such; the rest of the core table is
    // declared without members, nested names included.
    const char* core = "BrumeEngine.CoreModule.dll";
    EXPECT_EQ(BrumeEngine::Transform::StaticClass(), ScriptingFindClass(core, "BrumeEngine", "Transform"));
    EXPECT_EQ(BrumeEngine::Object::StaticClass(), ScriptingFindClass("BrumeEngine.dll", "BrumeEngine", "Object"));
    ScriptingClassPtr probe = ScriptingFindClass(core, "BrumeEngine", "ReflectionProbe");
    ASSERT_NE(nullptr, probe);
    EXPECT_TRUE(probe->methods.empty());
    ScriptingClassPtr nested = ScriptingFindClass(core, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/ClearLines");
    ASSERT_NE(nullptr, nested);
    EXPECT_STREQ("EarlyUpdate", nested->declaringClass->name);
}

TEST_F(BindingTest, TargetChecks)
{
    GameObject* go = MakeGameObject("Target");
    BrumeEngine::Transform* transform = Wrap<BrumeEngine::Transform>(go->QueryTransform());
    sys::Ref<BrumeEngine::Transform> keep(transform);
    DestroyTestGameObject(go);
    // Destroyed and null targets raise the same empty NullReferenceException.
    for (BrumeEngine::Transform* target : {transform, static_cast<BrumeEngine::Transform*>(nullptr)})
    {
        Vector3f out;
        const Raised raised = RaisedBy([&] { Transform_get_position_Injected(target, &out); });
        EXPECT_EQ("NullReferenceException", raised.className);
        EXPECT_EQ("", raised.message);
    }
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { transform->get_position(); }).className);
    // A handle whose native pointer is null names "_brume_self".
    sys::Ref<BrumeEngine::Object> handle = sys::New<BrumeEngine::Object>();
    const Raised raised = RaisedBy([&] { bindings::RequireHandle(handle.Get()); });
    EXPECT_EQ("ArgumentNullException", raised.className);
    EXPECT_EQ("_brume_self", raised.parameter);
}

TEST_F(BindingTest, StringsAndExceptionSlot)
{
    GameObject* go = MakeGameObject("Named");
    BrumeEngine::Object* wrapper = Wrap<BrumeEngine::Object>(go);
    // A null string reaches the engine as empty text, and as no text where a
    // C string is expected (the path search then finds nothing).
    wrapper->set_name(nullptr);
    EXPECT_STREQ("", go->GetName());
    BrumeEngine::Transform* transform = Wrap<BrumeEngine::Transform>(go->QueryTransform());
    EXPECT_EQ(nullptr, BrumeEngine::Transform::FindRelativeTransformWithPath(transform, nullptr, false));
    bindings::StringMarshaller none(nullptr);
    EXPECT_EQ(nullptr, none.CString());
    EXPECT_EQ("", std::string(none.Get().c_str()));

    // The engine's exception comes out of the wrapper whole.
    const Raised raised = RaisedBy([&] { transform->GetChild(0); });
    EXPECT_EQ("BrumeException", raised.className);
    EXPECT_EQ("Transform child out of bounds", raised.message);
    DestroyTestGameObject(go);
}

TEST_F(BindingTest, ArrayResultsAndWritableArrays)
{
    ScriptingClassPtr objectClass = BrumeEngine::Object::StaticClass();
    dynamic_array<Object*> none(kMemTempAlloc);
    sys::Ref<sys::Array> empty(bindings::ObjectArrayResult(none, objectClass));
    ASSERT_NE(nullptr, empty.Get());
    EXPECT_EQ(0u, empty->Length());
    EXPECT_NE(empty.Get(), bindings::ObjectArrayResult(none, objectClass));
    const Raised noClass = RaisedBy([&] { bindings::ObjectArrayResult(none, nullptr); });
    EXPECT_EQ("Cannot unmarshal. No scripting class type for element!", noClass.message);

    GameObject* a = MakeGameObject("A");
    GameObject* b = MakeGameObject("B");
    GameObject* c = MakeGameObject("C");
    sys::Ref<sys::Array> two(sys::Array::New(objectClass, 2));
    two->SetRef(0, WrapperOf(a));
    {
        // An engine result longer than the array writes only what fits.
        bindings::WritableObjectArray writable(two.Get(), "results");
        ASSERT_EQ(2u, writable.Native().size());
        EXPECT_EQ(a, writable.Native()[0]);
        EXPECT_EQ(nullptr, writable.Native()[1]);
        writable.Native().clear();
        for (GameObject* go : {c, b, a})
            writable.Native().push_back(go);
    }
    EXPECT_EQ(WrapperOf(c), two->GetRef(0));
    EXPECT_EQ(WrapperOf(b), two->GetRef(1));
    {
        // A shorter result keeps the later elements.
        bindings::WritableObjectArray writable(two.Get(), "results");
        writable.Native().resize_uninitialized(1);
        writable.Native()[0] = a;
    }
    EXPECT_EQ(WrapperOf(a), two->GetRef(0));
    EXPECT_EQ(WrapperOf(b), two->GetRef(1));
    const Raised missing = RaisedBy([] { bindings::WritableObjectArray writable(nullptr, "results"); });
    EXPECT_EQ("results", missing.parameter);
    for (GameObject* go : {a, b, c})
        DestroyTestGameObject(go);
}

TEST_F(BindingTest, ExceptionSlotIsRaisedAfterTemporariesAreFreed)
{
    sys::Ref<sys::String> path(sys::String::NewUTF8("a path long enough to leave the inline buffer"));
    const int32_t before = AllocationsOf(kMemString);
    int32_t atRaise = -1;
    try
    {
        LoadFailing(path.Get());
    }
    catch (const sys::ScriptException&)
    {
        atRaise = AllocationsOf(kMemString);
    }
    EXPECT_EQ(before + 1, g_StringBlocksInside);
    EXPECT_EQ(before, atRaise);
    // Without a stored exception the result comes back.
    EXPECT_EQ(7, bindings::WithExceptionSlot([](ScriptingExceptionPtr*) { return 7; }));
}

TEST_F(BindingTest, ArrayArguments)
{
    CommonScriptingClasses& common = GetCommonScriptingClasses();
    // Blittable elements are viewed in place, not owned.
    sys::Ref<sys::Array> numbers(ScriptingNewArray(common.int32, sizeof(int32_t), 3));
    static_cast<int32_t*>(numbers->Data())[1] = 42;
    {
        dynamic_array<int32_t> view(kMemTempAlloc);
        bindings::ViewedArrayArgument(numbers.Get(), view);
        ASSERT_EQ(3u, view.size());
        EXPECT_EQ(numbers->Data(), static_cast<void*>(view.data()));
        EXPECT_FALSE(view.owns_data());
        view[2] = 7;
    }
    EXPECT_EQ(7, static_cast<int32_t*>(numbers->Data())[2]);
    dynamic_array<int32_t> none(kMemTempAlloc);
    bindings::ViewedArrayArgument(static_cast<ScriptingArrayPtr>(nullptr), none);
    EXPECT_TRUE(none.empty());

    // Ids and native pointers: 0 and none for null and destroyed elements.
    GameObject* live = MakeGameObject("Live");
    GameObject* doomed = MakeGameObject("Doomed");
    sys::Ref<sys::Array> objects(sys::Array::New(BrumeEngine::Object::StaticClass(), 3));
    objects->SetRef(0, WrapperOf(live));
    objects->SetRef(2, WrapperOf(doomed));
    DestroyTestGameObject(doomed);
    dynamic_array<int32_t> ids(kMemTempAlloc);
    bindings::IdArrayArgument(objects.Get(), ids);
    EXPECT_EQ((std::vector<int32_t>{live->GetInstanceID(), 0, 0}), std::vector<int32_t>(ids.begin(), ids.end()));
    dynamic_array<Object*> natives(kMemTempAlloc);
    bindings::RequiredObjectArrayArgument(objects.Get(), "objects", natives);
    EXPECT_EQ((std::vector<Object*>{live, nullptr, nullptr}), std::vector<Object*>(natives.begin(), natives.end()));
    EXPECT_EQ("objects",
              RaisedBy([&] { bindings::RequiredObjectArrayArgument(nullptr, "objects", natives); }).parameter);
    bindings::IdArrayArgument(nullptr, ids);
    EXPECT_TRUE(ids.empty());

    // Strings: a null element is empty text.
    sys::Ref<sys::Array> texts(sys::Array::New(common.string, 2));
    texts->SetRef(0, sys::String::NewUTF8("first"));
    dynamic_array<core::string> strings(kMemTempAlloc);
    bindings::StringArrayArgument(texts.Get(), strings);
    ASSERT_EQ(2u, strings.size());
    EXPECT_STREQ("first", strings[0].c_str());
    EXPECT_STREQ("", strings[1].c_str());
    bindings::StringArrayArgument(nullptr, strings);
    EXPECT_TRUE(strings.empty());
    DestroyTestGameObject(live);
}

TEST_F(BindingTest, ResultConversions)
{
    CommonScriptingClasses& common = GetCommonScriptingClasses();
    dynamic_array<int32_t> values(kMemTempAlloc);
    for (int32_t v : {4, 5, 6})
        values.push_back(v);
    sys::Ref<sys::Array> copied(bindings::BlittableArrayResult(values, common.int32));
    ASSERT_EQ(3u, copied->Length());
    EXPECT_EQ(6, static_cast<int32_t*>(copied->Data())[2]);
    EXPECT_NE(static_cast<void*>(values.data()), copied->Data());
    dynamic_array<int32_t> nothing(kMemTempAlloc);
    sys::Ref<sys::Array> empty(bindings::BlittableArrayResult(nothing, common.int32));
    ASSERT_NE(nullptr, empty.Get());
    EXPECT_EQ(0u, empty->Length());
    EXPECT_EQ("Cannot unmarshal. No scripting class type for element!",
              RaisedBy([&] { bindings::BlittableArrayResult(values, nullptr); }).message);

    dynamic_array<core::string> strings(kMemTempAlloc);
    strings.push_back(core::string("a"));
    strings.push_back(core::string());
    sys::Ref<sys::Array> texts(bindings::StringArrayResult(strings));
    ASSERT_EQ(2u, texts->Length());
    EXPECT_EQ(common.string, texts->GetClass()->elementClass);
    EXPECT_EQ("a", Text(static_cast<sys::String*>(texts->GetRef(0))));
    EXPECT_EQ("", Text(static_cast<sys::String*>(texts->GetRef(1))));

    // References by id; 0 gives none.
    GameObject* go = MakeGameObject("Referenced");
    EXPECT_EQ(WrapperOf(go), bindings::ReferenceResult(go->GetInstanceID()));
    EXPECT_EQ(nullptr, bindings::ReferenceResult(0));
    // The result slot is the word before the address given.
    ScriptingObjectPtr cells[2] = {nullptr, nullptr};
    bindings::StoreInResultSlot(&cells[1], WrapperOf(go));
    EXPECT_EQ(WrapperOf(go), cells[0]);
    EXPECT_EQ(nullptr, cells[1]);
    DestroyTestGameObject(go);
}
