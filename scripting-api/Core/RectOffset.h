#pragma once
// BrumeEngine.RectOffset: a handle on a native record of four integer insets
// (left, right, top, bottom). A wrapper either owns its record (made by its
// constructor, freed once when the wrapper is finalized) or borrows one that
// its owner keeps (a GUI style's border, margin, padding, overflow) and never
// frees it.
#include <cstdint>

#include "platform/scripting-runtime/ScriptCorlib.h"

namespace BrumeEngine
{
class RectOffset : public sys::Object
{
    BRUME_SCRIPT_CLASS(RectOffset, sys::Object)
public:
    // Owning: a zeroed record; the four-value form sets left, right, top and
    // bottom in this order.
    RectOffset();
    RectOffset(int32_t left, int32_t right, int32_t top, int32_t bottom);
    // Borrowing: `owner` keeps the record at `source` alive, and this wrapper
    // keeps `owner`. An owner that caches its wrappers makes a cycle, which
    // the runtime does not collect: it drops them when it is released.
    RectOffset(sys::Object* owner, intptr_t source);
    // The finalizer: frees an owned record.
    ~RectOffset() override;

    // Frees the record once; a borrowed record is never freed.
    void Destroy();
    sys::String* ToString();

    int32_t get_left();
    void set_left(int32_t value);
    int32_t get_right();
    void set_right(int32_t value);
    int32_t get_top();
    void set_top(int32_t value);
    int32_t get_bottom();
    void set_bottom(int32_t value);
    int32_t get_horizontal();
    int32_t get_vertical();

    intptr_t m_NativeOffset = 0; // the handle field the engine reads
    sys::Ref<sys::Object> m_Owner;
};
} // namespace BrumeEngine
