#include "Runtime/Math/ColorUtility.h"

#include <cmath>

#include "Runtime/Containers/basic_string.h"

namespace
{
ActiveColorSpaceQuery g_ActiveColorSpaceQuery = nullptr;
}

int PlayerSettingsActiveColorSpace()
{
    return g_ActiveColorSpaceQuery != nullptr ? g_ActiveColorSpaceQuery() : kUninitializedColorSpace;
}

void SetActiveColorSpaceQuery(ActiveColorSpaceQuery query)
{
    g_ActiveColorSpaceQuery = query;
}

float GammaToLinearSpace(float v)
{
    if (v <= 0.04045f)
        return v / 12.92f;
    if (v < 1.0f)
        return std::pow((v + 0.055f) / 1.055f, 2.4f);
    if (v == 1.0f)
        return 1.0f;
    return std::pow(v, 2.2f);
}

float LinearToGammaSpace(float v)
{
    if (v <= 0.0f)
        return 0.0f;
    if (v <= 0.0031308f)
        return v * 12.92f;
    if (v < 1.0f)
        return 1.055f * std::pow(v, 0.41666667f) - 0.055f;
    if (v == 1.0f)
        return 1.0f;
    return std::pow(v, 0.45454547f);
}

ColorRGBAf CorrelatedColorTemperatureToRGB(float kelvin)
{
    const float t = kelvin < 1000.0f ? 1.0f : (kelvin < 40000.0f ? kelvin : 40000.0f) / 1000.0f;
    const float t2 = t * t;

    float r, g, b;
    if (t < 6.57f)
    {
        r = 1.0f;
        g = (414.271f * t - 399.809f + 111.543f * t2) / (164.143f * t + 2779.24f + 84.7356f * t2);
    }
    else
    {
        r = (0.216422f * t + 1.35651f + 0.000633715f * t2) / (0.918711f * t - 3.24223f);
        g = (734.616f * t + 1370.38f + 0.689955f * t2) / (1699.87f * t - 4625.69f);
    }
    if (t > 6.57f)
        b = 1.0f;
    else
        b = (348.963f - 523.53f * t + 183.62f * t2) / (2848.82f - 214.52f * t + 78.8614f * t2);

    auto clamp01 = [](float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; };
    return ColorRGBAf(clamp01(r), clamp01(g), clamp01(b), 1.0f);
}

namespace
{
struct NamedColor
{
    const char* name;
    ColorRGBA32 color;
};

// In the order they are compared.
constexpr NamedColor kNamedColors[] = {
    {"red", {255, 0, 0, 255}},         {"cyan", {0, 255, 255, 255}},       {"blue", {0, 0, 255, 255}},
    {"darkblue", {0, 0, 160, 255}},    {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},
    {"yellow", {255, 255, 0, 255}},    {"lime", {0, 255, 0, 255}},         {"fuchsia", {255, 0, 255, 255}},
    {"white", {255, 255, 255, 255}},   {"silver", {192, 192, 192, 255}},   {"grey", {128, 128, 128, 255}},
    {"black", {0, 0, 0, 255}},         {"orange", {255, 165, 0, 255}},     {"brown", {165, 42, 42, 255}},
    {"maroon", {128, 0, 0, 255}},      {"green", {0, 128, 0, 255}},        {"olive", {128, 128, 0, 255}},
    {"navy", {0, 0, 128, 255}},        {"teal", {0, 128, 128, 255}},       {"aqua", {0, 255, 255, 255}},
    {"magenta", {255, 0, 255, 255}},
};

inline char ToLowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EqualsIgnoreAsciiCase(const char* text, size_t length, const char* name)
{
    size_t i = 0;
    for (; i < length && name[i] != '\0'; ++i)
        if (ToLowerAscii(text[i]) != name[i])
            return false;
    return i == length && name[i] == '\0';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

bool ParseHtmlColor(const core::string& text, ColorRGBA32& out)
{
    out = ColorRGBA32(255, 255, 255, 255);
    const char* chars = text.c_str();
    const size_t length = text.size();

    if (length == 0 || chars[0] != '#')
    {
        for (const NamedColor& named : kNamedColors)
        {
            if (EqualsIgnoreAsciiCase(chars, length, named.name))
            {
                out = named.color;
                return true;
            }
        }
        return false;
    }

    if (length > 9)
        return false;
    int digits[8];
    const size_t digitCount = length - 1;
    for (size_t i = 0; i < digitCount; ++i)
    {
        digits[i] = HexValue(chars[1 + i]);
        if (digits[i] < 0)
            return false;
    }

    // Short forms double every digit: F0A reads as FF00AA.
    uint8_t channels[4] = {255, 255, 255, 255};
    int channelCount;
    if (digitCount == 3 || digitCount == 4)
    {
        channelCount = int(digitCount);
        for (int i = 0; i < channelCount; ++i)
            channels[i] = uint8_t(digits[i] * 17);
    }
    else if (digitCount == 6 || digitCount == 8)
    {
        channelCount = int(digitCount / 2);
        for (int i = 0; i < channelCount; ++i)
            channels[i] = uint8_t(digits[2 * i] * 16 + digits[2 * i + 1]);
    }
    else
        return false;

    out = ColorRGBA32(channels[0], channels[1], channels[2], channels[3]);
    return true;
}
