// Writes the sample bundle's generated data files into the folder named on
// the command line (the bundle's "Data" folder).
#include <cstdio>
#include <string>

#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/Player.h"
#include "tools/SampleData/PitchTrajectoryWriter.h"
#include "tools/SampleData/SampleDataWriter.h"

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: %s <data folder>\n", argc > 0 ? argv[0] : "make_sample_data");
        return 2;
    }
    PlayerRuntimeInitCore();
    InitializeEngine();
    const bool written =
        WriteSampleData(argv[1]) && WritePitchTrajectoryFiles((std::string(argv[1]) + "/MasterData").c_str());
    CleanupEngine();
    CleanupEngineServices();
    PlayerRuntimeCleanupCore();
    return written ? 0 : 1;
}
