#pragma once
// The exception entry of jobs compiled ahead of time: they cannot unwind, so
// the code that runs them saves a recovery point per thread, and JobAbort
// logs the exception and resumes there.
//
//   if (JobAbortAcquireSlot() >= 0)
//   {
//       if (setjmp(*JobAbortGetContext()) == 0)
//           RunCompiledJob();   // may call JobAbort
//       JobAbortReleaseSlot();
//   }
//
// Frames between the recovery point and JobAbort are left without running
// destructors: compiled job code holds no objects that need them.

#include <csetjmp>

constexpr int kJobAbortSlotCount = 128;

// Gives the calling thread a free recovery slot; its index, or -1 when all
// are taken.
int JobAbortAcquireSlot();
// Returns the calling thread's slot (if any) to the free list.
void JobAbortReleaseSlot();
// The calling thread's saved context, or null without a slot.
jmp_buf* JobAbortGetContext();

// Logs "<type>: <message>" with the compiled-job notice as an exception and
// resumes at the calling thread's recovery point. A thread without a slot has
// nowhere to go: the call returns after logging.
void JobAbort(const char* exceptionType, const char* message);
