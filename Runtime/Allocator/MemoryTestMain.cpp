// main() of the test executables: the memory manager is set up as the engine
// start does, so tests run on the engine's allocators (and the sanitizers see
// the system blocks behind them) rather than on the pre-start fallback heap.
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"

int main(int argc, char** argv)
{
    InitializeMemory();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
