#pragma once
// Messages from native code (the application shell, platform plugins) to
// named scripting objects. Any thread may queue; the main thread delivers
// them once per frame in arrival order, including messages that scripts
// queue while the delivery runs.
#include <cstdint>
#include <vector>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"

struct NativeMessageValue
{
    enum Type : int32_t
    {
        kNone = 1,
        kInteger = 2,
        kFloat = 3,
        kString = 4,
        kArray = 5,
    };

    int32_t type = kNone;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    core::string stringValue;
    std::vector<NativeMessageValue> arrayValue; // copies deeply

    // Boxed integer, boxed float, string, object array of converted elements;
    // null for other types and deeper than 10 nested conversions.
    static ScriptingObjectPtr ToScripting(const NativeMessageValue& value);
};

struct QueuedNativeMessage
{
    core::string objectName; // empty and hasObjectName false: no name
    core::string methodName;
    bool hasObjectName = false;
    bool hasMethodName = false;
    NativeMessageValue value;
};

class NativeMessageQueue
{
public:
    // Made on first use, from any thread.
    static NativeMessageQueue& Get();

    void Push(size_t count, const QueuedNativeMessage* messages);
    // Main thread: delivers everything queued, then empties the queue.
    void DispatchAll();
    size_t Size();

private:
    Mutex m_Mutex;
    std::vector<QueuedNativeMessage> m_Messages;
};

// Queues `message` as a string argument for the method of the named object.
void BrumeSendMessage(const char* objectName, const char* methodName, const char* message);
