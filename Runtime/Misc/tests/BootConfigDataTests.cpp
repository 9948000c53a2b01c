#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/BootConfigData.h"
#include "Runtime/Misc/tests/BootConfigContents.h"
#include "platform/foundation/tests/TemporaryFolder.h"

namespace
{
using Entries = BootConfigEntries;

Entries Contents(const BootConfigData& store)
{
    return BootConfigContents(store);
}

// The file text first, then the launch arguments replacing the file's values
// for every key they name.
TEST(BootConfigData, FileThenLaunchArguments)
{
    struct Case
    {
        const char* name;
        const char* text;
        std::vector<const char*> arguments;
        Entries expected;
    };
    static const Case kCases[] = {
        // blanks around keys and values go, blanks inside stay
        {"blanks", "a = b  \na b=c\nx=b c\n\t indented=1", {}, {{"a", {"b"}}, {"a b", {"c"}}, {"x", {"b c"}}, {"indented", {"1"}}}},
        {"repeated key", "k=1\nk=2", {}, {{"k", {"1", "2"}}}},
        {"flag and empty value", "flag\nx=1\nkey=\n=v", {}, {{"flag", {}}, {"x", {"1"}}, {"key", {""}}, {"", {"v"}}}},
        {"further '=' are value", "a=b=c", {}, {{"a", {"b=c"}}}},
        {"no comments", "# note=1", {}, {{"# note", {"1"}}}},
        {"carriage returns and empty lines", "a=1\r\n\r\nb=2\r\n\r\n\n", {"-c"}, {{"a", {"1"}}, {"b", {"2"}}, {"c", {}}}},
        {"keys fold case", "FORCE-GFX-MT=1\nforce-gfx-mt=2", {}, {{"FORCE-GFX-MT", {"1", "2"}}}},
        {"empty file", "", {"-force-gfx-st"}, {{"force-gfx-st", {}}}},
        // launch arguments replace the file's values for the keys they name
        {"argument replaces file value",
         "max-num-loops-no-job-before-going-idle=10\nother=1",
         {"-max-num-loops-no-job-before-going-idle", "3"},
         {{"max-num-loops-no-job-before-going-idle", {"3"}}, {"other", {"1"}}}},
        {"argument without value clears the file's", "x=1", {"-X"}, {{"x", {}}}},
        {"negative numbers and '-' are values", "", {"-x", "-5", "-", "a"}, {{"x", {"-5", "-", "a"}}}},
        {"values before the first key", "", {"loose", "-k", "v"}, {{"", {"loose"}}, {"k", {"v"}}}},
        {"two dashes keep one", "", {"--long", "1"}, {{"-long", {"1"}}}},
        {"null argument", "", {"-k", nullptr}, {{"k", {}}}},
        {"new key from arguments goes last", "a=1", {"-b", "2", "-a", "3", "4"}, {{"a", {"3", "4"}}, {"b", {"2"}}}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        BootConfigData store;
        store.InitFromText(c.arguments.data(), int(c.arguments.size()), c.text);
        EXPECT_EQ(Contents(store), c.expected);
    }
}

TEST(BootConfigData, TypedReads)
{
    BootConfigData store;
    const char* arguments[] = {"-force-gfx-st"};
    store.InitFromText(arguments, 1, "k=1\nk=2\nflag\nkey=\nmaybe=perhaps\nhuge=99999999999\nlow=-2147483648\nnum= 42abc");

    struct Case
    {
        const char* key;
        bool boolValue;   // read with default false
        int intValue;     // read with default 7
    };
    static const Case kCases[] = {
        {"k", true, 1},             // the first value counts
        {"flag", true, 7},          // present without value
        {"key", true, 7},           // empty value
        {"force-gfx-st", true, 7},  // from the launch arguments
        {"maybe", false, 7},        // neither word nor number
        {"huge", false, 7},         // past the int range: refused, not wrapped
        {"low", false, INT_MIN},
        {"num", false, 42},
        {"absent", false, 7},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(BootConfigOption(store, c.key, 0).GetBool(), c.boolValue);
        EXPECT_EQ(BootConfigOption(store, c.key, 7).GetInt(), c.intValue);
    }
    EXPECT_TRUE(BootConfigOption(store, "absent", 1).GetBool());
    EXPECT_EQ(BootConfigOption(store, "k", 0).GetInt(1), 2);
}

TEST(BootConfigData, ParseOptionValues)
{
    static const struct
    {
        const char* text;
        int expected; // default true (1), false (0) or the default (-1)
    } kBools[] = {
        {nullptr, 1}, {"", 1}, {"true", 1}, {"YES", 1}, {"1", 1}, {"On", 1},
        {"false", 0}, {"no", 0}, {"0", 0}, {"OFF", 0},
        {"truth", -1}, {" true", -1}, {"2", -1},
    };
    for (const auto& c : kBools)
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        if (c.expected < 0)
        {
            EXPECT_TRUE(ParseBoolOptionValue(c.text, true));
            EXPECT_FALSE(ParseBoolOptionValue(c.text, false));
        }
        else
        {
            EXPECT_EQ(ParseBoolOptionValue(c.text, !c.expected), c.expected == 1);
        }
    }

    static const struct
    {
        const char* text;
        int expected;
    } kInts[] = {
        {nullptr, -1}, {"", -1}, {"abc", -1}, {"-", -1}, {"+", -1},
        {"12", 12}, {"  \t\n-12", -12}, {"+7x", 7}, {"0", 0},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
        // past the int range
        {"2147483648", -1}, {"-2147483649", -1}, {"99999999999999999999999999", -1},
    };
    for (const auto& c : kInts)
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        EXPECT_EQ(ParseIntOptionValue(c.text, -1), c.expected);
    }
}

TEST(BootConfigData, FromFile)
{
    TemporaryFolder folder;
    const char* arguments[] = {"-b", "3"};

    // A missing file leaves the store as it was.
    BootConfigData store;
    store.Set("kept", "1");
    EXPECT_FALSE(store.InitFromFile(arguments, 2, folder.Join("missing").c_str()));
    EXPECT_EQ(Contents(store), (Entries{{"kept", {"1"}}}));
    // So does a folder.
    EXPECT_FALSE(store.InitFromFile(arguments, 2, folder.Path().c_str()));

    // Small files use a stack buffer, large ones the heap: both read whole.
    for (const size_t padding : {size_t(10), size_t(5000)})
    {
        SCOPED_TRACE(padding);
        const std::string path = folder.Write("boot.config", "a=1\n" + std::string(padding, '\n') + "b=2\nlast=x");
        ASSERT_TRUE(store.InitFromFile(arguments, 2, path.c_str()));
        EXPECT_EQ(Contents(store), (Entries{{"a", {"1"}}, {"b", {"3"}}, {"last", {"x"}}}));
    }

    // A NUL byte ends the text.
    const std::string path = folder.Write("nul.config", std::string("a=1\0b=2", 7));
    ASSERT_TRUE(store.InitFromFile(nullptr, 0, path.c_str()));
    EXPECT_EQ(Contents(store), (Entries{{"a", {"1"}}}));
}

// Many keys and many values of one key: filling the store took quadratic
// time (minutes here), and order and the replacing rule must hold.
TEST(BootConfigData, LargeStoresKeepOrderAndReplacingRule)
{
    constexpr int kFileKeys = 100000;
    constexpr int kArgumentKeys = 50000;
    std::string text;
    for (int i = 0; i < kFileKeys; ++i)
        text += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    for (int i = 0; i < kFileKeys; ++i)
        text += "many=" + std::to_string(i) + "\n";

    // Every other launch key names a file key (in upper case) and replaces its value.
    std::vector<std::string> argumentTexts;
    for (int i = 0; i < kArgumentKeys; ++i)
    {
        argumentTexts.push_back(i % 2 == 0 ? "-KEY" + std::to_string(i) : "-arg" + std::to_string(i));
        argumentTexts.push_back("v" + std::to_string(i));
    }
    std::vector<const char*> arguments;
    for (const std::string& argument : argumentTexts)
        arguments.push_back(argument.c_str());

    BootConfigData store;
    store.InitFromText(arguments.data(), int(arguments.size()), text.c_str());
    ASSERT_EQ(store.KeyCount(), kFileKeys + 1 + kArgumentKeys / 2);
    EXPECT_STREQ(store.KeyAt(0), "key0");
    EXPECT_STREQ(store.KeyAt(kFileKeys - 1), "key99999");
    EXPECT_STREQ(store.KeyAt(kFileKeys), "many");
    EXPECT_STREQ(store.KeyAt(kFileKeys + 1), "arg1");
    EXPECT_STREQ(store.KeyAt(store.KeyCount() - 1), "arg49999");
    EXPECT_STREQ(store.GetValue("key2", 0), "v2");
    EXPECT_EQ(store.GetValue("key2", 1), nullptr);
    EXPECT_STREQ(store.GetValue("key3", 0), "3");
    EXPECT_STREQ(store.GetValue("Key99999", 0), "99999");
    EXPECT_STREQ(store.GetValue("many", 0), "0");
    EXPECT_STREQ(store.GetValue("many", kFileKeys - 1), "99999");
    EXPECT_EQ(store.GetValue("many", kFileKeys), nullptr);
    for (int k = 0; k < store.KeyCount(); k += 997)
        EXPECT_TRUE(store.HasKey(store.KeyAt(k))) << store.KeyAt(k);
    EXPECT_FALSE(store.HasKey("key100000"));
}

// Anything but a regular file counts as missing; a pipe must not block the
// start waiting for a writer. A file past the size cap is refused and logged.
TEST(BootConfigData, FromFileRefusesPipesAndOversizedFiles)
{
    TemporaryFolder folder;
    BootConfigData store;
    store.Set("kept", "1");

    const std::string pipe = folder.Join("boot.config");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(store.InitFromFile(nullptr, 0, pipe.c_str()));
    EXPECT_FALSE(store.InitFromFile(nullptr, 0, "/dev/null"));
    EXPECT_EQ(Contents(store), (Entries{{"kept", {"1"}}}));

    const std::string largest = folder.Write("largest.config", "a=1\n" + std::string(BootConfigData::kMaxFileBytes - 4, '\n'));
    {
        LogCapture log;
        ASSERT_TRUE(store.InitFromFile(nullptr, 0, largest.c_str()));
        EXPECT_EQ(log.Count(), 0u);
    }
    EXPECT_EQ(Contents(store), (Entries{{"a", {"1"}}}));

    const std::string tooLarge = folder.Write("large.config", "b=1\n" + std::string(BootConfigData::kMaxFileBytes - 3, '\n'));
    LogCapture log;
    EXPECT_FALSE(store.InitFromFile(nullptr, 0, tooLarge.c_str()));
    EXPECT_EQ(Contents(store), (Entries{{"a", {"1"}}}));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_NE(log.Messages()[0].find("is too large (1048577 bytes, at most 1048576)"), std::string::npos)
        << log.Messages()[0];
}

TEST(BootConfigData, LoadBootConfigFillsTheProcessStore)
{
    TemporaryFolder folder;
    folder.Write("Data/boot.config", "wait-for-native-debugger=0\n");
    const char* arguments[] = {"-force-gfx-direct"};
    ASSERT_TRUE(LoadBootConfig(arguments, 1, "%s/%s/%s", folder.Path().c_str(), "Data", "boot.config"));
    EXPECT_FALSE(BootConfigOption("wait-for-native-debugger", 1).GetBool());
    EXPECT_TRUE(BootConfigOption("force-gfx-direct", 0).GetBool());

    // A path past the engine's 1039-character limit is used whole: cut to
    // 1039 characters it would name an existing file.
    std::string folders = folder.Path();
    while (1039 - folders.size() - 1 > 255)
        folders += "/" + std::string(200, 'd');
    std::filesystem::create_directories(folders);
    const std::string file = folders + "/" + std::string(1039 - folders.size() - 1, 'f');
    ASSERT_EQ(file.size(), 1039u);
    std::ofstream(file) << "cut=1\n";
    GetBootConfigData().Clear();
    EXPECT_FALSE(LoadBootConfig(arguments, 1, "%sx", file.c_str()));
    EXPECT_FALSE(GetBootConfigData().HasKey("cut"));
    GetBootConfigData().Clear();
}
} // namespace
