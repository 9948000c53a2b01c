#pragma once
// The streamed reader: reads back what StreamWriteTransfer wrote, field by
// field in the same order, from data in the running platform's byte order.
// Counts read from the data are checked against the bytes that remain
// before anything is allocated.
#include <cstdint>
#include <type_traits>

#include "Runtime/File/BlockStreamReader.h"
#include "serialize/SerializeTraits.h"
#include "serialize/TransferBase.h"

struct StreamingInfo;

class StreamReadTransfer : public TransferBase
{
public:
    // `label`: for what the object allocates while reading.
    explicit StreamReadTransfer(uint32_t options = 0, MemLabelId label = kMemSerialization)
        : TransferBase(options), m_Label(label)
    {
    }

    static constexpr bool IsReading() { return true; }
    // Bound by the caller to the object's byte range (BlockStreamReader::InitRead).
    BlockStreamReader& GetReader() { return m_Reader; }
    const BlockStreamReader& GetReader() const { return m_Reader; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

    template<class T>
    void Transfer(T& data, const char* /*name*/, uint32_t metaFlags = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
        if (metaFlags & TransferMetaFlags::AlignAfter)
            Align();
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* /*typeName*/, uint32_t metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }
    template<class T>
    void TransferBasicData(T& data)
    {
        m_Reader.ReadValue(data);
    }
    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags);
    template<class T>
    void TransferRoot(T& object, const char* /*className*/)
    {
        object.Transfer(*this);
    }

    // Skips to the next multiple of 4.
    void Align() { m_Reader.Align(); }
    void ReadDirect(void* destination, size_t length) { m_Reader.Read(destination, length); }
    // A length larger than what remains is refused as 0 (the reader is then failed).
    void TransferTypelessDataHeader(const char* name, uint32_t& length, uint32_t metaFlags = 0);
    // Copies the bytes, or skips them for a null destination, then aligns.
    void TransferTypelessDataContent(uint32_t length, void* destination);
    void TransferStreamingInfo(const char* name, StreamingInfo& info);

    // True when `count` values of at least `minimumSize` bytes each fit in what
    // remains; otherwise the reader is failed (and the corruption logged).
    bool CheckCount(int64_t count, uint32_t minimumSize)
    {
        // Bytes in the current block lie in the range: nothing more to check.
        if (!m_Reader.HasFailed() && count >= 0 && m_Reader.FitsInBlock(uint64_t(count) * minimumSize))
            return true;
        return CheckCountAgainstRange(count, minimumSize);
    }

private:
    bool CheckCountAgainstRange(int64_t count, uint32_t minimumSize);

    BlockStreamReader m_Reader;
    MemLabelId m_Label;
};

template<class Container>
void StreamReadTransfer::TransferSTLStyleArray(Container& data, uint32_t /*metaFlags*/)
{
    using Element = typename Container::value_type;
    using Traits = SerializeTraits<Element>;
    int32_t count = 0;
    m_Reader.ReadValue(count);
    if (!CheckCount(count, Traits::MinimumStreamSize()))
    {
        data.resize(0);
        return;
    }
    data.resize(static_cast<size_t>(count));
    if constexpr (Traits::IsBasicType())
    {
        if constexpr (std::is_same_v<Element, bool>)
        {
            for (size_t i = 0; i < static_cast<size_t>(count); ++i)
            {
                bool value = false;
                m_Reader.ReadValue(value);
                data[i] = value;
            }
        }
        else if (count > 0)
            m_Reader.Read(data.data(), static_cast<size_t>(count) * sizeof(Element));
    }
    else
    {
        for (Element& element : data)
            Traits::Transfer(element, *this);
    }
}
