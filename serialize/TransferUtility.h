#pragma once
// The conventions of serializable classes. A structure:
//
//     struct Limits
//     {
//         DECLARE_SERIALIZE(Limits)
//         float min, max;
//     };
//     template<class TransferFunction>
//     void Limits::Transfer(TransferFunction& transfer)
//     {
//         TRANSFER(min);
//         TRANSFER(max);
//     }
//
// Fields are announced in the same order to every transfer kind; the order
// is the serialized order. A one-byte field followed by other data is
// followed by transfer.Align(). Meta flags go with the field:
// transfer.Transfer(m_Target, "m_Target", TransferMetaFlags::StrongReference).
// Pass TransferMetaFlags::AlignAfter only on leaf fields; after anything else
// call transfer.Align(). Class code that needs to know the kind asks
// TransferFunction::IsReading() / IsWriting() (constant expressions).
//
// Headers declare the Transfer template only (with serialize/TransferFwd.h
// for the kinds); the body lives in the .cpp, which includes
// serialize/TransferKinds.h. For Object-derived classes,
// IMPLEMENT_OBJECT_SERIALIZE (after the body) instantiates it for every kind.
#include "serialize/SerializeTraits.h"
#include "serialize/TransferFwd.h"
#include "serialize/TransferMetaFlags.h"
#include "serialize/TransferOptions.h"

#define DECLARE_SERIALIZE(typeName)                                                                                    \
    static const char* GetTypeString() { return #typeName; }                                                          \
    template<class TransferFunction>                                                                                   \
    void Transfer(TransferFunction& transfer);

// The field announced under its member name.
#define TRANSFER(field) transfer.Transfer(field, #field)

// In the body of an Object-derived class: its Transfer template and the five
// transfer operations of Object, defined in the .cpp by
// IMPLEMENT_OBJECT_SERIALIZE(Class) (serialize/TransferKinds.h). The class's
// Transfer calls its base class's Transfer first.
#define DECLARE_OBJECT_SERIALIZE()                                                                                     \
    template<class TransferFunction>                                                                                   \
    void Transfer(TransferFunction& transfer);                                                                         \
    void TransferWrite(StreamWriteTransfer& transfer) override;                                                        \
    void TransferRead(StreamReadTransfer& transfer) override;                                                          \
    void TransferRemap(RemapTransfer& transfer) override;                                                              \
    void TransferTypeTree(TypeTreeTransfer& transfer) override;                                                        \
    void TransferTolerantRead(SafeReadTransfer& transfer) override;
