#pragma once
// Message identifiers: one static object per engine message, collected into
// one process-wide list at start-up, then sorted and numbered. A message's
// number is its column in the handler table; the tracked messages come first
// and their numbers are bits of a component's implemented-message mask.
#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

class MessageIdentifier
{
public:
    enum Options : uint32_t
    {
        kNativeOnly = 0,
        // Also delivered to script behaviours whose script implements it.
        kScriptMessage = 1,
        // Not delivered to a disabled script behaviour.
        kDontSendToDisabled = 4,
        // Numbered before all others; its index is a bit of the mask.
        kTrackedMessage = 8,
    };

    // Registers the start-up callback that appends this identifier to the
    // message list; `name` and `parameterTypeName` must be static text.
    MessageIdentifier(const char* name, uint32_t options, const TypeRecord* parameterType = nullptr,
                      const char* parameterTypeName = nullptr);
    ~MessageIdentifier();
    MessageIdentifier(const MessageIdentifier&) = delete;
    MessageIdentifier& operator=(const MessageIdentifier&) = delete;

    // Checks the process-wide list for conflicting definitions, sorts and
    // numbers it (once, after the start-up callbacks ran).
    static void BuildMessageList();
    // The same over any list; returns the tracked-message count.
    static size_t BuildMessageList(dynamic_array<MessageIdentifier*>& list);

    const char* name;
    const char* parameterTypeName;
    const TypeRecord* parameterType;
    uint32_t options;
    int32_t messageIndex;

private:
    static void AppendToList(void* identifier);
    RuntimeInitCallbacks::Node m_Node;
};

// The process-wide list (null before start-up and after cleanup) and the
// number of tracked messages (0 until the list is numbered).
dynamic_array<MessageIdentifier*>* GetMessageList();
size_t GetMaskedMessageCount();
