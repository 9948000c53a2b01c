#pragma once
// The falloff of a point or spot light over its normalised range: 1 / (1 +
// 25x), faded to 0 over the last 36% of the range; 0 past the range.
float LightAttenuationFalloff(float x);
