#pragma once
// The options word every transfer carries, fixed when the transfer is made
// and readable by class code. Bits not named here are set and tested by
// class code elsewhere and pass through unchanged.
#include <cstdint>

namespace TransferOptions
{
enum : uint32_t
{
    NoOptions = 0,
    // References in the data are (file index, local identifier) pairs.
    PersistentReferences = 0x1,
    // TypeTreeTransfer numbers nodes flagged OptionalIndex with -1.
    SkipOptionalIndices = 0x20,
    NoScriptCallbacks = 0x80,
    // ORed into the options of every serialized file when it is opened.
    SerializedFileOpened = 0x100,
    // The stored data is big-endian: multi-byte values read by
    // SafeReadTransfer and the converters are byte-swapped.
    SwapEndianness = 0x200,
    // A running type tree made only to be compared with a stored one.
    TypeTreeForComparison = 0x2000,
    // The object is written to and read from memory to copy it.
    InMemoryCopy = 0x4000,
    NoReferenceLoading = 0x800000,
    BuiltinResourceFile = 0x1000000,
};
}
