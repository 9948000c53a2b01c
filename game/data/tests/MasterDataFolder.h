#pragma once
// A temporary master-data folder for the table tests: tables written into it
// are found by name through the resource cache until it goes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/File/FileUtilities.h"
#include "game/core/base/GameLog.h"
#include "game/core/base/ResourceCache.h"

namespace gametest
{
class MasterDataFolder
{
public:
    MasterDataFolder()
    {
        char pattern[] = "/tmp/brume-master-data-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            m_Folder = pattern;
        EXPECT_FALSE(m_Folder.empty());
        game::ResourceCache::get_Instance()->set_MasterDataFolder(m_Folder.c_str());
        game::GameLogBuffer::get_Instance()->Clear();
    }
    ~MasterDataFolder()
    {
        game::ResourceCache::get_Instance()->set_MasterDataFolder("");
        game::GameLogBuffer::get_Instance()->Clear();
        if (!m_Folder.empty())
            DeleteFileOrDirectoryRecursive(m_Folder.c_str());
    }
    MasterDataFolder(const MasterDataFolder&) = delete;
    MasterDataFolder& operator=(const MasterDataFolder&) = delete;

    void Write(const char* table, const std::string& text) const
    {
        ASSERT_TRUE(WriteBytesToFile(text.data(), text.size(), (m_Folder + "/" + table + ".txt").c_str()));
    }
    const std::string& Path() const { return m_Folder; }

private:
    std::string m_Folder;
};

struct LogLine
{
    int32_t level;
    std::string text;
};

inline std::vector<LogLine> GameLogLines()
{
    std::vector<LogLine> lines;
    for (const game::GLog& record : *game::GameLogBuffer::get_Instance()->get_Records())
        lines.push_back({record.level, std::string(record.text.c_str(), record.text.size())});
    return lines;
}

inline void ClearGameLog()
{
    game::GameLogBuffer::get_Instance()->Clear();
}

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}
} // namespace gametest
