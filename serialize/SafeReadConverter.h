#pragma once
// The converter type alone: SafeReadTransfer.h, which every class
// implementation includes, needs it without the registry's <map>.
class SafeReadTransfer;

// Reads the stored value at the reader's current field (byte-swapped for
// big-endian data), converts it and stores it at the destination.
typedef bool (*SafeReadConverter)(void* destination, SafeReadTransfer& reader);
