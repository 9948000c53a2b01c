#include "platform/foundation/NSSearchPath.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/NSBundle.h"

namespace
{
NSString HomeFolder()
{
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return home;
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? NSString(entry->pw_dir) : NSString();
}

// An XDG variable must hold an absolute path to count.
NSString BaseFolder(const char* variable, const char* underHome)
{
    const char* value = getenv(variable);
    if (value != nullptr && value[0] == '/')
        return value;
    const NSString home = HomeFolder();
    return home.empty() ? home : home + "/" + underHome;
}

} // namespace

bool CreateFolderWithParents(const NSString& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1))
    {
        const NSString prefix = path.substr(0, slash);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == NSString::npos)
        {
            struct stat info;
            return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
    }
}

FileReadResult ReadWholeFile(const NSString& path, uint64_t maxBytes, std::string& out)
{
    out.clear();
    // Opened without blocking and then checked: a pipe would otherwise wait
    // for a writer for ever. Anything but a regular file counts as missing.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return FileReadResult::Missing;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(fd);
        return FileReadResult::Missing;
    }
    bool ok = info.st_size >= 0 && uint64_t(info.st_size) <= maxBytes;
    if (ok)
    {
        out.resize(size_t(info.st_size));
        size_t got = 0;
        while (got < out.size())
        {
            const ssize_t n = read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                ok = false;
            if (n <= 0)
                break;
            got += size_t(n);
        }
        out.resize(got);
    }
    close(fd);
    if (!ok)
    {
        out.clear();
        return FileReadResult::Unreadable;
    }
    return FileReadResult::Read;
}

NSString ApplicationSandboxName()
{
    const NSBundle& bundle = NSBundle::MainBundle();
    const NSString* identifier = bundle.BundleIdentifier();
    NSString name = identifier != nullptr ? *identifier : bundle.ExecutablePath().substr(bundle.ExecutablePath().rfind('/') + 1);
    // A name must stay one folder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != NSString::npos)
        name = "brume";
    return name;
}

std::vector<NSString> NSSearchPathForDirectoriesInUserDomain(NSSearchPathDirectory directory)
{
    NSString path;
    switch (directory)
    {
    case NSDocumentDirectory:
    case NSLibraryDirectory:
        path = BaseFolder("XDG_DATA_HOME", ".local/share");
        if (!path.empty())
            path.append("/").append(ApplicationSandboxName()).append(directory == NSDocumentDirectory ? "/Documents" : "/Library");
        break;
    case NSCachesDirectory:
        path = BaseFolder("XDG_CACHE_HOME", ".cache");
        if (!path.empty())
            path.append("/").append(ApplicationSandboxName());
        break;
    }
    if (path.empty())
        return {};
    CreateFolderWithParents(path);
    return {path};
}
