#pragma once
// Indices that own rows in registered bit and value columns. Freed indices
// can be held back for a while before they are handed out again, so that
// readers lagging a few frames behind never see a row change owner early.
// No locking: one owner and thread at a time.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/dynamic_array.h"

class IndexPool
{
public:
    // reuseDelay 0: the most recently freed index comes back first. Above
    // 0: freed indices come back oldest first once more than `reuseDelay`
    // of them wait.
    explicit IndexPool(MemLabelId label, uint32_t reuseDelay = 0);
    ~IndexPool();
    IndexPool(const IndexPool&) = delete;
    IndexPool& operator=(const IndexPool&) = delete;

    uint32_t Allocate();
    void Free(uint32_t index);
    // Forgets every index (the column storage stays).
    void Reset();

    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetCount() const { return m_Count; }

    // One bit per index, set to `defaultBit` when the index is allocated and
    // cleared when it is freed; counts its set bits.
    class BitColumn
    {
    public:
        BitColumn(IndexPool& pool, bool defaultBit);
        ~BitColumn();
        BitColumn(const BitColumn&) = delete;
        BitColumn& operator=(const BitColumn&) = delete;

        bool Get(uint32_t index) const { return (m_Bits[index >> 5] >> (index & 31)) & 1u; }
        void Set(uint32_t index, bool value);
        uint32_t GetSetCount() const { return m_SetCount; }

    private:
        friend class IndexPool;
        IndexPool& m_Pool;
        uint32_t* m_Bits = nullptr;
        uint32_t m_SetCount = 0;
        bool m_Default;
    };

    // One value per index: `allocValue` written on allocation, `freeValue`
    // on free. T must be trivially copyable (rows are moved as bytes).
    template<typename T>
    class ValueColumn
    {
    public:
        ValueColumn(IndexPool& pool, const T& allocValue, const T& freeValue)
            : m_Pool(pool), m_AllocValue(allocValue), m_FreeValue(freeValue)
        {
            m_Pool.AddValueColumn(sizeof(T), reinterpret_cast<void**>(&m_Data), &m_AllocValue, &m_FreeValue);
        }
        ~ValueColumn() { m_Pool.RemoveValueColumn(reinterpret_cast<void**>(&m_Data)); }
        ValueColumn(const ValueColumn&) = delete;
        ValueColumn& operator=(const ValueColumn&) = delete;

        T& operator[](uint32_t index) { return m_Data[index]; }
        const T& operator[](uint32_t index) const { return m_Data[index]; }

    private:
        static_assert(std::is_trivially_copyable_v<T>, "value columns hold plain data");
        IndexPool& m_Pool;
        T* m_Data = nullptr;
        T m_AllocValue;
        T m_FreeValue;
    };

private:
    struct ValueColumnRecord
    {
        size_t elementSize;
        void** array;
        const void* allocValue;
        const void* freeValue;
    };

    void Grow();
    void AddBitColumn(BitColumn* column);
    void RemoveBitColumn(BitColumn* column);
    void AddValueColumn(size_t elementSize, void** array, const void* allocValue, const void* freeValue);
    void RemoveValueColumn(void** array);

    MemLabelId m_Label;
    uint32_t m_Capacity = 0;
    uint32_t m_Count = 0;
    dynamic_array<uint32_t> m_FreeQueue;
    uint32_t m_ReadPosition = 0;
    uint32_t m_Delay;
    dynamic_array<BitColumn*> m_BitColumns;
    dynamic_array<ValueColumnRecord> m_ValueColumns;
};
