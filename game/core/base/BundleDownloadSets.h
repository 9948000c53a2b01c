#pragma once
// The bundle entries of the list sorted before a download: those whose
// version the engine's bundle cache already holds, and those still to fetch
// by download category 1, 2 or 3. The download flow asks what is pending,
// how many entries and how many bytes.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/scripting-runtime/ScriptCorlib.h"

namespace game
{
class BundleInfo;

struct BundleDownloadSets
{
    using List = std::vector<sys::Ref<BundleInfo>>;

    // Cached (asked by the entry's url, the key downloads store under, and
    // its hash): the cached list; else the list of its category 1-3; any
    // other category and null are dropped.
    static void Add(BundleInfo* entry);
    static List& GetCached();
    // Null outside 1-3.
    static List* GetPending(int32_t category);
    // Category 1 or 2 has an entry (3 is not part of this test).
    static bool HasPending();
    static bool HasPendingOfKind(int32_t category);
    static void ClearAll();
    // OR of 1 << (k mod 32).
    static uint32_t KindMask(std::initializer_list<int32_t> kinds);
    // Over categories 1-3 whose bit is set; a kind listed twice counts once.
    static int32_t CountPending(std::initializer_list<int32_t> kinds);
    // Sizes in 64 bits, a negative size counting 0.
    static int64_t SumPendingSize(std::initializer_list<int32_t> kinds);
};
} // namespace game
