// Any bytes as a channel's received stream: the first byte seeds the chunk
// sizes the bytes arrive in; each chunk is appended to the held bytes and
// cut in place as the receive step does, checked, deciphered under a fixed
// key or unscrambled, and every delivered body is read as every wire type.
// Nothing may crash, leak or raise past the reads.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "game/net/NetFrame.h"
#include "game/net/PacketReader.h"
#include "game/net/PayloadCipher.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace
{
const uint8_t kKey[16] = {'f', 'u', 'z', 'z', 'k', 'e', 'y', '-', '0', '1', '2', '3', '4', '5', '6', '7'};

void ReadEverything(const uint8_t* body, size_t size, uint8_t pick)
{
    game::PacketReader reader(7012, 1, body, size);
    try
    {
        while (!reader.IsAtEnd())
        {
            switch (pick++ % 12)
            {
                case 0: reader.ReadByte(); break;
                case 1: reader.ReadFlag(); break;
                case 2: reader.ReadInt16(); break;
                case 3: reader.ReadInt32(); break;
                case 4: reader.ReadInt64(); break;
                case 5: reader.ReadFloat(); break;
                case 6: reader.ReadDate(); break;
                case 7: reader.ReadString(); break;
                case 8: reader.ReadAsciiString(); break;
                case 9: reader.ReadFixedString(pick % 9); break;
                case 10: reader.ReadGuid(); break;
                default: reader.ReadSlot(pick % 5); break;
            }
        }
    }
    catch (const sys::ScriptException&)
    {
        // The parse ends, as a message parser's does.
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMemory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static game::PayloadCipher cipher(kKey);
    uint32_t chunkSeed = data[0] | 1u;
    ++data;
    --size;
    std::vector<uint8_t> held;
    int32_t sequence = 0;
    size_t at = 0;
    bool open = true;
    while (open && at < size)
    {
        chunkSeed = chunkSeed * 1103515245u + 12345u;
        const size_t chunk = std::min<size_t>(size - at, 1 + (chunkSeed >> 16) % 97);
        held.insert(held.end(), data + at, data + at + chunk);
        at += chunk;
        size_t consumed = 0;
        for (;;)
        {
            game::NetFrameHeader header;
            const game::NetFrameCut cut = game::CutFrame(held.data() + consumed, held.size() - consumed, &header);
            if (cut == game::NetFrameCut::kNeedMore)
                break;
            if (cut == game::NetFrameCut::kBadLength)
            {
                open = false;
                break;
            }
            sequence = game::NextSequence(sequence);
            const uint8_t* body = held.data() + consumed + 8;
            const size_t bodySize = header.length - 8u;
            consumed += header.length;
            // A wrong sequence would close the channel; keep reading here to
            // reach the bodies.
            if (bodySize == 0 || game::FrameChecksum(body, bodySize) != header.checksum)
                continue;
            game::NetBytes plain;
            if (header.kind == game::kFrameEnciphered)
            {
                if (!cipher.TryDecrypt(body, bodySize, &plain))
                    continue;
            }
            else
            {
                plain.assign(body, body + bodySize);
                if (header.kind == game::kFrameScrambled)
                    game::PayloadCipher::XorInPlace(plain.data(), plain.size(), header.sequence);
            }
            ReadEverything(plain.data(), plain.size(), header.sequence);
        }
        held.erase(held.begin(), held.begin() + static_cast<long>(consumed));
    }
    sys::RuntimeCollectPending();
    return 0;
}
