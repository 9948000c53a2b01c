#pragma once
// Runs the transfer kinds over plain (non-Object) test classes and byte arrays.
#include "Runtime/Containers/dynamic_array.h"
#include "serialize/MemoryCacheReader.h"
#include "serialize/MemoryCacheWriter.h"
#include "serialize/SafeReadTransfer.h"
#include "serialize/StreamReadTransfer.h"
#include "serialize/StreamWriteTransfer.h"
#include "serialize/TypeTreeTransfer.h"

// What the block reader logs when a read leaves a memory stream's range.
inline const char* const kCorruptedMemoryStream =
    "The file 'MemoryStream' is corrupted! Remove it and launch brume again!\n[Position out of bounds!]";

template<class T>
dynamic_array<uint8_t> WriteStream(T& object, uint32_t options = 0)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter cache(bytes);
    StreamWriteTransfer transfer(options);
    transfer.GetWriter().InitWrite(cache);
    transfer.TransferRoot(object, "");
    transfer.GetWriter().EndWrite();
    return bytes;
}

// False when the reader met data it could not trust (and logged it).
template<class T>
bool ReadStream(T& object, const dynamic_array<uint8_t>& bytes, uint32_t options = 0)
{
    MemoryCacheReader cache(bytes);
    StreamReadTransfer transfer(options);
    transfer.GetReader().InitRead(cache, 0, bytes.size());
    transfer.TransferRoot(object, "");
    transfer.GetReader().EndRead();
    return !transfer.GetReader().HasFailed();
}

template<class T>
void MakeTypeTree(T& object, const char* className, TypeTree& tree)
{
    tree.Reset();
    TypeTreeTransfer transfer(tree, 0, &object, sizeof(T));
    transfer.TransferRoot(object, className);
}

// Reads `object` from bytes laid out as `stored` describes.
// `plans`: kept by the caller across reads, as a file keeps them per type.
template<class T>
bool SafeRead(T& object, const char* className, const TypeTree& stored, const dynamic_array<uint8_t>& bytes,
              uint32_t options = 0, const SerializedFieldRenames* localRenames = nullptr, SafeReadPlans* plans = nullptr)
{
    MemoryCacheReader cache(bytes);
    SafeReadTransfer transfer;
    BlockStreamReader& reader = transfer.Begin(stored, 0, bytes.size(), options, kMemTempAlloc);
    transfer.SetLocalRenames(localRenames);
    transfer.SetPlans(plans);
    reader.InitRead(cache, 0, bytes.size());
    transfer.TransferRoot(object, className);
    reader.EndRead();
    return !reader.HasFailed();
}
