#pragma once
// Every transfer kind, for the .cpp files that instantiate Transfer
// templates. Headers include serialize/TransferFwd.h instead.
#include "serialize/RemapTransfer.h"
#include "serialize/SafeReadTransfer.h"
#include "serialize/StreamReadTransfer.h"
#include "serialize/StreamWriteTransfer.h"
#include "serialize/TypeTreeTransfer.h"

// The five transfer operations of an Object-derived class, each running the
// class's Transfer template under the object's root (in the .cpp).
#define IMPLEMENT_OBJECT_SERIALIZE(Class)                                                                              \
    void Class::TransferWrite(StreamWriteTransfer& transfer) { transfer.TransferRoot(*this, GetTypeRecord()->className); } \
    void Class::TransferRead(StreamReadTransfer& transfer) { transfer.TransferRoot(*this, GetTypeRecord()->className); }   \
    void Class::TransferRemap(RemapTransfer& transfer) { transfer.TransferRoot(*this, GetTypeRecord()->className); }      \
    void Class::TransferTypeTree(TypeTreeTransfer& transfer) { transfer.TransferRoot(*this, GetTypeRecord()->className); } \
    void Class::TransferTolerantRead(SafeReadTransfer& transfer) { transfer.TransferRoot(*this, GetTypeRecord()->className); }
