#pragma once
// One team's runs per inning: (inning, runs) entries in the order the
// innings were first written; lookups are linear over the innings so far.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace game
{
struct InningRunsEntry
{
    int32_t Inning = 0; // 1-based
    int32_t Runs = 0;
};

class InningRuns
{
public:
    explicit InningRuns(int32_t capacity = 12) { Entries.reserve(static_cast<size_t>(capacity > 1 ? capacity : 1)); }

    // Null when the inning has no entry. The pointer lasts until the next
    // entry is appended.
    InningRunsEntry* Find(int32_t inning);
    const InningRunsEntry* Find(int32_t inning) const { return const_cast<InningRuns*>(this)->Find(inning); }
    InningRunsEntry& Set(int32_t inning, int32_t runs);
    InningRunsEntry& Add(int32_t inning, int32_t runs);
    int32_t Get(int32_t inning) const;
    int32_t get_Total() const;
    // Independent of this table.
    InningRuns Clone() const;

    std::vector<InningRunsEntry> Entries;
};
} // namespace game
