#pragma once
// Per-object event lists: other objects hook a callback to an object to hear
// of its destruction (event code 2) and of class-specific events. Main
// thread only; nodes come from a pool.
#include <atomic>
#include <cstdint>

class Object;

typedef void (*ObjectEventCallback)(void* userData, Object* sender, int eventCode);

enum ObjectEventCode : int
{
    kObjectEventDestroyed = 2,
};

struct ObjectEventNode
{
    void* userData;
    ObjectEventNode* next;
    ObjectEventCallback callback;
    std::atomic<int32_t> refCount;
};

class ObjectEventList
{
public:
    // Pushes at the front; the same pair may be added twice.
    static void Add(Object* obj, ObjectEventCallback callback, void* userData);
    // Unlinks the first matching node; nothing when absent.
    static void Remove(Object* obj, ObjectEventCallback callback, void* userData);
    static bool Has(Object* obj, ObjectEventCallback callback, void* userData);
    // Calls every node present when the call starts and not removed before
    // its turn; a node may remove itself (or others) from its callback.
    static void Invoke(Object* obj, int eventCode);
    // Releases every node and empties the list.
    static void Clear(Object* obj);

    // Nodes taken from the pool and not returned (leak checks in tests).
    static int32_t GetLiveNodeCount();
};
