#include "platform/uikit/NSDataAsset.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/NSBundle.h"

bool NSDataAsset::IsValidName(const NSString& name)
{
    if (name.empty() || name.front() == '/' || name.find('\0') != NSString::npos)
        return false;
    size_t start = 0;
    for (;;)
    {
        const size_t slash = name.find('/', start);
        const size_t length = (slash == NSString::npos ? name.size() : slash) - start;
        if (length == 0 || (length == 1 && name[start] == '.') || (length == 2 && name.compare(start, 2, "..") == 0))
            return false;
        if (slash == NSString::npos)
            return true;
        start = slash + 1;
    }
}

std::shared_ptr<NSDataAsset> NSDataAsset::InitWithName(const NSString& name)
{
    return InitWithName(name, NSBundle::MainBundle().BundlePath() + "/" + kCatalogFolder);
}

std::shared_ptr<NSDataAsset> NSDataAsset::InitWithName(const NSString& name, const NSString& catalogFolder)
{
    if (!IsValidName(name))
        return nullptr;
    const NSString path = catalogFolder + "/" + name;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(fd);
        return nullptr;
    }
    const uint64_t length = uint64_t(info.st_size);
    const uint8_t* bytes = nullptr;
    if (length > 0)
    {
        void* mapped = mmap(nullptr, size_t(length), PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped == MAP_FAILED)
        {
            close(fd);
            return nullptr;
        }
        bytes = static_cast<const uint8_t*>(mapped);
    }
    close(fd);
    return std::shared_ptr<NSDataAsset>(new NSDataAsset(bytes, length));
}

NSDataAsset::~NSDataAsset()
{
    if (m_Bytes != nullptr)
        munmap(const_cast<uint8_t*>(m_Bytes), size_t(m_Length));
}
