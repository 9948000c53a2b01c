#include "platform/scripting-runtime/ScriptObject.h"

#include <functional>
#include <mutex>
#include <new>
#include <queue>
#include <unordered_map>
#include <vector>

#include "platform/scripting-runtime/ScriptClass.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace sys
{
namespace
{
constexpr uint32_t kQueued = 1u;
constexpr uint32_t kHasWeakHandles = 2u;

std::mutex g_PendingMutex;
// Never destroyed: objects still queued at exit stay reachable (they are
// freed at safe points only, and there is none after the last frame).
// Reached through a function: objects may be made by static initialisers.
std::vector<Object*>& Pending()
{
    static std::vector<Object*>* pending = new std::vector<Object*>();
    return *pending;
}

enum HandleKind : uint8_t
{
    kHandleFree = 0,
    kHandleWeak = 1,
    kHandleStrong = 2,
};
struct HandleEntry
{
    Object* target;
    HandleKind kind;
};

// Handle n is entry n; free entries are reused lowest first (a min-heap).
// Weak handles are also indexed by target so that freeing an object clears
// them.
struct HandleTable
{
    std::mutex mutex;
    std::vector<HandleEntry> entries;
    std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<uint32_t>> freeSlots;
    std::unordered_multimap<Object*, uint32_t> weakByTarget;
    uint32_t live = 0;
};

HandleTable& Handles()
{
    static HandleTable* table = new HandleTable(); // outlives every static holder
    return *table;
}

void Enqueue(Object* object)
{
    std::lock_guard<std::mutex> lock(g_PendingMutex);
    Pending().push_back(object);
}
} // namespace

struct ObjectAccess
{
    static std::atomic<uint32_t>& State(Object* object) { return object->m_State; }
    static void Free(Object* object)
    {
        if (object->m_State.load(std::memory_order_acquire) & kHasWeakHandles)
        {
            HandleTable& table = Handles();
            std::lock_guard<std::mutex> lock(table.mutex);
            auto range = table.weakByTarget.equal_range(object);
            for (auto it = range.first; it != range.second; ++it)
                table.entries[it->second].target = nullptr;
            table.weakByTarget.erase(range.first, range.second);
        }
        delete object;
    }
};

Object::~Object() = default;

void* Object::operator new(size_t size)
{
    return ::operator new(size);
}

void Object::operator delete(void* memory)
{
    ::operator delete(memory);
}

void Object::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if ((m_State.fetch_or(kQueued, std::memory_order_acq_rel) & kQueued) == 0)
        Enqueue(this);
}

bool Object::IsInstanceOf(const ScriptClass* klass) const
{
    return klass != nullptr && GetClass()->IsSubclassOf(klass);
}

Object* Adopt(Object* fresh)
{
    if (fresh != nullptr)
    {
        ObjectAccess::State(fresh).fetch_or(kQueued, std::memory_order_acq_rel);
        Enqueue(fresh);
    }
    return fresh;
}

void RuntimeCollectPending()
{
    std::vector<Object*> batch;
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock(g_PendingMutex);
            if (Pending().empty())
                return;
            batch.swap(Pending());
        }
        for (Object* object : batch)
        {
            if (object->GetRefCount() == 0)
            {
                ObjectAccess::Free(object);
                continue;
            }
            // Revived. A release to 0 after the bit is cleared queues it again;
            // one between the test and the clear saw the bit and did not.
            ObjectAccess::State(object).fetch_and(~kQueued, std::memory_order_acq_rel);
            if (object->GetRefCount() == 0 &&
                (ObjectAccess::State(object).fetch_or(kQueued, std::memory_order_acq_rel) & kQueued) == 0)
                Enqueue(object);
        }
        batch.clear();
    }
}

size_t RuntimePendingCount()
{
    std::lock_guard<std::mutex> lock(g_PendingMutex);
    return Pending().size();
}

void ThrowNullReference()
{
    RaiseNew("System", "NullReferenceException", "Object reference not set to an instance of an object");
}

namespace
{
uint32_t NewHandle(Object* object, HandleKind kind)
{
    if (object == nullptr)
        return kNoGCHandle;
    HandleTable& table = Handles();
    if (kind == kHandleStrong)
        object->AddRef();
    else
        ObjectAccess::State(object).fetch_or(kHasWeakHandles, std::memory_order_acq_rel);
    std::lock_guard<std::mutex> lock(table.mutex);
    uint32_t slot;
    if (!table.freeSlots.empty())
    {
        slot = table.freeSlots.top();
        table.freeSlots.pop();
        table.entries[slot] = {object, kind};
    }
    else
    {
        slot = static_cast<uint32_t>(table.entries.size());
        table.entries.push_back({object, kind});
    }
    if (kind == kHandleWeak)
        table.weakByTarget.emplace(object, slot);
    ++table.live;
    return slot;
}
} // namespace

uint32_t RuntimeGCHandleNew(Object* object)
{
    return NewHandle(object, kHandleStrong);
}

uint32_t RuntimeGCHandleNewWeak(Object* object)
{
    return NewHandle(object, kHandleWeak);
}

void RuntimeGCHandleFree(uint32_t handle)
{
    HandleTable& table = Handles();
    Object* strongTarget = nullptr;
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        if (handle >= table.entries.size() || table.entries[handle].kind == kHandleFree)
            return;
        HandleEntry& entry = table.entries[handle];
        if (entry.kind == kHandleStrong)
            strongTarget = entry.target;
        else if (entry.target != nullptr)
        {
            auto range = table.weakByTarget.equal_range(entry.target);
            for (auto it = range.first; it != range.second; ++it)
                if (it->second == handle)
                {
                    table.weakByTarget.erase(it);
                    break;
                }
        }
        entry = {nullptr, kHandleFree};
        table.freeSlots.push(handle);
        --table.live;
    }
    if (strongTarget != nullptr)
        strongTarget->Release();
}

Object* RuntimeGCHandleGetTarget(uint32_t handle)
{
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (handle >= table.entries.size())
        return nullptr;
    const HandleEntry& entry = table.entries[handle];
    if (entry.kind == kHandleWeak && (entry.target == nullptr || entry.target->GetRefCount() == 0))
        return nullptr;
    return entry.target;
}

uint32_t RuntimeGCHandleLiveCount()
{
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.live;
}

// Strong handles per target, for the reachability walk.
void RuntimeGCHandleCountStrong(std::unordered_map<Object*, uint32_t>& counts)
{
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (const HandleEntry& entry : table.entries)
        if (entry.kind == kHandleStrong)
            ++counts[entry.target];
}
} // namespace sys
