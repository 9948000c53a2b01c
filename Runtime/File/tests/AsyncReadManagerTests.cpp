#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/tests/FileTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class AsyncReadTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        AsyncReadManager::Create();
    }
    void TearDown() override
    {
        AsyncReadManager::Destroy();
        FileSystemTest::TearDown();
    }
    std::string WriteFile(const std::string& name, const std::string& content)
    {
        const std::string path = Scratch(name);
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    static void Prepare(AsyncReadCommand& command, const std::string& path, void* buffer, uint64_t offset, uint64_t size)
    {
        command.path = path.c_str();
        command.buffer = buffer;
        command.offset = offset;
        command.size = size;
    }
};

TEST_F(AsyncReadTest, EleventhFileEvictsTheLeastRecentlyUsed)
{
    AsyncReadFileCache cache;
    std::vector<std::string> paths;
    for (int i = 0; i < 11; ++i)
        paths.push_back(WriteFile("f" + std::to_string(i), "x"));
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(nullptr, cache.OpenCached(paths[i].c_str()));
    // Using the first again makes the second the least recently used.
    File* first = cache.OpenCached(paths[0].c_str());
    EXPECT_EQ(first, cache.OpenCached(paths[0].c_str()));
    ASSERT_NE(nullptr, cache.OpenCached(paths[10].c_str()));
    EXPECT_TRUE(cache.IsOpen(paths[0].c_str()));
    EXPECT_FALSE(cache.IsOpen(paths[1].c_str()));
    EXPECT_TRUE(cache.IsOpen(paths[10].c_str()));
    cache.Close(paths[10].c_str());
    EXPECT_FALSE(cache.IsOpen(paths[10].c_str()));

    AsyncReadFileCache plain;
    for (int i = 0; i < 11; ++i)
        plain.OpenCached(paths[i].c_str());
    EXPECT_FALSE(plain.IsOpen(paths[0].c_str()));
    EXPECT_TRUE(plain.IsOpen(paths[1].c_str()));
}

TEST_F(AsyncReadTest, MissingFileFailsWithOneLogLine)
{
    const std::string missing = Scratch("missing.bin");
    char buffer[4];
    for (bool queued : {true, false})
    {
        SCOPED_TRACE(queued ? "queued" : "synchronous");
        AsyncReadCommand command;
        Prepare(command, missing, buffer, 0, 4);
        LogCapture log;
        if (queued)
        {
            AsyncReadRequest(command);
            AsyncReadWaitDone(command);
        }
        else
            AsyncReadSyncRequest(command);
        EXPECT_EQ(AsyncReadCommand::kFailed, command.status);
        EXPECT_EQ(1u, log.Count());
        EXPECT_EQ(1u, log.Count("Could not open file " + missing + " for read"));
    }
}

TEST_F(AsyncReadTest, ReadsRangesShortReadsAndSkips)
{
    const std::string path = WriteFile("data.bin", "0123456789");
    struct Case
    {
        const char* what;
        uint64_t offset, size;
        int32_t skip;
        int32_t status;
        const char* expected;
    };
    static const Case kCases[] = {
        {"middle", 2, 4, 0, AsyncReadCommand::kDone, "2345"},
        {"up to the end", 6, 4, 0, AsyncReadCommand::kDone, "6789"},
        {"short read", 8, 4, 0, AsyncReadCommand::kFailed, nullptr},
        {"skipped", 0, 4, 1, AsyncReadCommand::kFailed, nullptr},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        char buffer[8] = {};
        AsyncReadCommand command;
        Prepare(command, path, buffer, c.offset, c.size);
        command.skip = c.skip;
        AsyncReadRequest(command);
        AsyncReadWaitDone(command);
        EXPECT_EQ(c.status, command.status);
        if (c.expected != nullptr)
        {
            EXPECT_EQ(std::string(c.expected), std::string(buffer, c.size));
        }
        // Waiting again on a completed command returns at once.
        AsyncReadWaitDone(command);
    }
}

TEST_F(AsyncReadTest, ProducersOnSeveralThreads)
{
    std::string content;
    for (int i = 0; i < 4096; ++i)
        content.push_back(char('a' + i % 26));
    std::vector<std::string> paths;
    for (int f = 0; f < 3; ++f)
        paths.push_back(WriteFile("shared" + std::to_string(f), content));
    std::atomic<int> wrong{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
        producers.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
            {
                char buffer[16];
                AsyncReadCommand command;
                const uint64_t offset = uint64_t((t * 50 + i) * 13 % 4000);
                Prepare(command, paths[i % 3], buffer, offset, sizeof(buffer));
                AsyncReadRequest(command);
                AsyncReadWaitDone(command);
                if (command.status != AsyncReadCommand::kDone || std::memcmp(buffer, content.data() + offset, sizeof(buffer)) != 0)
                    ++wrong;
            }
        });
    for (std::thread& t : producers)
        t.join();
    EXPECT_EQ(0, wrong.load());
}

TEST_F(AsyncReadTest, DestroyFailsQueuedCommandsAndWakesWaiters)
{
    // The worker is held while commands queue up, and let go only once
    // destruction has asked it to quit: the commands are still queued then.
    const std::string path = WriteFile("data.bin", "abcd");
    char first[4], second[4];
    AsyncReadCommand queued, waitedFor;
    Prepare(queued, path, first, 0, 4);
    Prepare(waitedFor, path, second, 0, 4);
    AsyncReadManager::HoldWorkerForTests(true);
    AsyncReadRequest(queued);
    AsyncReadRequest(waitedFor);
    std::thread waiter([&] { AsyncReadWaitDone(waitedFor); });
    std::thread destroyer([] { AsyncReadManager::Destroy(); });
    while (AsyncReadManager::Exists())
        std::this_thread::yield();
    AsyncReadManager::HoldWorkerForTests(false);
    destroyer.join();
    waiter.join();

    EXPECT_EQ(AsyncReadCommand::kFailed, queued.status);
    EXPECT_EQ(AsyncReadCommand::kFailed, waitedFor.status);
    // Without a manager a request is read at once.
    AsyncReadRequest(queued);
    EXPECT_EQ(AsyncReadCommand::kDone, queued.status);
    EXPECT_EQ(std::string("abcd"), std::string(first, 4));
}
}
