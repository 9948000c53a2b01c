#pragma once
// Starts the engine once per benchmark process (file systems, init
// callbacks, engine and graphics), for every benchmark that needs objects.
void EnsureEngine();
