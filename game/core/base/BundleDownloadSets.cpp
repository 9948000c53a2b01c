#include "game/core/base/BundleDownloadSets.h"

#include "game/core/base/BundleCache.h"
#include "game/core/base/BundleList.h"
#include "scripting-api/Core/Caching.h"

namespace game
{
namespace
{
struct Sets
{
    BundleDownloadSets::List cached;
    BundleDownloadSets::List byKind[3];
};

Sets& S()
{
    static Sets sets;
    return sets;
}

bool Selected(uint32_t mask, int32_t kind)
{
    return (mask >> kind) & 1u;
}
} // namespace

void BundleDownloadSets::Add(BundleInfo* entry)
{
    if (entry == nullptr)
        return;
    if (BrumeEngine::Caching::IsVersionCached(entry->url.Get(), entry->GetHash()))
    {
        S().cached.emplace_back(entry);
        return;
    }
    if (List* pending = GetPending(entry->category))
        pending->emplace_back(entry);
}

BundleDownloadSets::List& BundleDownloadSets::GetCached()
{
    return S().cached;
}

BundleDownloadSets::List* BundleDownloadSets::GetPending(int32_t category)
{
    return category >= 1 && category <= 3 ? &S().byKind[category - 1] : nullptr;
}

bool BundleDownloadSets::HasPending()
{
    return HasPendingOfKind(1) || HasPendingOfKind(2);
}

bool BundleDownloadSets::HasPendingOfKind(int32_t category)
{
    List* pending = GetPending(category);
    return pending != nullptr && !pending->empty();
}

void BundleDownloadSets::ClearAll()
{
    S().cached.clear();
    for (List& list : S().byKind)
        list.clear();
}

uint32_t BundleDownloadSets::KindMask(std::initializer_list<int32_t> kinds)
{
    uint32_t mask = 0;
    for (int32_t kind : kinds)
        mask |= 1u << (uint32_t(kind) & 31u);
    return mask;
}

int32_t BundleDownloadSets::CountPending(std::initializer_list<int32_t> kinds)
{
    const uint32_t mask = KindMask(kinds);
    int32_t count = 0;
    for (int32_t kind = 1; kind <= 3; ++kind)
        if (Selected(mask, kind))
            count += int32_t(GetPending(kind)->size());
    return count;
}

int64_t BundleDownloadSets::SumPendingSize(std::initializer_list<int32_t> kinds)
{
    const uint32_t mask = KindMask(kinds);
    int64_t total = 0;
    for (int32_t kind = 1; kind <= 3; ++kind)
        if (Selected(mask, kind))
        {
            const List& list = *GetPending(kind);
            std::vector<BundleInfo*> entries;
            for (const sys::Ref<BundleInfo>& entry : list)
                entries.push_back(entry.Get());
            total += BundleCache::TotalSize(entries.data(), int32_t(entries.size()));
        }
    return total;
}
} // namespace game
