#include "Runtime/Graphics/Mesh/PackedBitVector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Math/Quaternionf.h"

namespace
{
class BitWriter
{
public:
    explicit BitWriter(uint8_t* data) : m_Data(data) {}
    void Write(uint32_t value, int bits)
    {
        for (int b = 0; b < bits; ++b, ++m_Position)
            if (value & (1u << b))
                m_Data[m_Position >> 3] |= uint8_t(1u << (m_Position & 7));
    }

private:
    uint8_t* m_Data;
    uint64_t m_Position = 0;
};

class BitReader
{
public:
    BitReader(const uint8_t* data, uint64_t position) : m_Data(data), m_Position(position) {}
    uint32_t Read(int bits)
    {
        uint32_t value = 0;
        for (int b = 0; b < bits; ++b, ++m_Position)
            if (m_Data[m_Position >> 3] & (1u << (m_Position & 7)))
                value |= 1u << b;
        return value;
    }

private:
    const uint8_t* m_Data;
    uint64_t m_Position;
};

bool FitsBits(uint64_t items, int bits, size_t bytes)
{
    return (items * uint64_t(bits) + 7) / 8 <= bytes;
}

int SignificantBits(uint32_t v)
{
    int bits = 0;
    while (v)
        ++bits, v >>= 1;
    return bits;
}

template <typename T>
void EncodeIntegers(PackedBitVectorInt& v, const T* values, int count)
{
    uint32_t top = 0;
    for (int i = 0; i < count; ++i)
        top = values[i] > top ? values[i] : top;
    v.m_NumItems = count > 0 ? uint32_t(count) : 0;
    v.m_BitSize = uint8_t(count > 0 ? SignificantBits(top) : 0);
    v.m_Data.clear();
    v.m_Data.resize_initialized((uint64_t(v.m_NumItems) * v.m_BitSize + 7) / 8, 0);
    BitWriter writer(v.m_Data.data());
    for (uint32_t i = 0; i < v.m_NumItems; ++i)
        writer.Write(values[i], v.m_BitSize);
}

template <typename T>
bool DecodeIntegers(const PackedBitVectorInt& v, T* dst)
{
    if (!v.IsValid())
        return false;
    BitReader reader(v.m_Data.data(), 0);
    for (uint32_t i = 0; i < v.m_NumItems; ++i)
        dst[i] = T(v.m_BitSize ? reader.Read(v.m_BitSize) : 0);
    return true;
}
} // namespace

bool PackedBitVectorFloat::IsValid() const
{
    return m_BitSize <= 24 && FitsBits(m_NumItems, m_BitSize, m_Data.size());
}

bool PackedBitVectorInt::IsValid() const
{
    return m_BitSize <= 32 && FitsBits(m_NumItems, m_BitSize, m_Data.size());
}

void EncodeFloats(PackedBitVectorFloat& v, const float* src, int perItem, int stride, int count, int bits,
                  bool adjustBitSize)
{
    float lo = std::numeric_limits<float>::infinity(), hi = -std::numeric_limits<float>::infinity();
    const uint8_t* base = reinterpret_cast<const uint8_t*>(src);
    auto at = [&](int item, int k) {
        float x;
        std::memcpy(&x, base + size_t(item) * stride + size_t(k) * 4, 4);
        return x;
    };
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < perItem; ++k)
        {
            const float x = at(i, k);
            lo = x < lo ? x : lo;
            hi = x > hi ? x : hi;
        }
    const float range = hi - lo;
    if (range > 0 && adjustBitSize)
        bits += std::max(0, int(std::ceil(std::log2(range))));
    v.m_Range = range;
    v.m_Start = lo;
    v.m_NumItems = uint32_t(perItem * count);
    v.m_BitSize = uint8_t(lo == hi ? 0 : std::clamp(bits, 0, 24));
    v.m_Data.clear();
    v.m_Data.resize_initialized((uint64_t(v.m_BitSize) * v.m_NumItems + 7) / 8, 0);
    if (bits == 0 || lo == hi)
        return;
    const uint32_t mask = (1u << v.m_BitSize) - 1;
    const float inverse = range != 0 ? 1.0f / range : 0.0f;
    BitWriter writer(v.m_Data.data());
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < perItem; ++k)
        {
            float t = (at(i, k) - lo) * inverse;
            t = !(t >= 0.0f) ? 0.0f : (t > 1.0f ? 1.0f : t);
            uint32_t q = uint32_t(float(mask) * t + 0.5f);
            writer.Write(q > mask ? mask : q, v.m_BitSize);
        }
}

bool DecodeFloats(const PackedBitVectorFloat& v, float* dst, int perItem, int stride, uint32_t first, int count)
{
    if (!v.IsValid() || perItem <= 0)
        return false;
    if (count < 0)
        count = int(v.m_NumItems / uint32_t(perItem));
    if (uint64_t(first) + uint64_t(count) * uint64_t(perItem) > v.m_NumItems)
        return false;
    const double scale = v.m_BitSize > 0 ? double(v.m_Range) / double((1u << v.m_BitSize) - 1) : double(v.m_Range);
    BitReader reader(v.m_Data.data(), uint64_t(first) * v.m_BitSize);
    uint8_t* out = reinterpret_cast<uint8_t*>(dst);
    for (int i = 0; i < count; ++i, out += stride)
        for (int k = 0; k < perItem; ++k)
        {
            const uint32_t q = v.m_BitSize ? reader.Read(v.m_BitSize) : 0;
            const float value = float(scale * q + double(v.m_Start));
            std::memcpy(out + size_t(k) * 4, &value, 4);
        }
    return true;
}

void EncodeInts(PackedBitVectorInt& v, const uint32_t* values, int count)
{
    EncodeIntegers(v, values, count);
}
void EncodeInts16(PackedBitVectorInt& v, const uint16_t* values, int count)
{
    EncodeIntegers(v, values, count);
}
bool DecodeInts(const PackedBitVectorInt& v, uint32_t* dst)
{
    return DecodeIntegers(v, dst);
}
bool DecodeInts16(const PackedBitVectorInt& v, uint16_t* dst)
{
    return DecodeIntegers(v, dst);
}

void EncodeQuats(PackedBitVectorQuat& v, const Quaternionf* quats, int count)
{
    v.m_NumItems = count > 0 ? uint32_t(count) : 0;
    v.m_Data.clear();
    v.m_Data.resize_initialized(size_t(v.m_NumItems) * 4, 0);
    BitWriter writer(v.m_Data.data());
    for (uint32_t i = 0; i < v.m_NumItems; ++i)
    {
        const float q[4] = {quats[i].x, quats[i].y, quats[i].z, quats[i].w};
        int c = 0;
        for (int k = 1; k < 3; ++k)
            if (std::fabs(q[k]) > std::fabs(q[c]))
                c = k;
        if (std::fabs(q[3]) > std::fabs(q[c]))
            c = 3;
        writer.Write(uint32_t(c) | (q[c] < 0 ? 4u : 0u), 3);
        for (int k = 0; k < 4; ++k)
        {
            if (k == c)
                continue;
            const int bits = k == (c + 1) % 4 ? 9 : 10;
            float t = (q[k] + 1.0f) * 0.5f;
            t = !(t >= 0.0f) ? 0.0f : (t > 1.0f ? 1.0f : t);
            writer.Write(uint32_t(float((1u << bits) - 1) * t), bits);
        }
    }
}

bool DecodeQuats(const PackedBitVectorQuat& v, Quaternionf* dst)
{
    if (!v.IsValid())
        return false;
    BitReader reader(v.m_Data.data(), 0);
    for (uint32_t i = 0; i < v.m_NumItems; ++i)
    {
        const uint32_t m = reader.Read(3);
        const int c = int(m & 3);
        float q[4] = {};
        float sum = 0;
        for (int k = 0; k < 4; ++k)
        {
            if (k == c)
                continue;
            const int bits = k == (c + 1) % 4 ? 9 : 10;
            const uint32_t code = reader.Read(bits);
            q[k] = float(double(code) / (double((1u << bits) - 1) * 0.5) - 1.0);
            sum += q[k] * q[k];
        }
        q[c] = std::sqrt(1.0f - sum);
        if (m & 4)
            q[c] = -q[c];
        dst[i].x = q[0];
        dst[i].y = q[1];
        dst[i].z = q[2];
        dst[i].w = q[3];
    }
    return true;
}
