#pragma once
// The sample bundle's built-in resources: text assets listed by the resource
// manager of "globalgamemanagers". The download configuration (mode 0, built-in
// resources only), the server configuration and every master table under
// "Tables" (the kind-5 folder), read from the committed master-data folder
// except the pitch-trajectory files, which the generator makes.
#include <string>
#include <vector>

struct SampleResource
{
    std::string path;  // as a load names it, e.g. "Tables/text_main"
    std::string name;  // the asset's name: the path's last piece
    std::string bytes;
};

// Sorted by path; false, with the cause on stderr, when the folder cannot be
// read.
bool CollectSampleResources(const char* masterDataFolder, std::vector<SampleResource>& resources);

extern const char kSampleDownloadConfig[];
extern const char kSampleServerConfig[];
