#include <gtest/gtest.h>

#include "scripting-api/WebRequest/WebRequestUtils.h"

namespace
{
TEST(WebRequestUtils, RedirectTargetsResolveAgainstTheCurrentUrl)
{
    struct Case
    {
        const char* base;
        const char* location;
        const char* expected;
    };
    const Case cases[] = {
        {"http://a.test/b/c/d?q", "https://other.test/x", "https://other.test/x"},
        {"http://a.test/b/c/d?q", "/root?z=1", "http://a.test/root?z=1"},
        {"http://a.test/b/c/d?q", "g", "http://a.test/b/c/g"},
        {"http://a.test/b/c/d?q", "../g", "http://a.test/b/g"},
        {"http://a.test/b/c/d?q", "../../../g", "http://a.test/g"},
        {"http://a.test/b/c/d?q", "?y", "http://a.test/b/c/d?y"},
        {"http://a.test/b/c/d?q", "//host.test:81/p", "http://host.test:81/p"},
        {"http://127.0.0.1:8080", "next", "http://127.0.0.1:8080/next"},
        {"http://a.test/b", "file:///etc/passwd", "file:///etc/passwd"},
    };
    for (const Case& c : cases)
    {
        core::string target;
        core::string failure;
        ASSERT_TRUE(WebRequestUtils::RedirectTo(c.base, c.location, target, failure)) << c.location;
        EXPECT_STREQ(target.c_str(), c.expected) << c.base << " + " << c.location;
    }
}

TEST(WebRequestUtils, UnresolvableTargetsFail)
{
    core::string target;
    core::string failure;
    EXPECT_FALSE(WebRequestUtils::RedirectTo("", "relative", target, failure));
    EXPECT_FALSE(failure.empty());
    EXPECT_FALSE(WebRequestUtils::RedirectTo("http://a.test/", "has space", target, failure));
}
} // namespace
