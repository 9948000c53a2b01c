#pragma once

// The platform's current GL context object as an opaque handle, null when
// there is none.
void* GetCurrentEAGLContextHandle();
