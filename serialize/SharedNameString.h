#pragma once
// A shared, immutable name: one pointer to text that is either a common
// string of the static type-tree table (never counted or freed) or a heap
// copy with an atomic reference count. Copies share the text.
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

class SharedNameString
{
public:
    SharedNameString() = default;
    ~SharedNameString() { Release(); }
    SharedNameString(const SharedNameString& other) { Assign(other); }
    SharedNameString& operator=(const SharedNameString& other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }

    // Shares the common string when the table has the text, else makes a
    // heap copy (count 1) under `label`. Null text gives the null name.
    void Create(const char* text, MemLabelId label);
    // Shares the other's text (counting heap text).
    void Assign(const SharedNameString& other);
    // Drops this holder's share; heap text is freed with the last one.
    void Release();
    // The static empty string.
    void SetEmpty();

    // Never null: the null name reads as "".
    const char* c_str() const { return m_Text != nullptr ? m_Text : ""; }
    const char* GetText() const { return m_Text; }
    bool IsStatic() const;
    // Count of a heap text, 0 for static text and null.
    int32_t GetRefCount() const;

private:
    struct Header
    {
        int32_t refCount;
        MemLabelId label;
    };
    Header* HeaderOf() const { return reinterpret_cast<Header*>(const_cast<char*>(m_Text)) - 1; }

    const char* m_Text = nullptr;
};
