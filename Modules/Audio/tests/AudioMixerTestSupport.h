#pragma once
// Mixer constants made from plain arrays, and mixers that hold them: the
// mixer is written without a constant and read back with the constant's
// stored bytes in place of the empty one, as a loaded asset would be.
#include <cstring>
#include <initializer_list>

#include "Modules/Audio/Public/AudioMixer.h"
#include "Modules/Audio/Public/AudioMixerConstantTransfer.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Utilities/CRC32.h"
#include "serialize/MemoryCacheWriter.h"
#include "serialize/ObjectSerialization.h"
#include "serialize/StreamWriteTransfer.h"

template<class T>
T* MakeAudioObject()
{
    return static_cast<T*>(Object::Produce(TypeOf<T>(), TypeOf<T>(), 0, kMemBaseObject, kCreateObjectDefault));
}

inline uint32_t NameHash(const char* name)
{
    return ComputeCRC32(name, std::strlen(name));
}

inline GUID TestGuid(uint32_t a)
{
    GUID guid;
    guid.data[0] = a;
    guid.data[3] = ~a;
    return guid;
}

inline dynamic_array<char> NameBuffer(std::initializer_list<const char*> names)
{
    dynamic_array<char> buffer;
    for (const char* name : names)
        buffer.insert(buffer.end(), name, name + std::strlen(name) + 1);
    return buffer;
}

inline dynamic_array<uint8_t> MixerConstantBytes(AudioMixerConstantData& data)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter cache(bytes);
    StreamWriteTransfer transfer;
    transfer.GetWriter().InitWrite(cache);
    data.Transfer(transfer);
    transfer.GetWriter().EndWrite();
    return bytes;
}

// The stored form of `mixer` with `data` as its constant.
inline dynamic_array<uint8_t> MixerBytesWithConstant(AudioMixer& mixer, AudioMixerConstantData& data)
{
    dynamic_array<uint8_t> bytes;
    {
        LogCapture quiet;
        WriteObjectToVector(mixer, bytes, 0);
    }
    // The empty constant is the last 48 bytes.
    bytes.resize_uninitialized(bytes.size() - 48);
    const dynamic_array<uint8_t> constant = MixerConstantBytes(data);
    bytes.insert(bytes.end(), constant.begin(), constant.end());
    return bytes;
}

// Gives a fresh mixer (no constant yet) the constant `data`.
inline void LoadMixerConstant(AudioMixer& mixer, AudioMixerConstantData& data)
{
    const dynamic_array<uint8_t> bytes = MixerBytesWithConstant(mixer, data);
    ReadObjectFromVector(mixer, bytes, 0);
}
