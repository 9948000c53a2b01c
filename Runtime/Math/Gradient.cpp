#include "Runtime/Math/Gradient.h"

#include <utility>

namespace
{
constexpr uint16_t kTimeOne = 65535;

// Counts come from stored data too; never walk past the key arrays.
inline int UsableCount(uint8_t count)
{
    return count > Gradient::kMaxKeys ? Gradient::kMaxKeys : count;
}

// Stable exchange sort of n entries by time; swap(j, j + 1) moves whatever
// belongs to the entries. A pair is exchanged only when strictly out of order,
// so equal times keep their order.
template<typename Time, typename Swap>
void ExchangeSort(Time* times, int n, Swap swap)
{
    int j = 0;
    while (j + 1 < n)
    {
        if (times[j + 1] < times[j])
        {
            std::swap(times[j], times[j + 1]);
            swap(j, j + 1);
            if (j > 0)
                --j;
        }
        else
            ++j;
    }
}

// The keys a time falls between, for one kind of key. Blend: left and right
// around the time and the fraction f between them; fixed: the first key at or
// after the time, alone. The time is first clamped into the key range.
struct KeySpan
{
    int left, right;
    float f;
};

KeySpan FindSpan(const uint16_t* keyTimes, int n, float t, bool fixed)
{
    const float first = keyTimes[0];
    const float last = keyTimes[n - 1];
    float clamped = t > first ? t : first; // NaN takes the first key
    clamped = clamped < last ? clamped : last;

    int k = fixed ? 0 : 1;
    while (k < n - 1 && !(clamped <= float(keyTimes[k])))
        ++k;
    if (fixed)
        return KeySpan{k, k, 0.0f};

    const float left = keyTimes[k - 1];
    const float span = float(keyTimes[k]) - left;
    // The floor keeps two keys at one time from dividing by zero.
    const float f = (clamped - left) / (span > 0.000001f ? span : 0.000001f);
    return KeySpan{k - 1, k, f < 1.0f ? f : 1.0f};
}

inline float Blend(float a, float b, const KeySpan& s)
{
    return s.left == s.right ? a : a + s.f * (b - a);
}

void EvaluateLanes(const Gradient& g, const float times[4], ColorRGBAf out[4], bool fixed)
{
    const int colorCount = UsableCount(g.m_NumColorKeys);
    const int alphaCount = UsableCount(g.m_NumAlphaKeys);
    for (int lane = 0; lane < 4; ++lane)
    {
        ColorRGBAf c(1.0f, 1.0f, 1.0f, 1.0f);
        const float t = times[lane] * 65535.0f;
        if (colorCount >= 2)
        {
            const KeySpan s = FindSpan(g.m_ColorTimes, colorCount, t, fixed);
            const ColorRGBAf& a = g.m_Keys[s.left];
            const ColorRGBAf& b = g.m_Keys[s.right];
            c.r = Blend(a.r, b.r, s);
            c.g = Blend(a.g, b.g, s);
            c.b = Blend(a.b, b.b, s);
        }
        if (alphaCount >= 2)
        {
            const KeySpan s = FindSpan(g.m_AlphaTimes, alphaCount, t, fixed);
            c.a = Blend(g.m_Keys[s.left].a, g.m_Keys[s.right].a, s);
        }
        out[lane] = c;
    }
}
} // namespace

Gradient::Gradient()
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        m_Keys[i] = i < 2 ? ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f) : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_ColorTimes[1] = kTimeOne;
    m_AlphaTimes[1] = kTimeOne;
    m_Mode = kModeBlend;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

uint16_t Gradient::EncodeTime(float time)
{
    const float clamped = time > 0.0f ? (time < 1.0f ? time : 1.0f) : 0.0f;
    return uint16_t(clamped * 65535.0f + 0.5f);
}

void Gradient::SetColorKeys(const GradientColorKey* keys, int count)
{
    const int n = count < kMaxKeys ? (count > 0 ? count : 0) : kMaxKeys;
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].r = keys[i].color.r;
        m_Keys[i].g = keys[i].color.g;
        m_Keys[i].b = keys[i].color.b;
        m_ColorTimes[i] = EncodeTime(keys[i].time);
    }
    m_NumColorKeys = uint8_t(n);
    ExchangeSort(m_ColorTimes, n, [this](int a, int b) {
        std::swap(m_Keys[a].r, m_Keys[b].r);
        std::swap(m_Keys[a].g, m_Keys[b].g);
        std::swap(m_Keys[a].b, m_Keys[b].b);
    });
    ValidateColorKeys();
}

void Gradient::SetAlphaKeys(const GradientAlphaKey* keys, int count)
{
    const int n = count < kMaxKeys ? (count > 0 ? count : 0) : kMaxKeys;
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].a = keys[i].alpha;
        m_AlphaTimes[i] = EncodeTime(keys[i].time);
    }
    m_NumAlphaKeys = uint8_t(n);
    ExchangeSort(m_AlphaTimes, n, [this](int a, int b) { std::swap(m_Keys[a].a, m_Keys[b].a); });
    ValidateAlphaKeys();
}

void Gradient::ValidateColorKeys()
{
    if (m_NumColorKeys > kMaxKeys)
        m_NumColorKeys = kMaxKeys;
    if (m_NumColorKeys < 2)
    {
        m_NumColorKeys = 2;
        m_Keys[1].r = m_Keys[0].r;
        m_Keys[1].g = m_Keys[0].g;
        m_Keys[1].b = m_Keys[0].b;
        m_ColorTimes[0] = 0;
        m_ColorTimes[1] = kTimeOne;
    }
}

void Gradient::ValidateAlphaKeys()
{
    if (m_NumAlphaKeys > kMaxKeys)
        m_NumAlphaKeys = kMaxKeys;
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTimes[0] = 0;
        m_AlphaTimes[1] = kTimeOne;
    }
}

void Gradient::EvaluateBlend4(const float times[4], ColorRGBAf out[4]) const
{
    EvaluateLanes(*this, times, out, false);
}

void Gradient::EvaluateFixed4(const float times[4], ColorRGBAf out[4]) const
{
    EvaluateLanes(*this, times, out, true);
}

void Gradient::EvaluateColor4(const float times[4], ColorRGBA32 out[4]) const
{
    ColorRGBAf colors[4];
    if (m_Mode == kModeBlend)
        EvaluateBlend4(times, colors);
    else
        EvaluateFixed4(times, colors);
    for (int lane = 0; lane < 4; ++lane)
        out[lane] = ColorRGBA32::FromColorRGBAf(colors[lane]);
}

void OptimizedGradient::Build(const Gradient& gradient, OptimizedGradient& out)
{
    const int colorCount = UsableCount(gradient.m_NumColorKeys);
    const int alphaCount = UsableCount(gradient.m_NumAlphaKeys);

    float* t = out.times;
    int count = 0;
    for (int i = 0; i < colorCount; ++i)
        t[count++] = float(gradient.m_ColorTimes[i]) / 65535.0f;
    for (int i = 0; i < alphaCount; ++i)
        t[count++] = float(gradient.m_AlphaTimes[i]) / 65535.0f;

    // Duplicates: a later equal time is replaced by the current last one.
    for (int i = 0; i < count; ++i)
    {
        for (int j = i + 1; j < count;)
        {
            if (t[j] == t[i])
                t[j] = t[--count];
            else
                ++j;
        }
    }

    // In fixed mode each entry sits just before its key, where the colour
    // still belongs to the key.
    if (gradient.m_Mode == Gradient::kModeFixed)
        for (int i = 0; i < count; ++i)
            t[i] -= 1.0f / 65535.0f;

    if (count < 2)
        t[count++] = 1.0f;
    else
    {
        ExchangeSort(t, count, [](int, int) {});
        if (count < kMaxEntries)
            t[count++] = 1.0f;
        else
            t[kMaxEntries - 1] = 1.0f;
    }

    int padded = count;
    while (padded % 4 != 0)
        t[padded++] = 1.0f;
    for (int i = 0; i < padded; i += 4)
        gradient.EvaluateColor4(&t[i], &out.colors[i]);

    out.count = count;
    out.reciprocals[0] = 0.0f;
    for (int i = 1; i < count; ++i)
        out.reciprocals[i] = 1.0f / (t[i] - t[i - 1]);
}

ColorRGBAf Gradient::Evaluate(float time) const
{
    const float times[4] = {time, time, time, time};
    ColorRGBAf out[4];
    if (m_Mode == kModeBlend)
        EvaluateBlend4(times, out);
    else
        EvaluateFixed4(times, out);
    return out[0];
}
