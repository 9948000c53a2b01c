#include <gtest/gtest.h>

#include "Classes/Brume/WWWConnection.h"

namespace
{
TEST(WWWConnection, CredentialsLeaveTheUrlAndTheRestStays)
{
    struct Case
    {
        const char* url;
        const char* rebuilt;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {"https://ann:secret@host.test:8443/path/file?q=1&r=2#frag", "https://host.test:8443/path/file?q=1&r=2#frag",
         "ann", "secret"},
        {"http://bob@host.test/x", "http://host.test/x", "bob", ""},
        {"http://:pw@host.test", "http://host.test", "", "pw"},
        {"http://host.test/a@b", "http://host.test/a@b", "", ""},
    };
    for (const Case& c : cases)
    {
        std::string user;
        std::string password;
        EXPECT_EQ(ExtractUserPassFromUrl(c.url, &user, &password), c.rebuilt) << c.url;
        EXPECT_EQ(user, c.user) << c.url;
        EXPECT_EQ(password, c.password) << c.url;
    }
}
} // namespace
