#include <gtest/gtest.h>

#include <cerrno>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "Runtime/Utilities/GUID.h"

namespace
{
bool g_RandomFails = false;
int g_RandomCalls = 0;
} // namespace

// This executable's getrandom: the system's, or a kernel that keeps refusing.
extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int flags)
{
    if (g_RandomFails)
    {
        ++g_RandomCalls;
        errno = EAGAIN;
        return -1;
    }
    return syscall(SYS_getrandom, buffer, length, flags);
}

namespace
{
bool IsVersion4(const GUID& guid)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(guid.data);
    return (bytes[6] & 0xF0) == 0x40 && (bytes[8] & 0xC0) == 0x80;
}

// A getrandom that keeps failing made CreateGUID loop for ever; it gives up
// after a few tries and takes the bytes from elsewhere.
TEST(CreateGUID, FallsBackWhenGetRandomKeepsFailing)
{
    const GUID before = CreateGUID();
    g_RandomFails = true;
    g_RandomCalls = 0;
    const GUID a = CreateGUID();
    const int callsForOne = g_RandomCalls;
    const GUID b = CreateGUID();
    g_RandomFails = false;

    EXPECT_GT(callsForOne, 0);
    EXPECT_LE(callsForOne, 16);
    EXPECT_NE(a, b);
    EXPECT_NE(a, before);
    EXPECT_TRUE(IsVersion4(a));
    EXPECT_TRUE(IsVersion4(b));
    EXPECT_TRUE(IsVersion4(CreateGUID()));
}
} // namespace
