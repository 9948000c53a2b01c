#pragma once
// One 32-bit identifier per shader property name. -1 is no name; registered
// names count up from 0; built-in vectors, matrices and textures carry the
// tags 0x40000000, 0x80000000 and 0xC0000000 plus their index.
#include <cstdint>

struct ShaderPropertyName
{
    int32_t index = -1;

    // Fills `slot` (reset to -1 by the caller). Before the registry exists
    // (static initialisation) the slot is queued and filled at start-up.
    static void InitFromString(ShaderPropertyName& slot, const char* name);
    // The identifier of a name; creates the registry when it does not exist yet.
    static int32_t IdFromString(const char* name);
    // Never null; "<noninit>" for unknown identifiers.
    static const char* GetName(int32_t id);
    // Low 28 bits of the CRC-32 of the name's bytes.
    static uint32_t ComputeNameHash(const char* name);
    static void FindIdByNameHash(int32_t& outID, uint32_t hash);
    static void InitializeRegistry();
    static void CleanupRegistry();
    static bool IsBuiltin(int32_t id) { return id != -1 && (uint32_t(id) & 0xC0000000u) != 0; }

    // Names queued before start-up; a 501st is a fatal programming error.
    static constexpr int kMaxPendingNames = 500;
    static int GetPendingCount();
};
