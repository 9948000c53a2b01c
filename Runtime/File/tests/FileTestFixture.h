#pragma once

// Shared set-up of the file tests: the process-wide file system exists, and
// each test gets a fresh scratch folder on disk.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/File/FileFaultInjection.h"
#include "Runtime/File/VirtualFileSystem.h"

class FileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VirtualFileSystem::Create();
        char pattern[] = "/tmp/brume-file-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Scratch = pattern;
    }
    void TearDown() override
    {
        ResetFileFaults();
        std::string command = "rm -rf '" + m_Scratch + "'";
        ASSERT_EQ(system(command.c_str()), 0);
        VirtualFileSystem::Destroy();
    }
    // A path inside the scratch folder.
    std::string Scratch(const std::string& name) const { return m_Scratch + "/" + name; }

    std::string m_Scratch;
};
