#pragma once
// Seam until player start-up lands: the runtime core's start and clean-up,
// as far as the process entry needs them. The real player start-up replaces
// this file.

// Once per process (until PlayerRuntimeCleanupCore): records the main
// thread, sets up the memory manager and the file systems, then runs the
// registered runtime init callbacks.
void PlayerRuntimeInitCore();
// Only after PlayerRuntimeInitCore: the cleanup callbacks, then the file
// systems and the memory manager go away.
void PlayerRuntimeCleanupCore();
bool IsPlayerRuntimeInitialized();
