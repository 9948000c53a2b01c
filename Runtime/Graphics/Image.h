#pragma once
// A CPU image the engine hands to readbacks and uploads: texture format,
// size, row size in bytes and pixels it does not own.
#include "Runtime/Graphics/TextureFormat.h"

struct ImageReference : BitmapRef
{
    ImageReference() = default;
    ImageReference(int width, int height, int rowBytes, int32_t textureFormat, void* data)
    {
        Init(width, height, rowBytes, textureFormat, data);
    }
};
