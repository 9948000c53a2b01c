#pragma once
// Arrays of numbers stored with a chosen number of bits per value, least
// significant bit first with no alignment: floats quantised over their range,
// unsigned integers, and unit quaternions in 32 bits.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "serialize/TransferUtility.h"

struct Quaternionf;

struct PackedBitVectorFloat
{
    uint32_t m_NumItems = 0;
    float m_Range = 0;
    float m_Start = 0;
    dynamic_array<uint8_t> m_Data{kMemVertexData};
    uint8_t m_BitSize = 0;

    // Bit sizes past 24 or items past the stored bytes cannot be decoded.
    bool IsValid() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_NumItems);
        TRANSFER(m_Range);
        TRANSFER(m_Start);
        TRANSFER(m_Data);
        transfer.Align();
        TRANSFER(m_BitSize);
        transfer.Align();
    }
};

struct PackedBitVectorInt
{
    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data{kMemVertexData};
    uint8_t m_BitSize = 0;

    // Bit sizes past 32 or items past the stored bytes cannot be decoded.
    bool IsValid() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_NumItems);
        TRANSFER(m_Data);
        transfer.Align();
        TRANSFER(m_BitSize);
        transfer.Align();
    }
};

struct PackedBitVectorQuat
{
    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data{kMemVertexData};

    bool IsValid() const { return uint64_t(m_NumItems) * 4 <= m_Data.size(); }
};

// `count` items of `perItem` floats, items `stride` bytes apart.
void EncodeFloats(PackedBitVectorFloat& v, const float* src, int perItem, int stride, int count, int bits,
                  bool adjustBitSize);
// Reads from value index `first` on `count` items (-1: m_NumItems / perItem)
// of `perItem` floats, each item `stride` bytes after the previous. False
// (nothing written) for a vector that cannot be decoded or a range past its items.
bool DecodeFloats(const PackedBitVectorFloat& v, float* dst, int perItem, int stride, uint32_t first = 0,
                  int count = -1);

void EncodeInts(PackedBitVectorInt& v, const uint32_t* values, int count);
void EncodeInts16(PackedBitVectorInt& v, const uint16_t* values, int count);
// Write m_NumItems values; false (nothing written) when the vector cannot be decoded.
bool DecodeInts(const PackedBitVectorInt& v, uint32_t* dst);
bool DecodeInts16(const PackedBitVectorInt& v, uint16_t* dst);

void EncodeQuats(PackedBitVectorQuat& v, const Quaternionf* quats, int count);
bool DecodeQuats(const PackedBitVectorQuat& v, Quaternionf* dst);
