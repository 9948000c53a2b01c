#include "game/match/InningRuns.h"

#include "game/core/generic/MathUtil.h"

namespace game
{
InningRunsEntry* InningRuns::Find(int32_t inning)
{
    for (InningRunsEntry& entry : Entries)
        if (entry.Inning == inning)
            return &entry;
    return nullptr;
}

InningRunsEntry& InningRuns::Set(int32_t inning, int32_t runs)
{
    if (InningRunsEntry* entry = Find(inning))
    {
        entry->Runs = runs;
        return *entry;
    }
    Entries.push_back({inning, runs});
    return Entries.back();
}

InningRunsEntry& InningRuns::Add(int32_t inning, int32_t runs)
{
    if (InningRunsEntry* entry = Find(inning))
    {
        entry->Runs = MathUtil::SaturatingAdd(entry->Runs, runs);
        return *entry;
    }
    Entries.push_back({inning, runs});
    return Entries.back();
}

int32_t InningRuns::Get(int32_t inning) const
{
    const InningRunsEntry* entry = Find(inning);
    return entry != nullptr ? entry->Runs : 0;
}

int32_t InningRuns::get_Total() const
{
    int32_t total = 0;
    for (const InningRunsEntry& entry : Entries)
        total = MathUtil::SaturatingAdd(total, entry.Runs);
    return total;
}

InningRuns InningRuns::Clone() const
{
    InningRuns copy(static_cast<int32_t>(Entries.size()));
    copy.Entries = Entries;
    return copy;
}
} // namespace game
