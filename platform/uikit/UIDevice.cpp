#include "platform/uikit/UIDevice.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include "platform/foundation/NSSearchPath.h"

namespace
{
constexpr size_t kUUIDLength = 36;

bool IsUUIDText(const NSString& text)
{
    if (text.size() != kUUIDLength)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

bool MakeUUID(NSString& out)
{
    unsigned char bytes[16];
    if (getrandom(bytes, sizeof(bytes), 0) != ssize_t(sizeof(bytes)))
        return false;
    bytes[6] = (bytes[6] & 0x0f) | 0x40; // version 4
    bytes[8] = (bytes[8] & 0x3f) | 0x80; // variant 1
    char text[kUUIDLength + 1];
    snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
             bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
             bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    out = text;
    return true;
}
} // namespace

UIDevice& UIDevice::CurrentDevice()
{
    static UIDevice device;
    return device;
}

NSString UIDevice::Name() const
{
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0)
        return "localhost";
    return name;
}

const NSString* UIDevice::IdentifierForVendor()
{
    if (m_VendorRead)
        return m_Vendor.empty() ? nullptr : &m_Vendor;
    m_VendorRead = true;
    const std::vector<NSString> library = NSSearchPathForDirectoriesInUserDomain(NSLibraryDirectory);
    if (library.empty())
        return nullptr;
    const NSString path = library[0] + "/.identifierForVendor";

    char stored[kUUIDLength + 1] = {};
    const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in >= 0)
    {
        const ssize_t n = read(in, stored, kUUIDLength);
        close(in);
        if (n == ssize_t(kUUIDLength) && IsUUIDText(stored))
        {
            m_Vendor = stored;
            return &m_Vendor;
        }
    }

    NSString made;
    if (!MakeUUID(made))
        return nullptr;
    const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0)
        return nullptr;
    const bool written = write(out, made.data(), made.size()) == ssize_t(made.size());
    if (close(out) != 0 || !written)
        return nullptr;
    m_Vendor = made;
    return &m_Vendor;
}
