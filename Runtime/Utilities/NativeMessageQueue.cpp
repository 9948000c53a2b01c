#include "Runtime/Utilities/NativeMessageQueue.h"

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingObjectServices.h"
#include "Runtime/Transform/Transform.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

namespace
{
// Main thread only, like the conversions it guards.
int g_ConversionDepth = 0;
const int kMaxConversionDepth = 10;

struct DepthScope
{
    DepthScope() { ++g_ConversionDepth; }
    ~DepthScope() { --g_ConversionDepth; }
};

// Active objects by name or rooted path first; an inactive object of that
// name is still found, so that it is told apart from a missing one.
GameObject* FindGameObjectByName(const core::string& name)
{
    if (name.empty())
        return nullptr;
    if (Transform* transform = FindActiveTransformByPath(name.c_str()))
        return transform->GetGameObjectPtr();
    if (std::strchr(name.c_str(), '/') != nullptr)
        return nullptr;
    dynamic_array<Object*> objects;
    Object::FindAllObjectsOfType(&GameObject::s_TypeRecord, objects, true);
    for (Object* object : objects)
    {
        GameObject* go = static_cast<GameObject*>(object);
        if (std::strcmp(go->GetName(), name.c_str()) == 0)
            return go;
    }
    return nullptr;
}
} // namespace

ScriptingObjectPtr NativeMessageValue::ToScripting(const NativeMessageValue& value)
{
    DepthScope depth;
    if (g_ConversionDepth > kMaxConversionDepth)
        return nullptr;
    switch (value.type)
    {
    case kInteger: return sys::Box<int32_t>(value.intValue);
    case kFloat: return sys::Box<float>(value.floatValue);
    case kString: return ScriptingStringFromUTF8(value.stringValue.c_str(), value.stringValue.size());
    case kArray:
    {
        std::vector<ScriptingObjectPtr> elements;
        elements.reserve(value.arrayValue.size());
        for (const NativeMessageValue& element : value.arrayValue)
            elements.push_back(ToScripting(element));
        return ScriptingNewObjectArray(elements.data(), elements.size(), sys::RuntimeCorlibClass("System", "Object"));
    }
    default: return nullptr;
    }
}

NativeMessageQueue& NativeMessageQueue::Get()
{
    // A function-local static is made once even when threads race to it.
    static NativeMessageQueue* queue = new NativeMessageQueue();
    return *queue;
}

void NativeMessageQueue::Push(size_t count, const QueuedNativeMessage* messages)
{
    Mutex::AutoLock lock(m_Mutex);
    for (size_t i = 0; i < count; ++i)
        m_Messages.push_back(messages[i]);
}

size_t NativeMessageQueue::Size()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Messages.size();
}

void NativeMessageQueue::DispatchAll()
{
    Mutex::AutoLock lock(m_Mutex);
    // By index with the size read again each time: scripts called here may
    // push (the mutex is recursive), which grows and may move the vector.
    for (size_t i = 0; i < m_Messages.size(); ++i)
    {
        const core::string objectName = m_Messages[i].objectName;
        const core::string methodName = m_Messages[i].methodName;
        const NativeMessageValue value = m_Messages[i].value;
        GameObject* go = FindGameObjectByName(objectName);
        if (go == nullptr)
        {
            ConsolePrintf("SendMessage: object %s not found!\n", objectName.c_str());
            continue;
        }
        ScriptingObjectPtr argument = NativeMessageValue::ToScripting(value);
        if (!Scripting::SendScriptingMessage(*go, methodName.c_str(), argument))
            ConsolePrintf("SendMessage: object %s does not have receiver for function %s!\n", objectName.c_str(),
                          methodName.c_str());
    }
    while (!m_Messages.empty())
        m_Messages.pop_back();
}

void BrumeSendMessage(const char* objectName, const char* methodName, const char* message)
{
    QueuedNativeMessage queued;
    queued.hasObjectName = objectName != nullptr;
    queued.objectName = objectName != nullptr ? objectName : "";
    queued.hasMethodName = methodName != nullptr;
    queued.methodName = methodName != nullptr ? methodName : "";
    queued.value.type = NativeMessageValue::kString;
    queued.value.stringValue = message != nullptr ? message : "";
    queued.value.intValue = -1;
    queued.value.floatValue = -1.0f;
    NativeMessageQueue::Get().Push(1, &queued);
}
