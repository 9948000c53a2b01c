#pragma once
// Four small numbers in one 32-bit key: a at bits 24-27, b at 16-19, c at
// 8-11 and d at 0-5. It names both a grid size (four extents) and a cell
// (four coordinates).
#include <cstdint>

namespace game
{
class PackedCellKey
{
public:
    PackedCellKey() = default;
    explicit PackedCellKey(int32_t packed) : m_Key(packed) {}
    PackedCellKey(int32_t a, int32_t b, int32_t c, int32_t d) : m_Key(Pack(a, b, c, d)) {}

    // The parts are masked after shifting, so a part too large spills into
    // the bits between the groups only within the group's mask.
    static int32_t Pack(int32_t a, int32_t b, int32_t c, int32_t d)
    {
        const uint32_t packed = ((uint32_t(a) << 24) & 0xFFFFFFFu) | ((uint32_t(b) << 16) & 0xFFFFFu) |
                                ((uint32_t(c) << 8) & 0xFFFu) | (uint32_t(d) & 0x3Fu);
        return static_cast<int32_t>(packed);
    }

    int32_t get_Key() const { return m_Key; }
    int32_t A() const { return (m_Key >> 24) & 0xF; }
    int32_t B() const { return (m_Key >> 16) & 0xF; }
    int32_t C() const { return (m_Key >> 8) & 0xF; }
    int32_t D() const { return m_Key & 0x3F; }

private:
    int32_t m_Key = 0;
};
} // namespace game
