#include "game/core/generic/List.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace game
{
void RaiseListIndexOutOfRange()
{
    sys::RaiseNew("System", "ArgumentOutOfRangeException",
                  "Index was out of range. Must be non-negative and less than the size of the collection.");
}

void RaiseNullReference()
{
    sys::ThrowNullReference();
}

void RaiseArrayIndexOutOfRange()
{
    sys::RaiseNew("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
}
} // namespace game
