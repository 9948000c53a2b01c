#include "game/data/OwnedEntity.h"

namespace game
{
IdTallyRecord* IdTally::Find(int32_t id)
{
    for (IdTallyRecord& record : m_Records)
        if (record.id == id)
            return &record;
    return nullptr;
}

void IdTally::Add(int32_t id)
{
    IdTallyRecord* record = Find(id);
    if (record == nullptr)
        record = &m_Records.emplace_back(IdTallyRecord{id, 0});
    ++record->count;
    m_Ids.insert(id);
}

IdTallyRecord* IdTally::Remove(int32_t id)
{
    IdTallyRecord* record = Find(id);
    if (record == nullptr)
        return nullptr;
    if (--record->count < 1)
        m_Ids.erase(id);
    return record;
}

const IdTallyRecord* IdTally::RecordAt(int32_t index) const
{
    if (index < 0 || index >= RecordCount())
        return nullptr;
    return &m_Records[static_cast<size_t>(index)];
}

void IdTally::Clear()
{
    m_Ids.clear();
    m_Records.clear();
}
} // namespace game
