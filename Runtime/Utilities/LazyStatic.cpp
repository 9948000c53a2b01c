#include "Runtime/Utilities/LazyStatic.h"

ReadWriteSpinLock& LazyStaticCreationLock()
{
    // Constant-initialised: usable from any static initialiser.
    static constinit ReadWriteSpinLock lock;
    return lock;
}
