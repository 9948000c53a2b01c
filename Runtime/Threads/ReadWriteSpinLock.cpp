#include "Runtime/Threads/ReadWriteSpinLock.h"

#include <sched.h>

void ReadWriteSpinLock::Yield()
{
    sched_yield();
}
