#include "Runtime/Utilities/CRC32.h"

#include <zlib.h>
#include <vector>

#include "platform/scripting-runtime/ScriptCorlib.h"

uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t count)
{
    // zlib works on the finished value: it inverts on the way in and out.
    return ~uint32_t(crc32_z(~crc, static_cast<const Bytef*>(bytes), count));
}

uint32_t ComputeCRC32(const void* bytes, size_t count)
{
    return CRC32End(CRC32Update(CRC32Begin(), bytes, count));
}

bool IsAsciiUTF16(const char16_t* units, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (units[i] >= 128)
            return false;
    return true;
}

uint32_t ScriptingStringCRC32(ScriptingStringPtr string)
{
    if (string == nullptr)
        return 0;
    const char16_t* units = string->Chars();
    const size_t count = static_cast<size_t>(string->Length());
    if (IsAsciiUTF16(units, count))
    {
        uint32_t crc = CRC32Begin();
        unsigned char chunk[256];
        for (size_t done = 0; done < count;)
        {
            const size_t n = count - done < sizeof(chunk) ? count - done : sizeof(chunk);
            for (size_t i = 0; i < n; ++i)
                chunk[i] = static_cast<unsigned char>(units[done + i]);
            crc = CRC32Update(crc, chunk, n);
            done += n;
        }
        return CRC32End(crc);
    }
    std::vector<char> utf8(count * 3);
    size_t written = 0;
    if (!sys::ConvertUTF16ToUTF8(units, string->Length(), utf8.data(), &written))
        written = 0; // a lone surrogate has no UTF-8 form: the empty text's CRC
    return ComputeCRC32(utf8.data(), written);
}
