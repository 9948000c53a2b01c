#pragma once
// Renders an object's meta pass into a CPU image through a temporary render
// texture, for the global-illumination code.
#include <cstdint>

class Object;
struct ImageReference;

// Mode 0 captures albedo (sRGB writes, transparent clear), others emission
// (linear, half floats for mode 1, opaque clear). False when no temporary
// texture is available or the readback fails.
bool CaptureMetaPass(int mode, Object* object, uint32_t flags, ImageReference& image, bool postProcess);
