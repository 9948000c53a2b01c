#pragma once
// The saved match effects of a record, per owner key, so that a resumed
// match gets the same effects back. Slot 1 is the only slot used. Kept in
// memory; Write counts the writes a persistent store would make.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "game/core/generic/Singleton.h"

namespace game
{
struct SavedEffect
{
    int32_t effectId = 0;
    int32_t parameter = 0;
    int32_t kindValue = 0;
    int32_t tableKey = 0;
    int32_t key = 0;
    int32_t index = 0;
};

class SavedEffectStore : public Singleton<SavedEffectStore>
{
public:
    void Replace(int32_t key, std::vector<SavedEffect> entries) { m_Slots[key] = static_cast<std::vector<SavedEffect>&&>(entries); }
    void Add(int32_t key, const SavedEffect& entry) { m_Slots[key].push_back(entry); }
    void Write(int32_t) { ++Writes; }
    // (effect id, parameter) of each saved entry.
    std::vector<std::pair<int32_t, int32_t>> Read(int32_t key) const
    {
        std::vector<std::pair<int32_t, int32_t>> pairs;
        auto it = m_Slots.find(key);
        if (it != m_Slots.end())
            for (const SavedEffect& entry : it->second)
                pairs.emplace_back(entry.effectId, entry.parameter);
        return pairs;
    }
    void Clear(int32_t key) { m_Slots.erase(key); }

    int32_t Writes = 0;

private:
    std::map<int32_t, std::vector<SavedEffect>> m_Slots;
};
} // namespace game
