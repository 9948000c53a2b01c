#pragma once
// Textures made at run time through the object model: allocated under the
// label, given a fresh instance id, reset to defaults and run through their
// after-load step with the given mode. Never null.
#include "Runtime/Allocator/MemoryLabels.h"

class Texture2D;

Texture2D* Texture2DNewObject(int afterLoadMode, MemLabelId label);
