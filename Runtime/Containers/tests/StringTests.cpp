#include <gtest/gtest.h>

#include <string>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/basic_string.h"

namespace
{
int32_t AllocationsOf(MemLabelId label)
{
    return MemoryManager::Get().GetAllocator(label)->GetNumberOfAllocations();
}

TEST(CoreString, FifteenCharactersStayInlineSixteenGoToTheHeap)
{
    int32_t before = AllocationsOf(kMemBaseObject);
    core::string s(kMemBaseObject);
    EXPECT_EQ(s.capacity(), 15u);
    s.assign("123456789012345");
    EXPECT_EQ(s.capacity(), 15u);
    EXPECT_EQ(AllocationsOf(kMemBaseObject), before);
    s.push_back('6');
    EXPECT_EQ(AllocationsOf(kMemBaseObject), before + 1);
    EXPECT_GE(s.capacity(), 16u);
    EXPECT_EQ(s, "1234567890123456");
    EXPECT_EQ(s.c_str()[16], '\0');
    s.shrink_to_fit();
    EXPECT_EQ(s.capacity(), 16u);
    s.resize(3);
    s.shrink_to_fit(); // back into the inline buffer
    EXPECT_EQ(AllocationsOf(kMemBaseObject), before);
    EXPECT_EQ(s, "123");

    core::string copy(s);
    EXPECT_EQ(copy.get_memory_label(), kMemBaseObject);
    EXPECT_EQ(core::string().get_memory_label(), kMemString);
}

TEST(CoreString, AppendingPartOfItselfAcrossGrowth)
{
    core::string s("abcdefghij");
    s.append(s.c_str() + 2, 5); // grows from inline to heap mid-append
    EXPECT_EQ(s, "abcdefghijcdefg");
    s.append(s.c_str(), s.size());
    EXPECT_EQ(s, "abcdefghijcdefgabcdefghijcdefg");
    s.assign(s.c_str() + 10, 5); // assigning from its own buffer
    EXPECT_EQ(s, "cdefg");
    s.append(0, 'x');
    s.append(s);
    EXPECT_EQ(s, "cdefgcdefg");
}

TEST(CoreString, ExternalCharactersAreSharedUntilChanged)
{
    static const char kText[] = "borrowed characters that are not owned";
    int32_t before = AllocationsOf(kMemString);
    core::string s;
    s.assign_external(kText);
    EXPECT_TRUE(s.is_external());
    EXPECT_EQ(s.c_str(), kText);
    core::string copy(s); // shares the characters
    EXPECT_EQ(copy.c_str(), kText);
    EXPECT_EQ(AllocationsOf(kMemString), before);

    copy.append("!"); // a change gives it a buffer of its own
    EXPECT_FALSE(copy.is_external());
    EXPECT_NE(copy.c_str(), kText);
    EXPECT_EQ(copy.size(), sizeof(kText));
    copy[0] = 'B';
    EXPECT_EQ(kText[0], 'b');
    s.assign("now owned");
    EXPECT_FALSE(s.is_external());

    // Asking for less room than the borrowed text holds still copies all of it.
    for (size_t room : {size_t(0), size_t(4), sizeof(kText) - 2})
    {
        SCOPED_TRACE(room);
        core::string small;
        small.assign_external(kText);
        small.reserve(room);
        EXPECT_FALSE(small.is_external());
        EXPECT_EQ(small, kText);
        EXPECT_GE(small.capacity(), small.size());
    }
}

TEST(CoreString, SearchAndCompare)
{
    const core::string s("path/to/file.name.ext");
    static const struct
    {
        size_t got, expected;
    } kFinds[] = {
        {s.find('/'), 4},
        {s.find('/', 5), 7},
        {s.find("file"), 8},
        {s.find("nope"), core::string::npos},
        {s.find("", 3), 3},
        {s.rfind('.'), 17},
        {s.rfind("to"), 5},
        {s.find_first_of("./"), 4},
        {s.find_last_of("/"), 7},
        {s.find_first_not_of("pat"), 3},
        {s.find_last_not_of("tx"), 18},
        {core::string().rfind('x'), core::string::npos},
    };
    for (size_t i = 0; i < sizeof(kFinds) / sizeof(kFinds[0]); ++i)
        EXPECT_EQ(kFinds[i].got, kFinds[i].expected) << "row " << i;

    EXPECT_EQ(s.substr(8, 4), "file");
    EXPECT_EQ(s.substr(18), "ext");
    EXPECT_EQ(s.substr(100), "");
    EXPECT_TRUE(s.starts_with("path/"));
    EXPECT_TRUE(s.ends_with(".ext"));

    // Byte-wise over the shorter length, then the shorter first; bytes unsigned.
    EXPECT_LT(core::string("abc"), core::string("abd"));
    EXPECT_LT(core::string("ab"), core::string("abc"));
    EXPECT_LT(core::string("z"), core::string("\xC3\xA9"));
    EXPECT_EQ(core::string("abc").compare("abc"), 0);
    EXPECT_NE(core::string("abc"), core::string("abc\0d", 5));
}

TEST(CoreString, EditingOperations)
{
    core::string s("hello world");
    s.insert(5, ",");
    EXPECT_EQ(s, "hello, world");
    s.replace(0, 5, "goodbye cruel");
    EXPECT_EQ(s, "goodbye cruel, world");
    s.erase(7, 6);
    EXPECT_EQ(s, "goodbye, world");
    s.replace(9, 100, s.c_str(), 4); // from itself
    EXPECT_EQ(s, "goodbye, good");
    s.insert(0, 3, '>');
    EXPECT_EQ(s, ">>>goodbye, good");
    EXPECT_EQ(core::string("a") + "b" + core::string("c"), "abc");

    // Long edits from the string itself, where the buffer grows (and may move)
    // under the source, checked against std::string.
    const std::string start = "0123456789abcdefghijklmnopqrstuvwxyz";
    struct Edit
    {
        size_t pos, count, from, length;
    };
    for (const Edit& e : {Edit{10, 0, 5, 30}, Edit{0, 36, 0, 36}, Edit{30, 2, 1, 35}, Edit{36, 0, 0, 36}})
    {
        core::string text(start.c_str());
        std::string expected = start;
        text.replace(e.pos, e.count, text.c_str() + e.from, e.length);
        expected.replace(e.pos, e.count, expected.substr(e.from, e.length));
        EXPECT_EQ(std::string(text.c_str(), text.size()), expected) << e.pos << " " << e.count;
    }
    core::string filled("ab");
    filled.insert(1, 40, '-');
    EXPECT_EQ(std::string(filled.c_str()), "a" + std::string(40, '-') + "b");

    core::u16string wide(u"wide text beyond seven");
    wide.append(u"!");
    EXPECT_EQ(wide.size(), 23u);
    EXPECT_EQ(wide.find(u'!'), 22u);
}
}
