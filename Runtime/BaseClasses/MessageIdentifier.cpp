#include "Runtime/BaseClasses/MessageIdentifier.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
dynamic_array<MessageIdentifier*>* g_MessageList = nullptr;
size_t g_MaskedMessageCount = 0;

void CreateMessageList(void*)
{
    if (g_MessageList == nullptr)
        g_MessageList = BRUME_NEW_ALIGNED(dynamic_array<MessageIdentifier*>, kMemPermanent, 16)(kMemDynamicArray);
}

void DestroyMessageList(void*)
{
    BRUME_DELETE(g_MessageList, kMemPermanent);
    g_MessageList = nullptr;
    g_MaskedMessageCount = 0;
}

// Order -1: the list exists before any identifier (order 0) appends to it.
RuntimeInitCallbacks::StaticRegistration g_MessageListCallbacks(CreateMessageList, DestroyMessageList, -1);

bool SortsBefore(const MessageIdentifier* a, const MessageIdentifier* b)
{
    bool trackedA = (a->options & MessageIdentifier::kTrackedMessage) != 0;
    bool trackedB = (b->options & MessageIdentifier::kTrackedMessage) != 0;
    if (trackedA != trackedB)
        return trackedA;
    // strcmp compares bytes as unsigned: upper case before lower case.
    return std::strcmp(a->name, b->name) < 0;
}
}

MessageIdentifier::MessageIdentifier(const char* name_, uint32_t options_, const TypeRecord* parameterType_,
                                     const char* parameterTypeName_)
    : name(name_), parameterTypeName(parameterTypeName_), parameterType(parameterType_), options(options_),
      messageIndex(-1), m_Node{}
{
    RuntimeInitCallbacks::Register(&m_Node, AppendToList, nullptr, 0, this);
}

MessageIdentifier::~MessageIdentifier()
{
    RuntimeInitCallbacks::Unregister(&m_Node);
}

void MessageIdentifier::AppendToList(void* identifier)
{
    if (g_MessageList != nullptr)
        g_MessageList->push_back(static_cast<MessageIdentifier*>(identifier));
}

void MessageIdentifier::BuildMessageList()
{
    if (g_MessageList != nullptr)
        g_MaskedMessageCount = BuildMessageList(*g_MessageList);
}

size_t MessageIdentifier::BuildMessageList(dynamic_array<MessageIdentifier*>& list)
{
    // Conflict check: each identifier against the first one seen under its
    // name (a sorted array searched by binary search).
    struct Seen
    {
        const char* name;
        const MessageIdentifier* first;
    };
    dynamic_array<Seen> seen(kMemTempAlloc);
    seen.reserve(list.size());
    for (MessageIdentifier* id : list)
    {
        auto at = std::lower_bound(seen.begin(), seen.end(), id->name,
                                   [](const Seen& s, const char* n) { return std::strcmp(s.name, n) < 0; });
        if (at == seen.end() || std::strcmp(at->name, id->name) != 0)
        {
            seen.insert(at, Seen{id->name, id});
            continue;
        }
        const MessageIdentifier* first = at->first;
        static const char kDefinitionConflict[] = "There are conflicting definitions of the message: %s. The parameter "
                                                  "of one message has to be the same across all definitions of that message.";
        if (first->parameterType != id->parameterType)
            LOG_ERROR(kDefinitionConflict, id->name);
        if (first->parameterTypeName != id->parameterTypeName)
            LOG_ERROR(kDefinitionConflict, id->name);
        if (first->options != id->options)
            LOG_ERROR("There are conflicting options of the message: %s", id->name);
    }

    std::stable_sort(list.begin(), list.end(), SortsBefore);
    size_t tracked = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        list[i]->messageIndex = static_cast<int32_t>(i);
        if (list[i]->options & kTrackedMessage)
            ++tracked;
    }
    return tracked;
}

dynamic_array<MessageIdentifier*>* GetMessageList()
{
    return g_MessageList;
}

size_t GetMaskedMessageCount()
{
    return g_MaskedMessageCount;
}
