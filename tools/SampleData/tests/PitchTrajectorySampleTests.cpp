// The committed sample trajectory files are what the generator writes, and
// they load into the trajectory table with every sample pitch type in both
// lists.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "game/data/BallTables.h"
#include "tools/SampleData/PitchTrajectoryWriter.h"

TEST(SamplePitchTrajectories, CommittedFilesMatchTheGeneratorAndLoad)
{
    game::BallTrajectoryTable table;
    for (int file = 1; file <= 2; ++file)
    {
        const char* name = file == 1 ? game::BallTrajectoryTable::kFirstFile : game::BallTrajectoryTable::kSecondFile;
        std::ifstream in(std::string(BRUME_SAMPLE_MASTER_DATA) + "/" + name + ".txt", std::ios::binary);
        std::stringstream committed;
        committed << in.rdbuf();
        const std::string generated = SamplePitchTrajectoryFile(file);
        EXPECT_EQ(committed.str(), generated) << name;
        ASSERT_TRUE(table.LoadBytes(file == 2, name, generated.data(), generated.size()));
        EXPECT_EQ(table.GetRows(file == 2).size(), 40u);
    }
}
