#include "Runtime/Math/Random.h"

#include <ctime>

namespace
{
// Seeded during static initialisation, before any script can draw from it.
Rand gGlobalRandom(uint32_t(std::time(nullptr)));
} // namespace

Rand& GetGlobalRandom()
{
    return gGlobalRandom;
}
