#include "serialize/SharedNameString.h"

#include <atomic>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "serialize/CommonStrings.h"

namespace
{
static_assert(sizeof(int32_t) + sizeof(MemLabelId) == 8, "heap names have an 8-byte header");

// The table's final zero byte is the empty name.
const char* StaticEmpty()
{
    return CommonStrings::kBuffer + CommonStrings::kBufferSize;
}

std::atomic<int32_t>& CountOf(void* header)
{
    return *reinterpret_cast<std::atomic<int32_t>*>(header);
}
}

bool SharedNameString::IsStatic() const
{
    return m_Text != nullptr && (CommonStrings::Contains(m_Text) || m_Text == StaticEmpty());
}

int32_t SharedNameString::GetRefCount() const
{
    if (m_Text == nullptr || IsStatic())
        return 0;
    return CountOf(HeaderOf()).load(std::memory_order_acquire);
}

void SharedNameString::Create(const char* text, MemLabelId label)
{
    Release();
    if (text == nullptr)
        return;
    if (*text == '\0')
    {
        m_Text = StaticEmpty();
        return;
    }
    if (const char* common = CommonStrings::Find(text))
    {
        m_Text = common;
        return;
    }
    size_t length = std::strlen(text);
    char* block = static_cast<char*>(BRUME_MALLOC(label, sizeof(Header) + length + 1));
    if (block == nullptr)
        return;
    Header* header = reinterpret_cast<Header*>(block);
    new (&CountOf(header)) std::atomic<int32_t>(1);
    header->label = label;
    std::memcpy(block + sizeof(Header), text, length + 1);
    m_Text = block + sizeof(Header);
}

void SharedNameString::Assign(const SharedNameString& other)
{
    if (other.m_Text != nullptr && !other.IsStatic())
        CountOf(other.HeaderOf()).fetch_add(1, std::memory_order_seq_cst);
    Release();
    m_Text = other.m_Text;
}

void SharedNameString::Release()
{
    if (m_Text != nullptr && !IsStatic())
    {
        Header* header = HeaderOf();
        if (CountOf(header).fetch_sub(1, std::memory_order_seq_cst) == 1)
            BRUME_FREE(header->label, header);
    }
    m_Text = nullptr;
}

void SharedNameString::SetEmpty()
{
    Release();
    m_Text = StaticEmpty();
}
