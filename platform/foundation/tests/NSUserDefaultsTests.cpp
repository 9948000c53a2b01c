#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "platform/foundation/NSSearchPath.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/tests/TemporaryFolder.h"

namespace
{
NSUserDefaults::Value Get(const NSUserDefaults& defaults, const char* key)
{
    NSUserDefaults::Value value;
    EXPECT_TRUE(defaults.ObjectForKey(key, value)) << key;
    return value;
}

TEST(NSUserDefaults, ValuesKeepTheirTypeAcrossInstances)
{
    TemporaryFolder folder;
    const std::string path = folder.Join("Library/Preferences/app.prefs");
    // Every byte that the file format escapes, a NUL included.
    const std::string awkward = std::string("tab\there\nline\\slash\r\x01 end\0z", 27);
    {
        NSUserDefaults defaults(path);
        defaults.SetInteger("int", -9007199254740993LL);
        defaults.SetFloat("float", 0.1f);
        defaults.SetDouble("double", 0.1);
        defaults.SetString("string", "caf\xc3\xa9");
        defaults.SetString(awkward, awkward);
        defaults.SetString("gone", "x");
        defaults.RemoveObjectForKey("gone");
        ASSERT_TRUE(defaults.Synchronize());
    }
    NSUserDefaults reread(path);
    NSUserDefaults::Value value = Get(reread, "int");
    EXPECT_EQ(value.objCType, 'q');
    EXPECT_EQ(value.integer, -9007199254740993LL);
    value = Get(reread, "float");
    EXPECT_EQ(value.objCType, 'f');
    EXPECT_EQ(float(value.real), 0.1f);
    value = Get(reread, "double");
    EXPECT_EQ(value.objCType, 'd');
    EXPECT_EQ(value.real, 0.1);
    value = Get(reread, "string");
    EXPECT_TRUE(value.isString);
    EXPECT_EQ(value.string, "caf\xc3\xa9");
    NSUserDefaults::Value exact;
    ASSERT_TRUE(reread.ObjectForKey(awkward, exact));
    EXPECT_EQ(exact.string, awkward);
    EXPECT_FALSE(reread.ObjectForKey("gone", value));

    // The store was replaced in one step: no temporary file is left behind.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Join("Library/Preferences")))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);
}

TEST(NSUserDefaults, MalformedLinesAreSkipped)
{
    TemporaryFolder folder;
    const std::string path = folder.Write("app.prefs",
                                          "brume-user-defaults 1\n"
                                          "q\tgood\t42\n"
                                          "q\toverflow\t99999999999999999999\n"
                                          "q\ttrailing\t12x\n"
                                          "f\tnotanumber\t\n"
                                          "s\tbadescape\t\\q\n"
                                          "s\tcutescape\t\\x4\n"
                                          "z\tunknown\t1\n"
                                          "no tabs at all\n"
                                          "s\tlast\tok");
    NSUserDefaults defaults(path);
    NSUserDefaults::Value value;
    EXPECT_EQ(Get(defaults, "good").integer, 42);
    EXPECT_EQ(Get(defaults, "last").string, "ok");
    for (const char* key : {"overflow", "trailing", "notanumber", "badescape", "cutescape", "unknown"})
        EXPECT_FALSE(defaults.ObjectForKey(key, value)) << key;

    // A file of another format is not read at all.
    const std::string other = folder.Write("other.prefs", "q\tgood\t42\n");
    EXPECT_FALSE(NSUserDefaults(other).ObjectForKey("good", value));
}

TEST(ReadWholeFile, RegularFilesUpToTheLimitOnly)
{
    TemporaryFolder folder;
    folder.Write("five", "12345");
    folder.Write("sub/inner", "x");
    ASSERT_EQ(mkfifo(folder.Join("pipe").c_str(), 0600), 0);
    struct Case
    {
        const char* name;
        uint64_t maxBytes;
        FileReadResult result;
        const char* text;
    };
    static const Case kCases[] = {
        {"five", 5, FileReadResult::Read, "12345"},
        {"five", 4, FileReadResult::Unreadable, ""},
        {"sub", 100, FileReadResult::Missing, ""}, // a folder
        {"pipe", 100, FileReadResult::Missing, ""}, // must not wait for a writer
        {"absent", 100, FileReadResult::Missing, ""},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::string text = "stale";
        EXPECT_EQ(ReadWholeFile(folder.Join(c.name), c.maxBytes, text), c.result);
        EXPECT_EQ(text, c.text);
    }
}
} // namespace
