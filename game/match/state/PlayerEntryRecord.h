#pragma once
// The transfer records of a match's setup: a player as the server sends it
// (turned into a card for the match), the small value pairs and the runs per
// inning of the score messages.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class PlayerCard;

class PlayerEntryRecord : public sys::Object
{
public:
    static constexpr int32_t kCounters = 21;
    using Counters = std::array<int32_t, kCounters>;

    // Index 0-20: the entry becomes value modulo 256 (the key's array is made
    // zeroed when new, whatever the index).
    void SetCounter(int32_t key, int32_t index, int32_t value);
    // Adds value modulo 256 to the entry.
    void AddCounter(int32_t key, int32_t index, int32_t value);
    // Null (logged) when no card can be made for the template.
    sys::Ref<PlayerCard> ToCard() const;
    // The reverse: the card's values and its 21 stats under key 3.
    static sys::Ref<PlayerEntryRecord> FromCard(const PlayerCard& card);
    // 255 (a byte with no order) is -1.
    static int32_t ByteToOrder(int32_t n) { return n < 255 ? n : -1; }

    int32_t Uid = 0;
    int32_t TemplateId = 0;
    int32_t CardValue = 0;
    int32_t Fatigue = 0;
    int32_t Level = 0;
    int32_t BattingSlot = -1;
    int32_t BattingOrder = -1;
    int32_t PitchingSlot = -1;
    int32_t PitchingOrder = -1;
    int32_t DetailValue = -1;
    std::map<int32_t, Counters> CounterSets;
};

struct ShortPair
{
    int16_t first = 0;
    int16_t second = 0;
};

struct IntPair
{
    int32_t first = 0;
    int32_t second = 0;
    std::string ToString() const { return std::to_string(first) + "," + std::to_string(second); }
};

class InningRunList
{
public:
    InningRunList() { Pairs.reserve(12); }
    // Sum of the second halves.
    int32_t get_Total() const;

    std::vector<ShortPair> Pairs;
};

struct IntRecord
{
    int32_t value = -1;
};

// Ascending by the int field.
struct IntRecordComparer
{
    static int32_t Compare(const IntRecord& a, const IntRecord& b)
    {
        return b.value < a.value ? 1 : a.value < b.value ? -1 : 0;
    }
};
} // namespace game
