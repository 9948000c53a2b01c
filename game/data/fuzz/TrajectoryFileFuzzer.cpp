// Any bytes as a pitch-trajectory data file: read into both lists as a
// load does. A malformed file is refused with an error; nothing may crash,
// read out of bounds, allocate from an unchecked count or leak.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "game/data/BallTables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialized = [] {
        InitializeMemory();
        return true;
    }();
    (void)initialized;
    std::vector<game::TrajectoryRow> rows;
    game::TrajectoryFileReader reader("fuzz", data, size);
    reader.Read(rows);
    return 0;
}
