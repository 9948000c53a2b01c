#include "serialize/TransferMetaFlags.h"

TransferMetaFlags::TransferMetaFlags() : m_Stack(kMemTempAlloc), m_Current(0)
{
    m_Stack.reserve(4);
    m_Stack.push_back(0);
}
