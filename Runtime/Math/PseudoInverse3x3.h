#pragma once
#include "Runtime/Math/Vector4f.h"

// Moore-Penrose pseudo-inverse of a 3x3 matrix given as three four-float
// columns (the fourth float is ignored, and written as 0). Singular values
// below 1e-6 count as zero, so matrices with a zero or near-zero scale still
// get a usable, finite inverse. Fixed work: no iteration to convergence.
void PseudoInverse3x3(const Vector4f in[3], Vector4f out[3]);
