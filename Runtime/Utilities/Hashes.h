#pragma once
// Non-cryptographic hashes for table and cache keys: SpookyHash V2 (128 bits)
// and CityHash64 (version 1.1). Both read little-endian words, as their
// published forms do on the platforms we run on.
#include <cstddef>
#include <cstdint>

// The two seeds are replaced by the two halves of the result.
void SpookyHash128(const void* data, size_t length, uint64_t* seed1, uint64_t* seed2);
uint64_t CityHash64(const void* data, size_t length);
