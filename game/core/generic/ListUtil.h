#pragma once
// Filtering with the game's item filter, and the exchange of two variables.
#include <functional>
#include <utility>

#include "game/core/generic/List.h"

namespace game
{
template <class T>
using ItemFilter = std::function<bool(const T&)>;

struct ListUtil
{
    // The items the filter keeps, or null when none is kept (never an empty
    // list); null for a null source. The count is read again after every
    // item, so a filter that shrinks the source ends the walk early. An empty
    // filter raises NullReferenceException at the first item.
    template <class T>
    static sys::Ref<List<T>> Where(List<T>* source, const ItemFilter<T>& filter)
    {
        if (source == nullptr)
            return nullptr;
        auto kept = NewList<T>();
        for (int32_t i = 0; i < source->Count(); ++i)
        {
            if (!filter)
                RaiseNullReference();
            // A copy: the filter may remove the item from the source.
            T item = (*source)[i];
            if (filter(item))
                kept->Add(item);
        }
        return kept->Count() > 0 ? kept : nullptr;
    }
};

struct ValueUtil
{
    template <class T>
    static void Swap(T& a, T& b)
    {
        T held = std::move(a);
        a = std::move(b);
        b = std::move(held);
    }
};
} // namespace game
