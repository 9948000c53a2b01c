#pragma once
// The streamed writer: each announced field's value is appended to a block
// stream in the running platform's byte order, without names; arrays and
// strings are a 32-bit count followed by the elements.
#include <cstdint>

#include "Runtime/File/BlockStreamWriter.h"
#include "Runtime/Logging/LogAssert.h"
#include "serialize/SerializeTraits.h"
#include "serialize/TransferBase.h"

struct StreamingInfo;

class StreamWriteTransfer : public TransferBase
{
public:
    static constexpr int32_t kRunningPlatform = -2;

    explicit StreamWriteTransfer(uint32_t options = 0, int32_t targetPlatform = kRunningPlatform)
        : TransferBase(options), m_TargetPlatform(targetPlatform)
    {
    }

    static constexpr bool IsWriting() { return true; }
    // Bound by the caller to its cache writer (BlockStreamWriter::InitWrite).
    BlockStreamWriter& GetWriter() { return m_Writer; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }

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
        m_Writer.Write(&data, sizeof(T));
    }
    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags);
    template<class T>
    void TransferRoot(T& object, const char* /*className*/)
    {
        object.Transfer(*this);
    }

    // Zero bytes up to the next multiple of 4.
    void Align() { m_Writer.Align(); }
    void TransferTypelessDataHeader(const char* name, uint32_t& length, uint32_t metaFlags = 0);
    // The bytes, then padding to 4.
    void TransferTypelessDataContent(uint32_t length, void* data);
    void TransferStreamingInfo(const char* name, StreamingInfo& info);

private:
    BlockStreamWriter m_Writer;
    int32_t m_TargetPlatform;
};

template<class Container>
void StreamWriteTransfer::TransferSTLStyleArray(Container& data, uint32_t /*metaFlags*/)
{
    using Element = typename Container::value_type;
    BRUME_ASSERT(data.size() <= 0x7fffffffu);
    int32_t count = static_cast<int32_t>(data.size());
    m_Writer.Write(&count, sizeof(count));
    if constexpr (SerializeTraits<Element>::IsBasicType())
    {
        const Container& source = data; // a string is not made writable to be written
        if (count > 0)
            m_Writer.Write(source.data(), static_cast<size_t>(count) * sizeof(Element));
    }
    else
    {
        for (Element& element : data)
            SerializeTraits<Element>::Transfer(element, *this);
    }
}
