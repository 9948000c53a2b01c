#include "tools/SampleData/SampleResources.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "game/data/BallTables.h"
#include "tools/SampleData/PitchTrajectoryWriter.h"

// Built-in resources only: the content server is never asked.
const char kSampleDownloadConfig[] =
    R"({"baseUrl":"https://localhost/sample/","secondAddress":"","mode":0,"verbose":false,"showDetails":false})";
const char kSampleServerConfig[] =
    R"({"server":"local","servers":[{"name":"local","host":"127.0.0.1","port":"7000"}]})";

namespace
{
const char kConfigFolder[] = "Config/";
const char kTablesFolder[] = "Tables/";
const char kTableExtension[] = ".txt";

void Add(std::vector<SampleResource>& resources, const std::string& folder, const std::string& name, std::string bytes)
{
    resources.push_back(SampleResource{folder + name, name, std::move(bytes)});
}
} // namespace

bool CollectSampleResources(const char* masterDataFolder, std::vector<SampleResource>& resources)
{
    resources.clear();
    Add(resources, kConfigFolder, "download_config", kSampleDownloadConfig);
    Add(resources, kConfigFolder, "server_config", kSampleServerConfig);
    for (int file = 1; file <= 2; ++file)
        Add(resources, kTablesFolder,
            file == 1 ? game::BallTrajectoryTable::kFirstFile : game::BallTrajectoryTable::kSecondFile,
            SamplePitchTrajectoryFile(file));

    std::error_code error;
    std::filesystem::directory_iterator entries(masterDataFolder, error);
    if (error)
    {
        fprintf(stderr, "Sample data: cannot read %s: %s\n", masterDataFolder, error.message().c_str());
        return false;
    }
    for (const std::filesystem::directory_entry& entry : entries)
    {
        const std::filesystem::path& path = entry.path();
        const std::string name = path.stem().string();
        if (!entry.is_regular_file() || path.extension() != kTableExtension ||
            name == game::BallTrajectoryTable::kFirstFile || name == game::BallTrajectoryTable::kSecondFile)
            continue;
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof())
        {
            fprintf(stderr, "Sample data: cannot read %s\n", path.c_str());
            return false;
        }
        Add(resources, kTablesFolder, name, std::move(bytes));
    }
    // Directory order varies: the file must not.
    std::sort(resources.begin(), resources.end(),
              [](const SampleResource& a, const SampleResource& b) { return a.path < b.path; });
    return true;
}
