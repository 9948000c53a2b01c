#include "Runtime/Shaders/PrismelPassRules.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace Prismel
{
namespace
{
// A signed decimal number after optional white space, at least one digit;
// what follows it is not looked at. False past the int64 range.
bool ParseOffset(const char* text, int64_t& out)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    if (*text < '0' || *text > '9')
        return false;
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        value = value * 10 + (*text - '0');
        if (value > int64_t(1) << 40)
            return false;
    }
    out = negative ? -value : value;
    return true;
}
} // namespace

bool ParseQueue(const char* text, int32_t& value)
{
    static const struct
    {
        const char* prefix;
        int32_t value;
    } kRows[] = {{"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};
    if (text == nullptr)
        return false;
    for (const auto& row : kRows)
    {
        const size_t length = std::strlen(row.prefix);
        size_t i = 0;
        while (i < length && text[i] != '\0' && std::toupper(static_cast<unsigned char>(text[i])) == row.prefix[i])
            ++i;
        if (i != length)
            continue;
        if (text[length] == '\0')
        {
            value = row.value;
            return true;
        }
        int64_t offset = 0;
        if (!ParseOffset(text + length, offset))
            continue;
        const int64_t sum = row.value + offset;
        if (sum < INT32_MIN || sum > INT32_MAX)
            continue;
        value = int32_t(sum);
        return true;
    }
    return false;
}

void BuildLightModeIndex(const dynamic_array<int32_t>& values, dynamic_array<int16_t>& index)
{
    index.clear();
    int32_t largest = 0;
    for (int32_t v : values)
        largest = v > largest ? v : largest;
    if (largest <= 0)
        return;
    index.resize_initialized(size_t(largest), int16_t(-1));
    for (size_t i = values.size(); i-- > 0;)
        if (values[i] > 0)
            index[size_t(values[i] - 1)] = int16_t(i);
}

int32_t FindLightModePass(const dynamic_array<int16_t>& index, int32_t value)
{
    if (value <= 0 || size_t(value) > index.size())
        return -1;
    return index[size_t(value - 1)];
}
} // namespace Prismel
