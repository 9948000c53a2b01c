#include "Runtime/BaseClasses/MessageHandlerRegistry.h"

#include <atomic>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
MessageHandlerRegistry* g_MessageHandlerRegistry = nullptr;
std::atomic_flag g_MessageHandlerRegistrySpin = ATOMIC_FLAG_INIT;

void DestroyMessageHandlerRegistry(void*)
{
    BRUME_DELETE(g_MessageHandlerRegistry, kMemPermanent);
    g_MessageHandlerRegistry = nullptr;
}
RuntimeInitCallbacks::StaticRegistration g_MessageHandlerRegistryCleanup(nullptr, DestroyMessageHandlerRegistry, 0);
}

uint32_t MessageHandlerRegistry::s_Version = 1;

MessageHandlerRegistry::MessageHandlerRegistry() : m_Rows(kMemPermanent) {}

MessageHandlerRegistry::~MessageHandlerRegistry()
{
    Clear();
}

MessageHandlerRegistry& MessageHandlerRegistry::Get()
{
    if (g_MessageHandlerRegistry == nullptr)
    {
        while (g_MessageHandlerRegistrySpin.test_and_set(std::memory_order_acquire))
        {
        }
        if (g_MessageHandlerRegistry == nullptr)
            g_MessageHandlerRegistry = BRUME_NEW(MessageHandlerRegistry, kMemPermanent)();
        g_MessageHandlerRegistrySpin.clear(std::memory_order_release);
    }
    return *g_MessageHandlerRegistry;
}

void MessageHandlerRegistry::Initialize(const TypeRecord* root)
{
    Get().m_Root = root;
    MessageIdentifier::BuildMessageList();
}

MessageHandlerRegistry::Row& MessageHandlerRegistry::RowFor(const TypeRecord* classType)
{
    size_t needed = classType->runtimeTypeIndex + size_t(1);
    if (m_Root != nullptr && m_Root->runtimeTypeIndex + size_t(m_Root->descendantCount) > needed)
        needed = m_Root->runtimeTypeIndex + size_t(m_Root->descendantCount);
    if (m_Rows.size() < needed)
        m_Rows.resize(needed);
    return m_Rows[classType->runtimeTypeIndex];
}

void MessageHandlerRegistry::RegisterHandler(const TypeRecord* classType, const MessageIdentifier& message,
                                             MessageHandler handler, const TypeRecord* parameterType)
{
    BRUME_ASSERT(message.messageIndex >= 0);
    Row& row = Get().RowFor(classType);
    size_t slot = static_cast<size_t>(message.messageIndex);
    if (row.handlers.size() <= slot)
    {
        row.handlers.resize(slot + 1, nullptr);
        row.parameterTypes.resize(slot + 1, nullptr);
    }
    row.handlers[slot] = handler;
    row.parameterTypes[slot] = parameterType;
}

void MessageHandlerRegistry::RegisterFallback(const TypeRecord* classType, MessageHandler fallback, MessageCanHandleCheck check)
{
    Row& row = Get().RowFor(classType);
    row.fallback = fallback;
    row.check = check;
}

void MessageHandlerRegistry::BuildSupportedMessageBits()
{
    MessageHandlerRegistry& self = Get();
    const RuntimeTypeArray& types = TypeRegistry::GetRuntimeTypes();
    dynamic_array<Row>& rows = self.m_Rows;

    // 1. Inheritance: the nearest ancestor's handler fills an empty slot.
    for (size_t i = 0; i < rows.size() && i < types.count; ++i)
    {
        Row& row = rows[i];
        for (const TypeRecord* base = types.types[i]->base; base != nullptr; base = base->base)
        {
            if (base->runtimeTypeIndex >= rows.size())
                continue;
            const Row& from = rows[base->runtimeTypeIndex];
            if (row.handlers.size() < from.handlers.size())
            {
                row.handlers.resize(from.handlers.size(), nullptr);
                row.parameterTypes.resize(from.handlers.size(), nullptr);
            }
            for (size_t m = 0; m < from.handlers.size(); ++m)
            {
                if (row.handlers[m] == nullptr && from.handlers[m] != nullptr)
                {
                    row.handlers[m] = from.handlers[m];
                    row.parameterTypes[m] = from.parameterTypes[m];
                }
            }
            if (row.fallback == nullptr && from.fallback != nullptr)
            {
                row.fallback = from.fallback;
                row.check = from.check;
            }
        }
    }

    // 2. The bit table, all clear.
    if (++s_Version == 0)
        s_Version = 1;
    dynamic_array<MessageIdentifier*>* messages = GetMessageList();
    BRUME_FREE(kMemPermanent, self.m_Bits);
    self.m_ClassCount = rows.size();
    self.m_MessageCount = messages != nullptr ? messages->size() : 0;
    size_t bitCount = self.m_ClassCount * self.m_MessageCount;
    size_t words = (bitCount + 31) / 32;
    self.m_Bits = static_cast<uint32_t*>(BRUME_CALLOC(kMemPermanent, words != 0 ? words : 1, sizeof(uint32_t)));
    if (self.m_Bits == nullptr)
        core::ThrowContainerOutOfMemory();

    // 3. A class supports a message through its own or inherited handler
    // (with a matching parameter type), or through its fallback for script
    // messages.
    for (size_t j = 0; j < self.m_ClassCount; ++j)
    {
        const Row& row = rows[j];
        for (size_t k = 0; k < self.m_MessageCount; ++k)
        {
            const MessageIdentifier& message = *(*messages)[k];
            bool supported = false;
            if (k < row.handlers.size() && row.handlers[k] != nullptr)
            {
                const TypeRecord* registered = row.parameterTypes[k];
                if (registered != nullptr && registered != message.parameterType)
                    LOG_ERROR("The message: %s in the class with type index: %d uses a parameter type that is "
                              "different from the message's parameter type: %s != %s.",
                              message.name, static_cast<int>(j), registered->className,
                              message.parameterType != nullptr ? message.parameterType->className : "null");
                else
                    supported = true;
            }
            else if (row.fallback != nullptr && (message.options & MessageIdentifier::kScriptMessage))
                supported = true;
            if (supported)
            {
                size_t bit = j + self.m_ClassCount * k;
                self.m_Bits[bit >> 5] |= 1u << (bit & 31);
            }
        }
    }
}

const MessageIdentifier& MessageHandlerRegistry::GetMessage(int index)
{
    return *(*GetMessageList())[static_cast<size_t>(index)];
}

void MessageHandlerRegistry::Cleanup()
{
    if (g_MessageHandlerRegistry != nullptr)
        g_MessageHandlerRegistry->Clear();
}

void MessageHandlerRegistry::Clear()
{
    if (++s_Version == 0)
        s_Version = 1;
    BRUME_FREE(kMemPermanent, m_Bits);
    m_Bits = nullptr;
    m_Rows.clear_dealloc();
    m_ClassCount = 0;
    m_MessageCount = 0;
    m_Root = nullptr;
}

void MessageHandlerRegistry::Dispatch(Brume::Component* receiver, uint32_t classIndex, int messageIndex, MessageData& data) const
{
    const Row& row = m_Rows[classIndex];
    size_t slot = static_cast<size_t>(messageIndex);
    MessageHandler handler = slot < row.handlers.size() ? row.handlers[slot] : nullptr;
    if (handler == nullptr)
        handler = row.fallback;
    if (handler != nullptr)
        handler(receiver, messageIndex, data);
}

bool MessageHandlerRegistry::WillHandle(Brume::Component* receiver, uint32_t classIndex, const MessageIdentifier& message) const
{
    if (!HasMessage(classIndex, message.messageIndex))
        return false;
    const Row& row = m_Rows[classIndex];
    size_t slot = static_cast<size_t>(message.messageIndex);
    if (slot < row.handlers.size() && row.handlers[slot] != nullptr)
        return true;
    if (row.fallback == nullptr || (message.options & MessageIdentifier::kScriptMessage) == 0 || row.check == nullptr)
        return false;
    MessageData empty;
    return row.check(receiver, message.messageIndex, empty);
}
