#pragma once
// Shared by the preload benchmarks of one executable.

// Files under mem:/, the runtime start-up and the engine, once.
void StartBenchEngine();
