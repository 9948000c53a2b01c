#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <xxhash.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/tests/ScriptComponentFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingObjectServices.h"
#include "platform/scripting-runtime/ScriptClass.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

using namespace sctests;
using Calls = std::vector<std::string>;

// A script message a disabled behaviour does not get.
MessageIdentifier kTestNotWhenDisabled("TestNotWhenDisabled",
                                       MessageIdentifier::kScriptMessage | MessageIdentifier::kDontSendToDisabled);

namespace
{
template<class T>
sys::Object* Boxed(T value)
{
    return sys::ValueClass<T>::Get()->box(&value);
}

class ScriptCalls : public ScriptWorld
{
protected:
    void SetUp() override
    {
        ScriptWorld::SetUp();
        m_Object = MakeObject("M");
        m_Receiver = AddScript(*m_Object, Receiver::StaticClass());
        Take();
    }
    bool Send(const char* name, sys::Object* argument)
    {
        return Scripting::SendScriptingMessage(*m_Object, name, argument);
    }
    GameObject* m_Object = nullptr;
    MonoBehaviour* m_Receiver = nullptr;
};

TEST_F(ScriptCalls, ArgumentsAreConvertedBetweenNumbersOrThroughInvokeMember)
{
    const struct
    {
        const char* method;
        sys::Object* argument;
        const char* expected;
    } cases[] = {
        {"TakeFloat", Boxed<int32_t>(3), "M:TakeFloat 3.000000"},
        {"TakeFloat", Boxed<double>(2.5), "M:TakeFloat 2.500000"},
        {"TakeInt", Boxed<float>(-7.9f), "M:TakeInt -7"},
        {"TakeInt", Boxed<float>(std::numeric_limits<float>::quiet_NaN()), "M:TakeInt 0"},
        {"TakeInt", Boxed<double>(1e20), "M:TakeInt 2147483647"},
        {"TakeInt", Boxed<float>(-1e20f), "M:TakeInt -2147483648"},
        {"TakeInt", sys::String::NewUTF8("42"), "M:TakeInt 42"},
        {"NoArgs", Boxed<int32_t>(1), "M:NoArgs"},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(Send(c.method, c.argument));
        EXPECT_EQ((Calls{c.expected}), Take()) << c.method;
    }
}

TEST_F(ScriptCalls, ParameterCountMismatchesLogTwoLinesAndCallNothing)
{
    LogCapture log;
    Send("TakeTwo", Boxed<int32_t>(1));
    Send("TakeInt", nullptr);
    EXPECT_EQ((std::vector<std::string>{
                  "Failed to call function TakeTwo of class Receiver\nCalling function TakeTwo with 1 parameter but the "
                  "function requires 2.",
                  "Failed to call function TakeInt of class Receiver\nCalling function TakeInt with no parameters but "
                  "the function requires 1."}),
              log.Messages());
    EXPECT_EQ(Calls{}, Take());
}

TEST_F(ScriptCalls, NamesOfEqualHashReachTheirOwnMethods)
{
    // Found by a birthday search over "Msg<n>" with the lookup's seed.
    const uint32_t seed = 0x8F37154B;
    ASSERT_EQ(XXH32("Msg70612", 8, seed), XXH32("Msg122656", 9, seed));
    Send("Msg70612", nullptr);
    Send("Msg122656", nullptr);
    Send("Msg70612", nullptr);
    EXPECT_EQ((Calls{"M:Msg70612", "M:Msg122656", "M:Msg70612"}), Take());
}

TEST_F(ScriptCalls, AnAbsentNameIsSearchedOnce)
{
    const uint32_t before = ScriptMethodLookupSearchCount();
    EXPECT_FALSE(Send("NotThere", nullptr));
    EXPECT_FALSE(Send("NotThere", nullptr));
    EXPECT_EQ(before + 1, ScriptMethodLookupSearchCount());
}

TEST_F(ScriptCalls, EngineMessagesSkipDisabledBehavioursOnlyWithOptionBitTwo)
{
    m_Receiver->SetEnabled(false);
    MessageData data;
    m_Object->SendMessageToComponents(kTestNotWhenDisabled, data);
    EXPECT_EQ(Calls{}, Take());
    m_Object->SendMessageToComponents(kTestScriptCall, data);
    EXPECT_EQ((Calls{"M:TestScriptCall"}), Take());
    m_Receiver->SetEnabled(true);
    m_Object->SendMessageToComponents(kTestNotWhenDisabled, data);
    EXPECT_EQ((Calls{"M:TestNotWhenDisabled"}), Take());
}

TEST_F(ScriptCalls, RepeatingInvokesSurviveThrowsAndCancelByName)
{
    InvokeDelayed(*m_Receiver, "Boom", 0.0f, 0.1f);
    InvokeDelayed(*m_Receiver, "Tick", 0.0f, 0.1f);
    InvokeDelayed(*m_Receiver, "Missing", 0.0f, 0.0f);
    InvokeDelayed(*m_Receiver, nullptr, 0.0f, 0.0f);
    EXPECT_TRUE(IsInvoking(*m_Receiver, "Tick"));
    EXPECT_FALSE(IsInvoking(*m_Receiver, nullptr));
    auto count = [](const Calls& calls, const char* call) { return std::count(calls.begin(), calls.end(), std::string(call)); };
    size_t exceptions = 0;
    {
        LogCapture log;
        Frame();
        Frame();
        exceptions = log.Count();
    }
    Calls calls = Take();
    EXPECT_GE(count(calls, "M:Boom"), 2) << "it repeats after throwing";
    EXPECT_EQ(size_t(count(calls, "M:Boom")), exceptions) << "nothing logged for the missing method";
    EXPECT_EQ(count(calls, "M:Boom"), count(calls, "M:Tick"));
    CancelInvoke(*m_Receiver, nullptr);
    CancelInvoke(*m_Receiver, "Tick");
    EXPECT_FALSE(IsInvoking(*m_Receiver, "Tick"));
    EXPECT_TRUE(IsInvoking(*m_Receiver));
    {
        LogCapture quiet;
        Frame();
    }
    calls = Take();
    EXPECT_GE(count(calls, "M:Boom"), 1);
    EXPECT_EQ(0, count(calls, "M:Tick"));
    CancelInvoke(*m_Receiver);
    EXPECT_FALSE(IsInvoking(*m_Receiver));
    Frame();
    EXPECT_EQ(Calls{}, Take());
}
} // namespace
