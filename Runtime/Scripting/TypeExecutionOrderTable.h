#pragma once
// For every runtime type: the after-load awake queue (default 18) and the
// execution order (default 0). A module may give its type another queue and
// order; a script component's order is its script's. The scene loader sorts
// by execution order.
#include <cstdint>

struct TypeRecord;

class TypeExecutionOrderTable
{
public:
    static constexpr int32_t kDefaultAwakeQueue = 18;

    static void Set(const TypeRecord* type, int32_t awakeQueue, int32_t executionOrder);
    static int32_t GetAwakeQueue(const TypeRecord* type);
    static int32_t GetAwakeQueue(uint32_t runtimeTypeIndex);
    static int32_t GetDefaultExecutionOrder(uint32_t runtimeTypeIndex);
    // A script component answers its script's order; any other object its
    // type's; an id that does not resolve 0.
    static int32_t GetExecutionOrder(int32_t instanceID);
    static bool CompareByExecutionOrder(int32_t a, int32_t b)
    {
        return GetExecutionOrder(a) < GetExecutionOrder(b);
    }
    // All types back to the defaults.
    static void Reset();
};
