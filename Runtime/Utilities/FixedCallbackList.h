#pragma once

#include <cstdint>

// Reports a registration into a full list (kept out of line so this header
// stays free of the log system).
void FixedCallbackListRegistrationFailed();

// A list of at most kMaxCallback callbacks stored inline. Registration
// appends; removal during an invocation only clears the entry and the list
// closes the holes when the invocation ends. Registration, removal and
// invocation of one list happen on one thread.
template <class... Args>
class FixedCallbackList
{
public:
    typedef void (*Callback)(Args...);
    typedef void (*CallbackWithUserData)(void* userData, Args...);
    static constexpr uint32_t kMaxCallback = 128;

    // Stores `callback` when it is not null, else `callbackWithUserData`,
    // which then receives `userData` first. Logs and refuses when full.
    bool Register(Callback callback, CallbackWithUserData callbackWithUserData = nullptr, void* userData = nullptr)
    {
        if (m_Count >= kMaxCallback)
        {
            FixedCallbackListRegistrationFailed();
            return false;
        }
        Entry& entry = m_Entries[m_Count];
        entry.userData = userData;
        if (callback != nullptr)
        {
            entry.plain = callback;
            entry.passUserData = false;
        }
        else
        {
            entry.withUserData = callbackWithUserData;
            entry.passUserData = true;
        }
        ++m_Count;
        return true;
    }

    bool Register(CallbackWithUserData callbackWithUserData, void* userData)
    {
        return Register(nullptr, callbackWithUserData, userData);
    }

    // Removes the first entry with this function and user data.
    void Unregister(Callback callback, void* userData = nullptr) { UnregisterAt(Find(callback, userData)); }
    void Unregister(CallbackWithUserData callback, void* userData) { UnregisterAt(Find(callback, userData)); }

    bool Contains(Callback callback, void* userData = nullptr) const { return Find(callback, userData) >= 0; }
    bool Contains(CallbackWithUserData callback, void* userData) const { return Find(callback, userData) >= 0; }

    // Calls every live entry in order. The count is read again after every
    // call, so entries registered by a callback run in the same pass. A
    // callback may invoke the list again; holes are closed only when the
    // outermost pass ends, however it ends.
    void Invoke(Args... args)
    {
        struct Pass
        {
            FixedCallbackList& list;
            explicit Pass(FixedCallbackList& l) : list(l) { ++list.m_InvokeDepth; }
            ~Pass()
            {
                if (--list.m_InvokeDepth == 0)
                    list.CompactAfterInvoke();
            }
        } pass(*this);
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            const Entry& entry = m_Entries[i];
            if (entry.plain == nullptr)
                continue;
            if (entry.passUserData)
                entry.withUserData(entry.userData, args...);
            else
                entry.plain(args...);
        }
    }

    uint32_t GetCount() const { return m_Count; }
    bool IsInvoking() const { return m_InvokeDepth != 0; }

private:
    struct Entry
    {
        union
        {
            Callback plain;
            CallbackWithUserData withUserData;
        };
        void* userData;
        bool passUserData;
    };

    int Find(Callback callback, void* userData) const
    {
        for (uint32_t i = 0; i < m_Count; ++i)
            if (!m_Entries[i].passUserData && m_Entries[i].plain == callback && m_Entries[i].userData == userData &&
                callback != nullptr)
                return int(i);
        return -1;
    }

    int Find(CallbackWithUserData callback, void* userData) const
    {
        for (uint32_t i = 0; i < m_Count; ++i)
            if (m_Entries[i].passUserData && m_Entries[i].withUserData == callback &&
                m_Entries[i].userData == userData && callback != nullptr)
                return int(i);
        return -1;
    }

    void UnregisterAt(int index)
    {
        if (index < 0)
            return;
        Entry& entry = m_Entries[index];
        entry.plain = nullptr;
        entry.userData = nullptr;
        entry.passUserData = false;
        if (IsInvoking())
            m_NeedsCompaction = true;
        else
            RemoveAt(uint32_t(index));
    }

    void RemoveAt(uint32_t index)
    {
        for (uint32_t i = index + 1; i < m_Count; ++i)
            m_Entries[i - 1] = m_Entries[i];
        --m_Count;
    }

    void CompactAfterInvoke()
    {
        if (!m_NeedsCompaction)
            return;
        for (uint32_t i = 0; i < m_Count;)
        {
            if (m_Entries[i].plain == nullptr)
                RemoveAt(i);
            else
                ++i;
        }
        m_NeedsCompaction = false;
    }

    Entry m_Entries[kMaxCallback] = {};
    uint32_t m_Count = 0;
    uint32_t m_InvokeDepth = 0;
    bool m_NeedsCompaction = false;
};
