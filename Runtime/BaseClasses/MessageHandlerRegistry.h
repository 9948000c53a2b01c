#pragma once
// The process-wide message handler table: per class, a handler per message
// (inherited down the class tree) and an optional fallback, plus the bit
// table "class supports message" that delivery tests first. Main thread.
#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Containers/dynamic_array.h"

class MessageIdentifier;
namespace Brume
{
class Component;
}

// What a message carries: the type record of the data (or null), the data,
// and one spare word.
struct MessageData
{
    const TypeRecord* type = nullptr;
    void* data = nullptr;
    intptr_t extra = 0;
};

typedef void (*MessageHandler)(Brume::Component* receiver, int messageIndex, MessageData& data);
typedef bool (*MessageCanHandleCheck)(Brume::Component* receiver, int messageIndex, MessageData& data);

class MessageHandlerRegistry
{
public:
    // Created on first use.
    static MessageHandlerRegistry& Get();

    // Stores the root of the rows' index range and has the message list
    // built and numbered.
    static void Initialize(const TypeRecord* root);
    // Classes call these from their initialise-class callbacks.
    static void RegisterHandler(const TypeRecord* classType, const MessageIdentifier& message, MessageHandler handler,
                                const TypeRecord* parameterType);
    static void RegisterFallback(const TypeRecord* classType, MessageHandler fallback, MessageCanHandleCheck check);
    // Inheritance and the bit table; handlers registered later take effect
    // only when this runs again.
    static void BuildSupportedMessageBits();
    static const MessageIdentifier& GetMessage(int index);
    // Changes whenever the bit table is built again or cleared: answers
    // cached from it are stale once it differs (never 0).
    static uint32_t GetVersion() { return s_Version; }
    static void Cleanup();

    bool HasMessage(uint32_t classIndex, int messageIndex) const
    {
        if (classIndex >= m_ClassCount || messageIndex < 0 || static_cast<size_t>(messageIndex) >= m_MessageCount)
            return false;
        size_t bit = classIndex + m_ClassCount * static_cast<size_t>(messageIndex);
        return (m_Bits[bit >> 5] >> (bit & 31)) & 1u;
    }
    // Calls the class's handler for the message, or its fallback; the caller
    // has tested HasMessage.
    void Dispatch(Brume::Component* receiver, uint32_t classIndex, int messageIndex, MessageData& data) const;
    // Whether the class has its own or an inherited handler (true), or only
    // a fallback whose check accepts the receiver.
    bool WillHandle(Brume::Component* receiver, uint32_t classIndex, const MessageIdentifier& message) const;

    MessageHandlerRegistry();
    ~MessageHandlerRegistry();

private:
    struct Row
    {
        dynamic_array<MessageHandler> handlers;
        dynamic_array<const TypeRecord*> parameterTypes;
        MessageHandler fallback = nullptr;
        MessageCanHandleCheck check = nullptr;
    };
    Row& RowFor(const TypeRecord* classType);
    void Clear();

    static uint32_t s_Version;

    const TypeRecord* m_Root = nullptr;
    dynamic_array<Row> m_Rows;
    uint32_t* m_Bits = nullptr;
    size_t m_ClassCount = 0;
    size_t m_MessageCount = 0;
};
