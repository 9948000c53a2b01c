#pragma once
// The crunch texture decoder's four operations. Debian ships no crunch
// decoder: the built-in one refuses every file, so crunched textures load
// without pixels. Tests install a scripted decoder.
#include <cstddef>
#include <cstdint>

struct CrunchTextureInfo
{
    uint32_t structSize = 40;
    uint32_t width = 0, height = 0;
    uint32_t levels = 0, faces = 0;
    uint32_t bytesPerBlock = 0;
    uint32_t userdata0 = 0;   // version value: 1 for supported files
    uint32_t userdata1 = 0;
    int32_t format = -1;      // crunch format number
    uint32_t reserved = 0;
};

struct CrunchDecoder
{
    // A context for the file, or null.
    void* (*beginUnpack)(const void* data, uint32_t size);
    bool (*getTextureInfo)(void* context, CrunchTextureInfo& info);
    // Unpacks one level of every face into faces[i]; room is each face's
    // bytes from that pointer on.
    bool (*unpackLevel)(void* context, void** faces, uint32_t faceCount, uint32_t room, uint32_t rowPitch,
                        uint32_t level);
    bool (*endUnpack)(void* context);
};

// The decoder in use; null restores the built-in one.
void SetCrunchDecoder(const CrunchDecoder* decoder);
const CrunchDecoder& GetCrunchDecoder();
