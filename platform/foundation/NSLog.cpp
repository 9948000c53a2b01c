#include "platform/foundation/NSLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

void NSLogv(const char* format, va_list arguments)
{
    char stackBuffer[2048];
    va_list measure;
    va_copy(measure, arguments);
    const int needed = vsnprintf(stackBuffer, sizeof(stackBuffer), format, measure);
    va_end(measure);
    if (needed < 0)
        return;

    char* text = stackBuffer;
    size_t length = size_t(needed);
    // Room for a line end when the text has none.
    if (length + 2 > sizeof(stackBuffer))
    {
        text = static_cast<char*>(malloc(length + 2));
        if (text == nullptr)
            return;
        vsnprintf(text, length + 1, format, arguments);
    }
    if (length == 0 || text[length - 1] != '\n')
        text[length++] = '\n';

    size_t written = 0;
    while (written < length)
    {
        const ssize_t n = write(STDERR_FILENO, text + written, length - written);
        if (n <= 0)
            break;
        written += size_t(n);
    }
    if (text != stackBuffer)
        free(text);
}

void NSLog(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    NSLogv(format, arguments);
    va_end(arguments);
}
