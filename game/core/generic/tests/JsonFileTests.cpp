#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/File/FileFaultInjection.h"
#include "Runtime/File/FileUtilities.h"
#include "game/core/generic/JsonFile.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace
{
class SaveData : public sys::Object
{
    BRUME_SCRIPT_CLASS(SaveData, sys::Object)
public:
    int32_t level = 0;
    sys::Ref<sys::String> name;
};

std::string Text(sys::String* s)
{
    if (s == nullptr)
        return "<null>";
    std::string out;
    for (int32_t i = 0; i < s->Length(); ++i)
        out += static_cast<char>(s->Chars()[i]);
    return out;
}

std::string Read(const std::string& path)
{
    core::string bytes;
    if (!ReadAllBytes(path.c_str(), bytes))
        return "<missing>";
    return std::string(bytes.c_str(), bytes.size());
}

sys::Ref<SaveData> Make(int32_t level, const char* name)
{
    auto data = sys::New<SaveData>();
    data->level = level;
    data->name = sys::String::NewUTF8(name);
    return data;
}

// The engine's file system is up (the test environment); each test writes
// into a fresh scratch folder on disk.
class JsonFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/brume-json-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Scratch = pattern;
    }
    void TearDown() override
    {
        ResetFileFaults();
        DeleteFileOrDirectoryRecursive(m_Scratch.c_str());
    }
    std::string Scratch(const std::string& name) const { return m_Scratch + "/" + name; }
    std::string m_Scratch;
};
} // namespace

BRUME_SCRIPT_CLASS_IMPL(SaveData, "GameGenericTests.dll", "", [](sys::ClassBuilder<SaveData>& c) {
    c.Field("level", &SaveData::level).Field("name", &SaveData::name);
})

TEST_F(JsonFileTest, SavesIntoAMissingFolderAndReadsBack)
{
    const std::string folder = Scratch("saves/slot1");
    ASSERT_TRUE(game::JsonFile::SaveJson(Make(12, "Aces").Get(), folder.c_str(), "data.json"));
    const std::string text = Read(folder + "/data.json");
    EXPECT_FALSE(IsFileOrDirectoryCreated((folder + "/data.json.tmp").c_str()));
    sys::Ref<SaveData> back = game::JsonFile::FromJson<SaveData>(text.c_str());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->level, 12);
    EXPECT_EQ(Text(back->name.Get()), "Aces");
}

TEST_F(JsonFileTest, AFailedWriteKeepsTheOldFile)
{
    const std::string folder = Scratch("saves");
    ASSERT_TRUE(game::JsonFile::SaveJson(Make(1, "old").Get(), folder.c_str(), "data.json"));
    const std::string before = Read(folder + "/data.json");
    for (FileOperation failing : {FileOperation::Write, FileOperation::Move})
    {
        FailNthFileOperation(failing, 1);
        EXPECT_FALSE(game::JsonFile::SaveJson(Make(2, "new").Get(), folder.c_str(), "data.json"));
        ResetFileFaults();
        EXPECT_EQ(Read(folder + "/data.json"), before);
        EXPECT_FALSE(IsFileOrDirectoryCreated((folder + "/data.json.tmp").c_str()));
    }
    // A folder that cannot be made (a file stands in the way).
    ASSERT_TRUE(WriteBytesToFile("x", 1, Scratch("blocked").c_str()));
    EXPECT_FALSE(game::JsonFile::SaveJson(Make(3, "x").Get(), Scratch("blocked/sub").c_str(), "data.json"));
}

TEST_F(JsonFileTest, FromJsonRaisesForTextWithoutAnObject)
{
    for (const char* text : {"", "not json", "[1, 2]"})
    {
        SCOPED_TRACE(text);
        EXPECT_THROW(game::JsonFile::FromJson<SaveData>(text), sys::ScriptException);
    }
    EXPECT_THROW(game::JsonFile::FromJson<SaveData>(nullptr), sys::ScriptException);
}
