#include "Runtime/Utilities/IndexPool.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/ContainersFwd.h"

namespace
{
size_t BitWords(uint32_t capacity)
{
    return (size_t(capacity) + 31) / 32;
}

void* Resize(void* block, size_t bytes, MemLabelId label)
{
    void* grown = BRUME_REALLOC(label, block, bytes);
    if (grown == nullptr)
        core::ThrowContainerOutOfMemory();
    return grown;
}
}

IndexPool::IndexPool(MemLabelId label, uint32_t reuseDelay)
    : m_Label(label), m_FreeQueue(label), m_Delay(reuseDelay), m_BitColumns(label), m_ValueColumns(label)
{
}

IndexPool::~IndexPool()
{
    // Columns outlive the pool only by mistake; their storage goes with it.
    for (BitColumn* column : m_BitColumns)
    {
        BRUME_FREE(m_Label, column->m_Bits);
        column->m_Bits = nullptr;
    }
    for (ValueColumnRecord& record : m_ValueColumns)
    {
        BRUME_FREE(m_Label, *record.array);
        *record.array = nullptr;
    }
}

uint32_t IndexPool::Allocate()
{
    uint32_t index;
    uint32_t waiting = static_cast<uint32_t>(m_FreeQueue.size()) - m_ReadPosition;
    if (waiting > m_Delay)
    {
        if (m_Delay == 0)
        {
            index = m_FreeQueue.back();
            m_FreeQueue.pop_back();
        }
        else
        {
            index = m_FreeQueue[m_ReadPosition++];
            uint32_t left = static_cast<uint32_t>(m_FreeQueue.size()) - m_ReadPosition;
            if (m_ReadPosition >= (m_Delay > left ? m_Delay : left))
            {
                m_FreeQueue.erase(m_FreeQueue.begin(), m_FreeQueue.begin() + m_ReadPosition);
                m_ReadPosition = 0;
            }
        }
    }
    else
    {
        if (m_Count == m_Capacity)
            Grow();
        index = m_Count++;
    }

    for (BitColumn* column : m_BitColumns)
        column->Set(index, column->m_Default);
    for (ValueColumnRecord& record : m_ValueColumns)
        std::memcpy(static_cast<char*>(*record.array) + size_t(index) * record.elementSize, record.allocValue,
                    record.elementSize);
    return index;
}

void IndexPool::Free(uint32_t index)
{
    for (BitColumn* column : m_BitColumns)
        column->Set(index, false);
    for (ValueColumnRecord& record : m_ValueColumns)
        std::memcpy(static_cast<char*>(*record.array) + size_t(index) * record.elementSize, record.freeValue,
                    record.elementSize);
    m_FreeQueue.push_back(index);
}

void IndexPool::Reset()
{
    m_FreeQueue.clear();
    m_ReadPosition = 0;
    m_Count = 0;
}

void IndexPool::Grow()
{
    uint32_t oldWords = static_cast<uint32_t>(BitWords(m_Capacity));
    m_Capacity = m_Capacity == 0 ? 1 : m_Capacity * 2;
    size_t words = BitWords(m_Capacity);
    for (BitColumn* column : m_BitColumns)
    {
        column->m_Bits = static_cast<uint32_t*>(Resize(column->m_Bits, words * sizeof(uint32_t), m_Label));
        std::memset(column->m_Bits + oldWords, 0, (words - oldWords) * sizeof(uint32_t));
    }
    for (ValueColumnRecord& record : m_ValueColumns)
        *record.array = Resize(*record.array, size_t(m_Capacity) * record.elementSize, m_Label);
}

void IndexPool::AddBitColumn(BitColumn* column)
{
    size_t words = BitWords(m_Capacity);
    if (words != 0)
    {
        column->m_Bits = static_cast<uint32_t*>(Resize(nullptr, words * sizeof(uint32_t), m_Label));
        std::memset(column->m_Bits, 0, words * sizeof(uint32_t));
    }
    m_BitColumns.push_back(column);
}

void IndexPool::RemoveBitColumn(BitColumn* column)
{
    for (size_t i = 0; i < m_BitColumns.size(); ++i)
    {
        if (m_BitColumns[i] == column)
        {
            m_BitColumns.erase_swap_back(m_BitColumns.begin() + i);
            break;
        }
    }
    BRUME_FREE(m_Label, column->m_Bits);
    column->m_Bits = nullptr;
}

void IndexPool::AddValueColumn(size_t elementSize, void** array, const void* allocValue, const void* freeValue)
{
    if (m_Capacity != 0)
        *array = Resize(nullptr, size_t(m_Capacity) * elementSize, m_Label);
    m_ValueColumns.push_back({elementSize, array, allocValue, freeValue});
}

void IndexPool::RemoveValueColumn(void** array)
{
    for (size_t i = 0; i < m_ValueColumns.size(); ++i)
    {
        if (m_ValueColumns[i].array == array)
        {
            m_ValueColumns.erase_swap_back(m_ValueColumns.begin() + i);
            break;
        }
    }
    BRUME_FREE(m_Label, *array);
    *array = nullptr;
}

IndexPool::BitColumn::BitColumn(IndexPool& pool, bool defaultBit) : m_Pool(pool), m_Default(defaultBit)
{
    m_Pool.AddBitColumn(this);
}

IndexPool::BitColumn::~BitColumn()
{
    m_Pool.RemoveBitColumn(this);
}

void IndexPool::BitColumn::Set(uint32_t index, bool value)
{
    uint32_t& word = m_Bits[index >> 5];
    uint32_t bit = 1u << (index & 31);
    bool was = (word & bit) != 0;
    if (value == was)
        return;
    if (value)
    {
        word |= bit;
        ++m_SetCount;
    }
    else
    {
        word &= ~bit;
        --m_SetCount;
    }
}
