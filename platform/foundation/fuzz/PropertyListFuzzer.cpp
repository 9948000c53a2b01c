// Any bytes as an Info.plist: the reader accepts a dictionary or refuses the
// text, and never reads outside it, throws or leaks.

#include <cstddef>
#include <cstdint>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSPropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NSMutableDictionary strings;
    ParsePropertyListStrings(reinterpret_cast<const char*>(data), size, strings);
    NSValue value;
    ParsePropertyList(reinterpret_cast<const char*>(data), size, value);
    return 0;
}
