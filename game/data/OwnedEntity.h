#pragma once
// What the owned-entity lists need of the user's data: the entity base, the
// id interface of referenced elements and the id tally.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/hash_set.h"
#include "game/core/base/ExpireTimer.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class IHasId
{
public:
    virtual ~IHasId() = default;
    virtual int32_t get_Id() const = 0;
};

// Something the user owns, possibly for a limited time.
class OwnedEntity : public sys::Object
{
public:
    int32_t get_id() const { return id; }
    bool get_owned() const { return owned; }
    bool get_timeLimited() const { return timeLimited; }
    int32_t get_count() const { return count; }
    int32_t get_validSeconds() const { return validSeconds; }
    bool get_selected() const { return selected; }
    ExpireTimer& get_timer() { return timer; }

    // An entity that is not selectable never reads as selected.
    void SetSelected(bool value) { selected = value && selectable; }
    // A time-limited owned entity expires validSeconds from now.
    void Renew(bool isOwned, bool isTimeLimited, int32_t newCount, int32_t seconds)
    {
        owned = isOwned;
        timeLimited = isTimeLimited;
        count = newCount;
        validSeconds = seconds;
        if (owned && timeLimited)
            timer.SetSeconds(validSeconds);
    }

    int32_t id = 0;
    bool owned = false;
    bool timeLimited = false;
    int32_t count = 0;
    int32_t validSeconds = 0;
    ExpireTimer timer;
    bool selectable = true;
    bool selected = false;
    sys::Ref<sys::Object> linked;
};

struct IdTallyRecord
{
    int32_t id;
    int32_t count;
};

// Counts per id in order of first addition, and the set of ids counted at
// least once since they last fell below 1. Records are kept when their count
// falls to 0.
class IdTally
{
public:
    void Add(int32_t id);
    // Null (and no change) when the id has no record.
    IdTallyRecord* Remove(int32_t id);
    bool Contains(int32_t id) const { return m_Ids.contains(id); }
    int32_t RecordCount() const { return static_cast<int32_t>(m_Records.size()); }
    // Null outside the records.
    const IdTallyRecord* RecordAt(int32_t index) const;
    void Clear();

private:
    IdTallyRecord* Find(int32_t id);
    dynamic_array<IdTallyRecord> m_Records;
    core::hash_set<int32_t> m_Ids;
};
} // namespace game
