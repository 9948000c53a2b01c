// Writes the sample bundle's generated data files into the folder named
// first on the command line (the bundle's "Data" folder), with the master
// tables of the folder named second as built-in resources.
#include <cstdio>

#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/Player.h"
#include "tools/SampleData/SampleDataWriter.h"

int main(int argc, char* argv[])
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: %s <data folder> <master-data folder>\n", argc > 0 ? argv[0] : "make_sample_data");
        return 2;
    }
    PlayerRuntimeInitCore();
    InitializeEngine();
    const bool written = WriteSampleData(argv[1], argv[2]);
    CleanupEngine();
    CleanupEngineServices();
    PlayerRuntimeCleanupCore();
    return written ? 0 : 1;
}
