#pragma once
// An object's meta pass (its albedo or emission as the global-illumination
// baker sees it) and the post-process of a captured meta-pass image. The
// global-illumination code installs both; until it does, no meta pass draws
// anything and captured images are left as read.
#include <cstdint>

class Object;

typedef void (*DrawMetaPassFunction)(uint32_t flags, Object* object, int mode);
typedef void (*PostProcessGIImageFunction)(void* pixels, int width, int height);

void DrawMetaPass(uint32_t flags, Object* object, int mode);
void PostProcessGIImage(void* pixels, int width, int height);
// Null restores the empty behaviour.
void SetMetaPassFunctions(DrawMetaPassFunction draw, PostProcessGIImageFunction postProcess);
