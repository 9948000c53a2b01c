#include "Runtime/Scripting/TypeExecutionOrderTable.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"

namespace
{
struct Entry
{
    int32_t awakeQueue = TypeExecutionOrderTable::kDefaultAwakeQueue;
    int32_t executionOrder = 0;
};

Entry g_Entries[kMaxRuntimeTypes];
} // namespace

void TypeExecutionOrderTable::Set(const TypeRecord* type, int32_t awakeQueue, int32_t executionOrder)
{
    if (type == nullptr || type->runtimeTypeIndex >= kMaxRuntimeTypes)
        return;
    g_Entries[type->runtimeTypeIndex] = Entry{awakeQueue, executionOrder};
}

int32_t TypeExecutionOrderTable::GetAwakeQueue(const TypeRecord* type)
{
    return type != nullptr ? GetAwakeQueue(type->runtimeTypeIndex) : kDefaultAwakeQueue;
}

int32_t TypeExecutionOrderTable::GetAwakeQueue(uint32_t runtimeTypeIndex)
{
    return runtimeTypeIndex < kMaxRuntimeTypes ? g_Entries[runtimeTypeIndex].awakeQueue : kDefaultAwakeQueue;
}

int32_t TypeExecutionOrderTable::GetDefaultExecutionOrder(uint32_t runtimeTypeIndex)
{
    return runtimeTypeIndex < kMaxRuntimeTypes ? g_Entries[runtimeTypeIndex].executionOrder : 0;
}

int32_t TypeExecutionOrderTable::GetExecutionOrder(int32_t instanceID)
{
    Object* object = PPtr<Object>::Resolve(instanceID);
    if (object == nullptr)
        return 0;
    if (object->Is<MonoBehaviour>())
    {
        MonoScriptCache* cache = static_cast<MonoBehaviour*>(object)->GetScriptCache();
        return cache != nullptr ? cache->GetExecutionOrder() : 0;
    }
    return GetDefaultExecutionOrder(object->GetRuntimeTypeIndex());
}

void TypeExecutionOrderTable::Reset()
{
    for (Entry& entry : g_Entries)
        entry = Entry{};
}
