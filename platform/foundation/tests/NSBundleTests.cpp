#include <gtest/gtest.h>

#include <cstring>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/tests/TemporaryFolder.h"

namespace
{
TEST(PropertyList, TopLevelStrings)
{
    struct Case
    {
        const char* text;
        bool ok;
        NSMutableDictionary strings;
    };
    static const Case kCases[] = {
        // the usual header, a string, a boolean and an array between them
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"x.dtd\">\n"
         "<plist version=\"1.0\"><dict>\n"
         "  <key>CFBundleIdentifier</key><string>com.example.game</string>\n"
         "  <!-- a comment <key>x</key> -->\n"
         "  <key>UIStatusBarHidden</key><true/>\n"
         "  <key>Orientations</key><array><string>a</string><dict><key>n</key><integer>1</integer></dict></array>\n"
         "  <key>CFBundleShortVersionString</key><string>1.2 &amp; &lt;3&gt;</string>\n"
         "  <key>Empty</key><string/>\n"
         "</dict></plist>",
         true,
         {{"CFBundleIdentifier", "com.example.game"}, {"CFBundleShortVersionString", "1.2 & <3>"}, {"Empty", ""}}},
        // a comment inside a key or a value is not part of its text
        {"<plist><dict><key>Na<!-- x -->me</key><string>a<!-- b > c -->d</string></dict></plist>",
         true,
         {{"Name", "ad"}}},
        // not a dictionary at the top
        {"<plist><array/></plist>", false, {}},
        // a key without its value, an unclosed string, an unknown entity
        {"<plist><dict><key>a</key></dict></plist>", false, {}},
        {"<plist><dict><key>a</key><string>b</dict></plist>", false, {}},
        {"<plist><dict><key>a</key><string>&nbsp;</string></dict></plist>", false, {}},
        // truncated inside a tag or a comment
        {"<plist><dict><key", false, {}},
        {"<plist><!-- never closed", false, {}},
        {"", false, {}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.text);
        NSMutableDictionary strings;
        EXPECT_EQ(ParsePropertyListStrings(c.text, strlen(c.text), strings), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(strings, c.strings);
        }
    }
}

TEST(NSBundle, InfoDictionaryFromTheBundleFolder)
{
    TemporaryFolder folder;
    folder.Write("Info.plist", "<plist><dict><key>CFBundleIdentifier</key><string>com.example.x</string></dict></plist>");
    const auto bundle = NSBundle::BundleWithPath(folder.Path(), folder.Join("player"));
    ASSERT_NE(bundle->BundleIdentifier(), nullptr);
    EXPECT_EQ(*bundle->BundleIdentifier(), "com.example.x");
    EXPECT_EQ(bundle->ObjectForInfoDictionaryKey("CFBundleVersion"), nullptr);
    EXPECT_EQ(bundle->BundlePath(), folder.Path());

    // A broken Info.plist leaves the bundle without information.
    folder.Write("Info.plist", "<plist><dict><key>CFBundleIdentifier</key><string>half");
    EXPECT_EQ(NSBundle::BundleWithPath(folder.Path(), "")->BundleIdentifier(), nullptr);
}
} // namespace
