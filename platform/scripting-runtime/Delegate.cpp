#include "platform/scripting-runtime/Delegate.h"

#include <span>
#include <thread>
#include <vector>

#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

namespace sys
{
BRUME_SCRIPT_CLASS_IMPL(Delegate, "mscorlib.dll", "System",
                        [](ClassBuilder<Delegate>& c) { c.Name("MulticastDelegate"); })

namespace
{
bool IsEngineObject(Object* target)
{
    return target != nullptr && target->GetClass()->FindField("m_CachedPtr") != nullptr;
}

// Oldest first.
std::vector<Delegate*> Entries(Delegate* list)
{
    std::vector<Delegate*> entries;
    for (Delegate* d = list; d != nullptr; d = d->Previous())
        entries.insert(entries.begin(), d);
    return entries;
}
} // namespace

Ref<Delegate> Delegate::Create(Object* target, ScriptMethod* method)
{
    Ref<Delegate> d = New<Delegate>();
    d->m_Method = method;
    if (IsEngineObject(target))
    {
        d->m_WeakHeld = true;
        d->m_WeakTarget.Reset(target);
    }
    else
        d->m_Target = target;
    return d;
}

Object* Delegate::Target() const
{
    return m_WeakHeld ? m_WeakTarget.GetObject() : m_Target.Get();
}

int32_t Delegate::Count() const
{
    int32_t count = 0;
    for (const Delegate* d = this; d != nullptr; d = d->Previous())
        ++count;
    return count;
}

Ref<Delegate> Delegate::Combine(Delegate* list, Delegate* added)
{
    if (added == nullptr)
        return Ref<Delegate>(list);
    if (list == nullptr)
        return Ref<Delegate>(added);
    Ref<Delegate> result(list);
    for (Delegate* entry : Entries(added))
    {
        Ref<Delegate> copy = Create(entry->Target(), entry->m_Method);
        copy->m_Previous = result;
        result = copy;
    }
    return result;
}

Ref<Delegate> Delegate::Remove(Delegate* list, Object* target, ScriptMethod* method)
{
    std::vector<Delegate*> entries = Entries(list);
    for (size_t i = entries.size(); i-- > 0;)
    {
        if (entries[i]->Target() != target || entries[i]->m_Method != method)
            continue;
        // Entries before the removed one are shared; later ones are copied.
        Ref<Delegate> result(entries[i]->Previous());
        for (size_t j = i + 1; j < entries.size(); ++j)
        {
            Ref<Delegate> copy = Create(entries[j]->Target(), entries[j]->m_Method);
            copy->m_Previous = result;
            result = copy;
        }
        return result;
    }
    return Ref<Delegate>(list);
}

Object* Delegate::Invoke(void** arguments, Object** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    Ref<Delegate> self(this);
    Object* result = nullptr;
    // Oldest first; short chains (the usual case) are walked without
    // allocating.
    Delegate* shortChain[8];
    std::vector<Delegate*> longChain;
    Delegate** begin = shortChain;
    size_t count = 0;
    for (Delegate* d = this; d != nullptr; d = d->Previous())
        ++count;
    if (count > 8)
    {
        longChain.resize(count);
        begin = longChain.data();
    }
    size_t slot = count;
    for (Delegate* d = this; d != nullptr; d = d->Previous())
        begin[--slot] = d;
    for (Delegate* entry : std::span<Delegate*>(begin, count))
    {
        Object* target = entry->Target();
        if (entry->m_WeakHeld && target == nullptr)
            continue;
        Object* raised = nullptr;
        result = RuntimeInvoke(entry->m_Method, target, arguments, &raised);
        if (raised != nullptr)
        {
            if (exception != nullptr)
                *exception = raised;
            return nullptr;
        }
    }
    return result;
}

// --- event fields --------------------------------------------------------------------------

EventField::~EventField()
{
    if (Delegate* value = m_Value.load(std::memory_order_acquire))
        value->Release();
}

template <class Change>
void EventField::Update(Change&& change)
{
    Delegate* current = m_Value.load(std::memory_order_acquire);
    for (;;)
    {
        Ref<Delegate> next = change(current);
        Delegate* raw = next.Get();
        if (raw != nullptr)
            raw->AddRef(); // the field's count
        if (m_Value.compare_exchange_weak(current, raw, std::memory_order_seq_cst, std::memory_order_acquire))
        {
            if (current != nullptr)
            {
                while (m_Readers.load(std::memory_order_seq_cst) != 0)
                    std::this_thread::yield();
                current->Release();
            }
            return;
        }
        if (raw != nullptr)
            raw->Release();
    }
}

Ref<Delegate> EventField::Acquire() const
{
    m_Readers.fetch_add(1, std::memory_order_seq_cst);
    Ref<Delegate> chain(m_Value.load(std::memory_order_seq_cst));
    m_Readers.fetch_sub(1, std::memory_order_release);
    return chain;
}

void EventField::Add(Delegate* handler)
{
    Update([&](Delegate* current) { return Delegate::Combine(current, handler); });
}

void EventField::Remove(Delegate* handler)
{
    Update([&](Delegate* current) {
        Ref<Delegate> result(current);
        for (Delegate* entry = handler; entry != nullptr && result; entry = entry->Previous())
            result = Delegate::Remove(result.Get(), entry->Target(), entry->Method());
        return result;
    });
}
} // namespace sys
