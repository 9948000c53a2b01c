#include <gtest/gtest.h>

#include <cstring>

#include "platform/foundation/tests/TemporaryFolder.h"
#include "platform/uikit/NSDataAsset.h"

namespace
{
TEST(NSDataAsset, NamesStayInsideTheCatalogue)
{
    TemporaryFolder folder;
    folder.Write("Assets/data/level1", "level one");
    folder.Write("Assets/empty", "");
    folder.Write("secret", "outside");
    const std::string catalog = folder.Join("Assets");

    struct Case
    {
        const char* name;
        const char* contents; // null: no asset
    };
    static const Case kCases[] = {
        {"data/level1", "level one"},
        {"empty", ""},
        {"missing", nullptr},
        {"data", nullptr}, // a folder is not an asset
        // names that would leave the catalogue or alias another name
        {"../secret", nullptr},
        {"data/../../secret", nullptr},
        {"..", nullptr},
        {"/etc/passwd", nullptr},
        {"data//level1", nullptr},
        {"./data/level1", nullptr},
        {"data/level1/", nullptr},
        {"", nullptr},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const auto asset = NSDataAsset::InitWithName(c.name, catalog);
        ASSERT_EQ(asset != nullptr, c.contents != nullptr);
        if (asset == nullptr)
            continue;
        ASSERT_EQ(asset->Length(), strlen(c.contents));
        if (asset->Length() > 0)
        {
            EXPECT_EQ(memcmp(asset->Bytes(), c.contents, asset->Length()), 0);
        }
    }
}
} // namespace
