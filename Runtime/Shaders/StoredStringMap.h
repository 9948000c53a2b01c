#pragma once
// A stored "map": a count, then the "pair" elements, with no align step
// after it. Maps keyed by strings are read into a sorted array
// (SortKeepFirst): keys compare byte by byte over the shorter length, then
// the shorter first; of two equal keys the one read first stays.
#include <algorithm>

#include "Runtime/Containers/StringOrder.h"
#include "Runtime/Containers/dynamic_array.h"

template<class Pair>
struct StoredStringMap
{
    static const char* GetTypeString() { return "map"; }
    dynamic_array<Pair> pairs;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(pairs, 0);
    }
};

template<class Pair>
void SortKeepFirst(dynamic_array<Pair>& pairs)
{
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Pair& a, const Pair& b) { return StoredKeyLess(a.first, b.first); });
    Pair* end = std::unique(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
        return !StoredKeyLess(a.first, b.first) && !StoredKeyLess(b.first, a.first);
    });
    pairs.resize(size_t(end - pairs.begin()));
}

// Transfers `pairs` as a stored map named `name`, sorting after a read.
template<class TransferFunction, class Pair>
void TransferStoredStringMap(TransferFunction& transfer, dynamic_array<Pair>& pairs, const char* name)
{
    StoredStringMap<Pair> stored;
    stored.pairs.swap(pairs);
    transfer.Transfer(stored, name);
    stored.pairs.swap(pairs);
    if constexpr (TransferFunction::IsReading())
        SortKeepFirst(pairs);
}
