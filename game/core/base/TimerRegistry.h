#pragma once
// The process-wide named countdowns by small id, surviving scene changes.
// The bootstrap initialises, clears and ticks it once per frame.
#include <cstdint>
#include <functional>
#include <vector>

#include "game/core/base/TimedCallback.h"
#include "game/core/generic/Singleton.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class TimerRegistry;

// The ids the game uses: 0 and 1 repeating one-second ticks of the user
// data, 2 to 4 one-shot countdowns.
struct TimerIds
{
    static constexpr int32_t kTick0 = 0;
    static constexpr int32_t kTick1 = 1;
    static constexpr int32_t kCountdown2 = 2;
    static constexpr int32_t kCountdown3 = 3;
    static constexpr int32_t kCountdown4 = 4;
};

class TimerEntry : public sys::Object
{
public:
    using Callback = std::function<void()>;

    bool HasId(int32_t id) const { return m_Id == id; }
    int32_t GetId() const { return m_Id; }
    const Callback& GetCallback() const { return m_Callback; }
    bool IsRepeating() const { return m_Timed != nullptr && m_Timed->IsRepeat(); }
    bool IsDue() const { return m_Timed != nullptr && m_Timed->IsExpired(); }
    void Tick()
    {
        if (m_Timed != nullptr)
            m_Timed->Tick();
    }
    // The timed callback's action.
    void Fire();
    ~TimerEntry() override;

private:
    friend class TimerRegistry;
    int32_t m_Id = 0;
    TimerRegistry* m_OnExpired = nullptr;
    Callback m_Callback;
    TimedCallback* m_Timed = nullptr;
};

class TimerRegistry : public Singleton<TimerRegistry>
{
public:
    // Creates or empties the list.
    void Init() { m_Entries.clear(); }
    void Clear() { m_Entries.clear(); }
    // Advances every entry once; entries a callback removes or adds during
    // the walk are seen at once (the count is read at every step).
    void Tick();
    // The entry already under the id is returned unchanged.
    TimerEntry* AddTimer(int32_t id, int32_t seconds, TimerEntry::Callback callback, bool repeat);
    void RemoveTimer(int32_t id);
    void OnEntryExpired(TimerEntry* entry);

    int32_t Count() const { return static_cast<int32_t>(m_Entries.size()); }
    TimerEntry* EntryAt(int32_t index) const { return m_Entries[static_cast<size_t>(index)].Get(); }

private:
    std::vector<sys::Ref<TimerEntry>> m_Entries;
};
} // namespace game
