#include "Runtime/Misc/StreamedResource.h"

#include "serialize/TransferKinds.h"

// No references: the reference pass sees nothing.
template<class TransferFunction>
void StreamedResource::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Source, "m_Source", 0x1);
    transfer.Transfer(m_Offset, "m_Offset", 0x1);
    transfer.Transfer(m_Size, "m_Size", 0x1);
}

template void StreamedResource::Transfer(StreamWriteTransfer&);
template void StreamedResource::Transfer(StreamReadTransfer&);
template void StreamedResource::Transfer(RemapTransfer&);
template void StreamedResource::Transfer(TypeTreeTransfer&);
template void StreamedResource::Transfer(SafeReadTransfer&);
