#pragma once
// The one pattern every request builder and response parser follows.
// A builder: register its id (or not), raise the wait indicator (or not),
// create the packet, write the fields, send it on its channel's queue B:
//
//   NetResult NetProtocol::Send7029(int32_t value) {
//       NetResult refused;
//       if (!BeginRequest(1, 7029, NetRegistration::kRefuse, true, &refused)) return refused;
//       PacketWriter packet = CreatePacket(7029);
//       packet.WriteInt32(value);
//       return SendRequest(packet, 1);
//   }
//
// A parser: remove the request's id (guarded parsers first check it is
// pending and answer LocalError3), lower the indicator, read the result
// header, and only for a success the fields. A body shorter than its table
// or a slot outside its table ends the parse with the reader's error.
#include <cstdint>

#include "game/net/NetResult.h"
#include "game/net/PacketWriter.h"

namespace game
{
class PacketReader;

enum class NetRegistration
{
    kRefuse,        // refused (AlreadyPending) while the id waits
    kIgnoreRefusal, // registers but sends anyway
    kAskFirst,      // Contains first: refused while it waits, then registers
    kNone,          // no registration
};

struct NetProtocol
{
    // Steps 1-2 of a builder; false with `refused` set to AlreadyPending
    // when the request must not go.
    static bool BeginRequest(int32_t channel, uint16_t requestId, NetRegistration registration, bool wait,
                             NetResult* refused);
    static PacketWriter CreatePacket(uint16_t requestId, int32_t kind = 14);
    // Queue B of the channel: Ok, or SendFailed (nothing is rolled back).
    static NetResult SendRequest(PacketWriter& packet, int32_t channel);

    // Steps 1-2 of a parser of a response (request id = response id - 1);
    // false for a guarded parser whose request is not pending (it answers
    // LocalError3 without reading).
    static bool BeginResponse(int32_t channel, uint16_t responseId, bool guarded, bool wait);
    // Step 4: the result header.
    static NetResult ReadResult(PacketReader& reader) { return NetResult::Read(reader); }
};
} // namespace game
