// Native messages reaching scripts: the maker SDK's results at "QXListener",
// missing and inactive objects, messages queued while the queue is
// delivered, and the nesting cap of argument conversion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/BrumeAppController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/tests/ScriptComponentFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Utilities/NativeMessageQueue.h"
#include "platform/scripting-runtime/ScriptBuilder.h"

namespace shellscripts
{
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

std::string Text(sys::String* s)
{
    return s != nullptr ? std::string(ScriptingStringToCore(s).c_str()) : std::string("(null)");
}

// The game's listener: records what it is told; "Again" queues a message
// while the queue is being delivered.
class Listener : public sctests::MonoBehaviourWrapper
{
    BRUME_SCRIPT_CLASS(Listener, sctests::MonoBehaviourWrapper)
public:
    void didFailedLogin(sys::String* text) { Calls().push_back("didFailedLogin " + Text(text)); }
    void didFinishedLogin(sys::String* text) { Calls().push_back("didFinishedLogin [" + Text(text) + "]"); }
    void didReceivePushUrl(sys::String* text) { Calls().push_back("didReceivePushUrl [" + Text(text) + "]"); }
    void Again(sys::String* text)
    {
        Calls().push_back("Again " + Text(text));
        BrumeSendMessage("QXListener", "didFailedLogin", "queued during delivery");
    }
};
} // namespace shellscripts

using namespace shellscripts;
BRUME_SCRIPT_CLASS_IMPL(Listener, "Game.dll", "", [](sys::ClassBuilder<Listener>& c) {
    c.Method("didFailedLogin", &Listener::didFailedLogin)
        .Method("didFinishedLogin", &Listener::didFinishedLogin)
        .Method("didReceivePushUrl", &Listener::didReceivePushUrl)
        .Method("Again", &Listener::Again);
})

namespace
{
std::string& Console()
{
    static std::string text;
    return text;
}

bool RecordConsole(LogType, const char* format, va_list arguments)
{
    char buffer[512];
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    Console() += buffer;
    return true;
}

class NativeMessages : public sctests::ScriptWorld
{
protected:
    void SetUp() override
    {
        ScriptWorld::SetUp();
        Calls().clear();
        Console().clear();
        SetLogPrintHook(RecordConsole);
    }
    void TearDown() override
    {
        SetLogPrintHook(nullptr);
        ScriptWorld::TearDown();
    }
};

TEST_F(NativeMessages, SdkResultsReachTheListenerWithTheirTexts)
{
    GameObject* go = MakeObject("QXListener");
    AddScript(*go, Listener::StaticClass());
    BrumeAppController controller;
    controller.didFailedLogin(-3);
    controller.didFinishedLogin();
    controller.didReceivePushUrl(nullptr);
    controller.didNotConnectedNetwork();
    EXPECT_EQ(3u, NativeMessageQueue::Get().Size()) << "didNotConnectedNetwork sends nothing";
    NativeMessageQueue::Get().DispatchAll();
    EXPECT_EQ((std::vector<std::string>{"didFailedLogin -3", "didFinishedLogin []", "didReceivePushUrl []"}), Calls());
    EXPECT_EQ(0u, NativeMessageQueue::Get().Size());
}

TEST_F(NativeMessages, MissingAndInactiveObjectsAreReportedAndDropped)
{
    GameObject* off = MakeObject("Sleeper", false);
    AddScript(*off, Listener::StaticClass());
    BrumeSendMessage("Nobody", "didFailedLogin", "x");
    BrumeSendMessage("Sleeper", "didFailedLogin", "y");
    NativeMessageQueue::Get().DispatchAll();
    EXPECT_TRUE(Calls().empty());
    EXPECT_NE(std::string::npos, Console().find("SendMessage: object Nobody not found!"));
    EXPECT_NE(std::string::npos, Console().find("SendMessage: object Sleeper does not have receiver for function didFailedLogin!"));
    EXPECT_EQ(0u, NativeMessageQueue::Get().Size());
}

TEST_F(NativeMessages, MessagesQueuedDuringDeliveryArriveInTheSamePass)
{
    GameObject* go = MakeObject("QXListener");
    AddScript(*go, Listener::StaticClass());
    // Enough messages that the queue's storage grows while it is walked.
    for (int i = 0; i < 20; ++i)
        BrumeSendMessage("QXListener", "Again", std::to_string(i).c_str());
    NativeMessageQueue::Get().DispatchAll();
    ASSERT_EQ(40u, Calls().size());
    EXPECT_EQ("Again 0", Calls()[0]);
    EXPECT_EQ("Again 19", Calls()[19]);
    EXPECT_EQ("didFailedLogin queued during delivery", Calls()[39]);
    EXPECT_EQ(0u, NativeMessageQueue::Get().Size());
}

TEST_F(NativeMessages, ConversionStopsBelowTenLevels)
{
    // Eleven nested arrays: the innermost (11th) level converts to null.
    NativeMessageValue value;
    value.type = NativeMessageValue::kInteger;
    value.intValue = 7;
    for (int level = 0; level < 10; ++level)
    {
        NativeMessageValue outer;
        outer.type = NativeMessageValue::kArray;
        outer.arrayValue.push_back(value);
        value = outer;
    }
    ScriptingObjectPtr object = NativeMessageValue::ToScripting(value);
    ASSERT_NE(nullptr, object);
    for (int level = 0; level < 9; ++level)
    {
        ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(object);
        ASSERT_EQ(1u, ScriptingArrayLength(array)) << level;
        object = ScriptingArrayGetRef(array, 0);
        ASSERT_NE(nullptr, object) << level;
    }
    EXPECT_EQ(nullptr, ScriptingArrayGetRef(reinterpret_cast<ScriptingArrayPtr>(object), 0));

    NativeMessageValue text;
    text.type = NativeMessageValue::kString;
    text.stringValue = "hé";
    EXPECT_EQ("hé", std::string(ScriptingStringToCore(reinterpret_cast<ScriptingStringPtr>(NativeMessageValue::ToScripting(text))).c_str()));
    NativeMessageValue none;
    EXPECT_EQ(nullptr, NativeMessageValue::ToScripting(none));
}
} // namespace
