#pragma once
// The 32-bit meta flags of a serialized field (stored in its type-tree node)
// and the meta-flag stack of the passes that carry one: flags given to an
// enclosing field apply to everything inside it.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Logging/LogAssert.h"

class TransferMetaFlags
{
public:
    enum : uint32_t
    {
        NoMetaFlags = 0,
        // An object reference the dependency collector follows.
        StrongReference = 0x40,
        // Left unnumbered (index -1) under TransferOptions::SkipOptionalIndices.
        OptionalIndex = 0x1000,
        // The stream is padded with zero bytes to a multiple of 4 after this field.
        AlignAfter = 0x4000,
        // A descendant carries AlignAfter: the byte size misses its padding.
        ChildAligned = 0x8000,
    };

    // One 0 entry: nothing pushed yet.
    TransferMetaFlags();

    // Makes (flags | current) current; every push is popped by the same code.
    void Push(uint32_t flags)
    {
        m_Current |= flags;
        m_Stack.push_back(m_Current);
    }
    void Pop()
    {
        BRUME_DEBUG_ASSERT(m_Stack.size() > 1);
        m_Stack.pop_back();
        m_Current = m_Stack.back();
    }
    uint32_t Current() const { return m_Current; }
    size_t Depth() const { return m_Stack.size(); }

private:
    dynamic_array<uint32_t> m_Stack;
    uint32_t m_Current;
};
