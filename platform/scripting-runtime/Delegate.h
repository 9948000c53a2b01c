#pragma once
// sys::Delegate, the scripting System.MulticastDelegate: an immutable chain
// of (target, method) entries, each pointing at the one added before it.
// Targets that are engine objects (classes with m_CachedPtr) are held weakly:
// a delegate never keeps a destroyed engine object's wrapper alive, and an
// entry whose target is gone is skipped.
#include <atomic>
#include <cstdint>

#include "platform/scripting-runtime/ScriptObject.h"

namespace sys
{
struct ScriptMethod;

class Delegate : public Object
{
    BRUME_SCRIPT_CLASS(Delegate, Object)
public:
    // Static methods take a null target.
    static Ref<Delegate> Create(Object* target, ScriptMethod* method);
    // The chain `list` followed by every entry of `added` (either may be null).
    static Ref<Delegate> Combine(Delegate* list, Delegate* added);
    // The chain without the last-added entry of (target, method); null when
    // nothing is left.
    static Ref<Delegate> Remove(Delegate* list, Object* target, ScriptMethod* method);

    // Calls every entry, earliest first, with the same arguments; stops at
    // the first exception (left in the slot). Returns the last result.
    Object* Invoke(void** arguments, Object** exception);

    Object* Target() const;
    ScriptMethod* Method() const { return m_Method; }
    Delegate* Previous() const { return m_Previous.Get(); }
    int32_t Count() const;

private:
    Ref<Object> m_Target;
    WeakRef<Object> m_WeakTarget;
    bool m_WeakHeld = false;
    ScriptMethod* m_Method = nullptr;
    Ref<Delegate> m_Previous;
};

// The backing field of an event: handlers are combined into or removed from
// the current chain and the result is swapped in by compare-and-swap,
// retried while another thread changed the field in between. Safe from any
// thread; the field counts its chain.
class EventField
{
public:
    EventField() = default;
    EventField(const EventField&) = delete;
    EventField& operator=(const EventField&) = delete;
    ~EventField();

    // The chain as it stands, good until the next safe point.
    Delegate* Get() const { return m_Value.load(std::memory_order_acquire); }
    // The chain with a reference taken, for readers on other threads: a
    // writer releases the chain it replaced only once no reader is between
    // loading it and counting it.
    Ref<Delegate> Acquire() const;
    void Add(Delegate* handler);
    // Every entry of `handler`'s chain, latest first; a handler never added
    // leaves the field as it is.
    void Remove(Delegate* handler);

private:
    template <class Change>
    void Update(Change&& change);
    std::atomic<Delegate*> m_Value{nullptr};
    mutable std::atomic<uint32_t> m_Readers{0};
};
} // namespace sys
