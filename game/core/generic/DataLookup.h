#pragma once
// Lookups over the game's data objects: items by id, lists rebuilt into one
// item per cell of a small four-dimensional grid, and slot tests.
#include <cstdint>
#include <functional>

#include "game/core/generic/ItemId.h"
#include "game/core/generic/List.h"
#include "game/presentation/PackedCellKey.h"

namespace game
{
struct DataLookup
{
    // The first item with the id; null when none (or no sequence). A null
    // item on the way raises NullReferenceException.
    template <class T>
    static T* FindById(int32_t id, List<sys::Ref<T>>* items)
    {
        if (items == nullptr)
            return nullptr;
        for (const sys::Ref<T>& item : *items)
        {
            if (!item)
                RaiseNullReference();
            if (ItemIdOf(*item) == id)
                return item.Get();
        }
        return nullptr;
    }
    template <class T, class Holder>
    static T* FindById(const Holder* holder, List<sys::Ref<T>>* items)
    {
        if (holder == nullptr)
            RaiseNullReference();
        return FindById<T>(ItemIdOf(*holder), items);
    }

    // One item per cell of the grid `size` (each extent at least 1), keyed by
    // the cell's packed key, in key order (d innermost). Items already in the
    // list are reused; missing cells come from the factory (a null result
    // leaves the cell out); items outside the grid are dropped. False, with
    // the list untouched, without a factory; else whether the new list holds
    // an item. A null list raises NullReferenceException.
    template <class T>
    static bool RebuildCells(PackedCellKey size, sys::Ref<List<sys::Ref<T>>>& list,
                             const std::function<sys::Ref<T>(int32_t)>& factory)
    {
        if (!factory)
            return false;
        if (!list)
            RaiseNullReference();
        const int32_t a = size.A() > 1 ? size.A() : 1, b = size.B() > 1 ? size.B() : 1;
        const int32_t c = size.C() > 1 ? size.C() : 1, d = size.D() > 1 ? size.D() : 1;
        auto rebuilt = NewList<sys::Ref<T>>(a * b * c * d);
        for (int32_t i = 0; i < a; ++i)
            for (int32_t j = 0; j < b; ++j)
                for (int32_t k = 0; k < c; ++k)
                    for (int32_t l = 0; l < d; ++l)
                    {
                        const int32_t key = PackedCellKey::Pack(i, j, k, l);
                        sys::Ref<T> item = FindById<T>(key, list.Get());
                        if (!item)
                            item = factory(key);
                        if (item)
                            rebuilt->Add(item);
                    }
        list = rebuilt;
        return list->Count() > 0;
    }

    // False for no array or an index at or past its length; a negative index
    // raises IndexOutOfRangeException as an array read would.
    template <class T>
    static bool HasElementAt(const dynamic_array<sys::Ref<T>>* array, int32_t index)
    {
        if (array == nullptr || (index >= 0 && size_t(index) >= array->size()))
            return false;
        if (index < 0)
            RaiseArrayIndexOutOfRange();
        return (*array)[size_t(index)] != nullptr;
    }
    template <class T>
    static bool IsValidIndex(List<sys::Ref<T>>* list, int32_t index)
    {
        if (list == nullptr || index < 0 || index >= list->Count())
            return false;
        return (*list)[index] != nullptr;
    }
};
} // namespace game
