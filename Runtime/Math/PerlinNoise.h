#pragma once

// Improved gradient noise in two dimensions, roughly in [-1, 1]; 0 at every
// lattice point and mirror-symmetric about both axes.
float PerlinNoise(float x, float y);
