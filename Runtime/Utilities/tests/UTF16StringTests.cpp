#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/UTF16String.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace
{
TEST(UTF16String, OwnsConversionsAndCopiesAndViewsScriptingStrings)
{
    UTF16String empty("");
    EXPECT_EQ(nullptr, empty.text());
    EXPECT_FALSE(empty.owned());

    UTF16String text("a\xE2\x82\xAC");
    ASSERT_TRUE(text.owned());
    EXPECT_EQ(std::u16string(u"a\u20ac"), std::u16string(text.text(), text.length()));

    UTF16String copy(text);
    EXPECT_TRUE(copy.owned());
    EXPECT_NE(text.text(), copy.text());
    UTF16String assigned(kMemString);
    assigned = text;
    assigned = empty; // the owned copy is freed, the target becomes null
    EXPECT_EQ(nullptr, assigned.text());
    EXPECT_FALSE(assigned.owned());

    sys::String* s = sys::String::NewUTF8("view");
    UTF16String view(s);
    EXPECT_FALSE(view.owned());
    EXPECT_EQ(s->Chars(), view.text());
    EXPECT_EQ(4, view.length());
    UTF16String none(static_cast<ScriptingStringPtr>(nullptr));
    EXPECT_EQ(0, none.length());
}

TEST(ScriptingStringCRC32, MatchesTheUTF8FormForEveryText)
{
    EXPECT_EQ(0u, ScriptingStringCRC32(nullptr));
    for (const char* text : {"", "Hello, World", "gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"})
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(ComputeCRC32(text, std::strlen(text)), ScriptingStringCRC32(sys::String::NewUTF8(text)));
    }
    EXPECT_EQ(0x265B86C6u, ScriptingStringCRC32(sys::String::NewUTF8("Hello, World"))); // IEEE 802.3 check value
}
} // namespace
