#pragma once
// Every transfer kind, for the .cpp files that instantiate Transfer
// templates. Headers include serialize/TransferFwd.h instead.
#include "serialize/RemapTransfer.h"
#include "serialize/SafeReadTransfer.h"
#include "serialize/StreamReadTransfer.h"
#include "serialize/StreamWriteTransfer.h"
#include "serialize/TypeTreeTransfer.h"

// The five transfer operations of an Object-derived class, each running the
// class's Transfer template under the object's root (in the .cpp). The
// template is also instantiated for every kind: derived classes of other
// units call it without seeing its body, and an optimised build emits no
// copy of an implicit instantiation it has inlined.
#define IMPLEMENT_OBJECT_SERIALIZE(Class)                                                                              \
    void Class::TransferWrite(StreamWriteTransfer& transfer) { transfer.TransferRoot(*this, GetTypeRecord()->className); } \
    void Class::TransferRead(StreamReadTransfer& transfer) { transfer.TransferRoot(*this, GetTypeRecord()->className); }   \
    void Class::TransferRemap(RemapTransfer& transfer) { transfer.TransferRoot(*this, GetTypeRecord()->className); }      \
    void Class::TransferTypeTree(TypeTreeTransfer& transfer) { transfer.TransferRoot(*this, GetTypeRecord()->className); } \
    void Class::TransferTolerantRead(SafeReadTransfer& transfer) { transfer.TransferRoot(*this, GetTypeRecord()->className); } \
    template void Class::Transfer(StreamWriteTransfer&);                                                               \
    template void Class::Transfer(StreamReadTransfer&);                                                                \
    template void Class::Transfer(RemapTransfer&);                                                                     \
    template void Class::Transfer(TypeTreeTransfer&);                                                                  \
    template void Class::Transfer(SafeReadTransfer&);

// The Transfer template of a serialized struct for every kind, in the .cpp
// that defines it: other units and tests call it without seeing its body.
#define INSTANTIATE_TRANSFER(Class)                                                                                    \
    template void Class::Transfer(StreamWriteTransfer&);                                                               \
    template void Class::Transfer(StreamReadTransfer&);                                                                \
    template void Class::Transfer(RemapTransfer&);                                                                     \
    template void Class::Transfer(TypeTreeTransfer&);                                                                  \
    template void Class::Transfer(SafeReadTransfer&);
