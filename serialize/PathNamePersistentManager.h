#pragma once
// The persistent manager that knows files by their path names, matched
// without regard to ASCII letter case; the spelling first given is kept and
// used to open the file.
#include <map>

#include "serialize/PersistentManager.h"

class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(MemLabelId label);
    ~PathNamePersistentManager() override;

    int32_t IndexOfFileReference(const ExternalFileReference& reference, bool create) override;
    int32_t IndexOfPath(const core::string& path, bool create) override;
    core::string PathOfIndex(int32_t index) override;
    ExternalFileReference FileReferenceOfIndex(int32_t index) override;

private:
    std::map<core::string, int32_t> m_PathToIndex; // lower-cased path -> index
    dynamic_array<core::string> m_Paths;
};
