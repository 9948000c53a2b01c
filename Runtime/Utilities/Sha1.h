#pragma once

#include <cstddef>

#include "Runtime/Containers/ContainersFwd.h"

// The SHA-1 digest of the bytes as 40 lower-case hex digits, two per digest
// byte in digest order.
core::string Sha1ToHexString(const void* data, size_t length);
