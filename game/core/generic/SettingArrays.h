#pragma once
// Copies of the stadium settings' fixed-length arrays, and the upgrade of an
// older seven-element layout to eight. A copy that would run past an array
// is refused before anything is written (IndexOutOfRangeException), so a
// refused copy never leaves the destination half-written.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "game/core/generic/List.h"

namespace game
{
struct SettingArrays
{
    // When the source has the expected length, the destination's every
    // element is copied from it (a destination longer than the source is
    // refused); false, destination untouched, for another source length.
    template <int32_t Expected, class T>
    static bool CopyIfExpectedLength(const dynamic_array<T>* src, dynamic_array<T>* dst)
    {
        if (src == nullptr || dst == nullptr)
            RaiseNullReference();
        if (src->size() != size_t(Expected))
            return false;
        if (dst->size() > src->size())
            RaiseArrayIndexOutOfRange();
        for (size_t i = 0; i < dst->size(); ++i)
            (*dst)[i] = (*src)[i];
        return true;
    }

    template <class T>
    static bool CopyExact18(const dynamic_array<T>* src, dynamic_array<T>* dst)
    {
        if (src == nullptr || dst == nullptr)
            RaiseNullReference();
        if (src->size() != 18)
            return false;
        if (dst->size() < 18)
            RaiseArrayIndexOutOfRange();
        for (size_t i = 0; i < 18; ++i)
            (*dst)[i] = (*src)[i];
        return true;
    }

    // [s0, s1, s2, value, s3, s4, s5, s6] into the destination's first eight
    // elements; false for a source that is not seven long.
    template <class T>
    static bool UpgradeSevenToEight(const dynamic_array<T>* src, dynamic_array<T>* dst, const T& value)
    {
        if (src == nullptr)
            RaiseNullReference();
        if (src->size() != 7)
            return false;
        if (dst == nullptr)
            RaiseNullReference();
        if (dst->size() < 8)
            RaiseArrayIndexOutOfRange();
        for (size_t i = 0; i < 3; ++i)
            (*dst)[i] = (*src)[i];
        (*dst)[3] = value;
        for (size_t i = 3; i < 7; ++i)
            (*dst)[i + 1] = (*src)[i];
        return true;
    }
};
} // namespace game
