#include "Runtime/GameCode/CallDelayed.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "serialize/TransferKinds.h"

namespace
{
Object* FindInMemory(int32_t instanceID)
{
    ObjectRegistry* registry = ObjectRegistry::Get();
    return registry != nullptr ? registry->Find(instanceID) : nullptr;
}

int32_t DestroyDelayed(Object* object, void*)
{
    DestroyObjectImmediate(object, 0);
    return 0;
}
}

BRUME_IMPLEMENT_OBJECT_CLASS(DelayedCallManager, &GlobalGameManager::s_TypeRecord, "DelayedCallManager", "", 98, false, nullptr,
                             nullptr, nullptr)

DelayedCallManager::DelayedCallManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Cursor(m_Calls.end()), m_PassCounter(0)
{
}

// The remaining records go without being called.
DelayedCallManager::~DelayedCallManager() = default;

template<class TransferFunction>
void DelayedCallManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
}
IMPLEMENT_OBJECT_SERIALIZE(DelayedCallManager)

void DelayedCallManager::PrepareForDestroy()
{
    Clear();
    GlobalGameManager::PrepareForDestroy();
}

void DelayedCallManager::CallDelayed(Callback callback, int32_t objectInstanceId, void* userData, Cleanup cleanup, uint32_t mode,
                                     float delay, float repeatRate)
{
    const TimeManager& time = GetTimeManager();
    double base = DBL_MAX;
    if (mode & kRunFixedFrameRate)
        base = time.GetFixedTime();
    if (mode & kRunDynamicFrameRate)
        base = std::min(base, time.GetFrameHolder().currentTime);
    if ((mode & (kRunFixedFrameRate | kRunDynamicFrameRate)) == 0)
        base = time.GetCurTime();

    Record record;
    record.time = double(delay) + base;
    // A NaN would break the set's ordering; as the comparisons with it would
    // make it, the call is due at the next pass.
    if (std::isnan(record.time))
        record.time = -std::numeric_limits<double>::infinity();
    record.frame = (mode & kWaitForNextFrame) ? int32_t(time.GetFrameCount()) + 1 : -1;
    record.repeatRate = repeatRate;
    record.repeat = repeatRate != 0.0f;
    record.userData = userData;
    record.callback = callback;
    record.cleanup = cleanup;
    record.objectInstanceId = objectInstanceId;
    record.mode = mode;
    record.timestamp = m_PassCounter;
    m_Calls.insert(record);
}

void DelayedCallManager::Erase(CallSet::iterator it)
{
    if (it == m_Cursor)
        ++m_Cursor;
    m_Calls.erase(it);
}

template<class Predicate>
void DelayedCallManager::RemoveWhere(Predicate matches)
{
    // Cleanups run once every match is out of the set: one that cancels
    // further calls then finds a consistent set.
    dynamic_array<Record> removed(kMemTempAlloc);
    for (CallSet::iterator it = m_Calls.begin(); it != m_Calls.end();)
    {
        CallSet::iterator current = it++;
        if (matches(*current))
        {
            removed.push_back(*current);
            Erase(current);
        }
    }
    for (const Record& record : removed)
        if (record.cleanup != nullptr)
            record.cleanup(record.userData);
}

void DelayedCallManager::CancelCallDelayed(int32_t objectInstanceId, Callback callback, Match match, void* userData)
{
    RemoveWhere([&](const Record& r) {
        return r.objectInstanceId == objectInstanceId && r.callback == callback && (match == nullptr || match(r.userData, userData));
    });
}

void DelayedCallManager::CancelCallDelayed2(int32_t objectInstanceId, Callback callbackA, Callback callbackB)
{
    RemoveWhere([&](const Record& r) {
        return r.objectInstanceId == objectInstanceId && (r.callback == callbackA || r.callback == callbackB);
    });
}

bool DelayedCallManager::HasDelayedCall(int32_t objectInstanceId, Callback callback, Match match, void* userData) const
{
    for (const Record& record : m_Calls)
        if (record.objectInstanceId == objectInstanceId && record.callback == callback &&
            (match == nullptr || match(record.userData, userData)))
            return true;
    return false;
}

void DelayedCallManager::Update(uint32_t mask)
{
    const TimeManager& time = GetTimeManager();
    const double now = time.GetCurTime();
    const int32_t frame = int32_t(time.GetFrameCount());
    ++m_PassCounter;

    m_Cursor = m_Calls.begin();
    while (m_Cursor != m_Calls.end())
    {
        CallSet::iterator it = m_Cursor;
        if (it->time > now)
            break;
        ++m_Cursor;
        if ((it->mode & mask) == 0 || it->timestamp == m_PassCounter || it->frame > frame)
            continue;
        Record record = *it;
        Object* object = FindInMemory(record.objectInstanceId);
        if (object == nullptr)
        {
            m_Calls.erase(it);
            if (record.cleanup != nullptr)
                record.cleanup(record.userData);
            continue;
        }
        if (record.repeat)
        {
            Record next = record;
            next.time += next.repeatRate;
            if (next.mode & kWaitForNextFrame)
                next.frame = frame + 1;
            m_Calls.insert(next);
            m_Calls.erase(it);
            record.callback(object, record.userData);
        }
        else
        {
            m_Calls.erase(it);
            if (record.callback(object, record.userData) == 1 && record.cleanup != nullptr)
                record.cleanup(record.userData);
        }
    }
    m_Cursor = m_Calls.end();
}

void DelayedCallManager::Clear()
{
    while (!m_Calls.empty())
    {
        // Out of the set before its callback runs: a callback that cancels
        // its own call does not get the cleanup run twice.
        const Record record = *m_Calls.begin();
        m_Calls.erase(m_Calls.begin());
        if (record.mode & kRunOnClear)
            if (Object* object = FindInMemory(record.objectInstanceId))
                record.callback(object, record.userData);
        if (record.cleanup != nullptr)
            record.cleanup(record.userData);
    }
    m_Cursor = m_Calls.end();
}

DelayedCallManager& GetDelayedCallManager()
{
    return *static_cast<DelayedCallManager*>(GameManagerTable::GetByIndex(kDelayedCallManagerSlot));
}

void DestroyObjectDelayed(Object* object, float delay)
{
    GetDelayedCallManager().CallDelayed(DestroyDelayed, object != nullptr ? object->GetInstanceID() : 0, nullptr, nullptr,
                                        DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate |
                                            DelayedCallManager::kRunOnClear,
                                        delay, 0.0f);
}
