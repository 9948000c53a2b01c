#include "Runtime/Shaders/ShaderPropertyName.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sched.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
struct ByteLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
typedef std::map<const char*, int32_t, ByteLess> NameMap;

struct PendingName
{
    ShaderPropertyName* slot;
    const char* name;
};

// Constant-initialised: names are queued by static initialisers of any unit.
PendingName g_Pending[ShaderPropertyName::kMaxPendingNames];
int g_PendingCount = 0;
NameMap* g_Map = nullptr;
dynamic_array<const char*>* g_ByID = nullptr;
int32_t g_NextID = 0;
uint64_t g_Lock = 0;
constexpr uint64_t kWriterMarker = 0xFFFFFFF1u;

void LockRead()
{
    for (;;)
    {
        uint64_t v = __atomic_load_n(&g_Lock, __ATOMIC_RELAXED);
        if (v != kWriterMarker &&
            __atomic_compare_exchange_n(&g_Lock, &v, v + 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            return;
        if (v == kWriterMarker)
            sched_yield();
    }
}
void UnlockRead()
{
    __atomic_sub_fetch(&g_Lock, 1, __ATOMIC_RELEASE);
}
void LockWrite()
{
    for (;;)
    {
        uint64_t expected = 0;
        if (__atomic_compare_exchange_n(&g_Lock, &expected, kWriterMarker, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            return;
        sched_yield();
    }
}
void UnlockWrite()
{
    __atomic_store_n(&g_Lock, 0, __ATOMIC_RELEASE);
}

bool RegistryExists()
{
    return __atomic_load_n(&g_Map, __ATOMIC_ACQUIRE) != nullptr;
}

RuntimeInitCallbacks::StaticRegistration g_Registration(
    [](void*) { ShaderPropertyName::InitializeRegistry(); }, [](void*) { ShaderPropertyName::CleanupRegistry(); }, 0);
} // namespace

void ShaderPropertyName::InitFromString(ShaderPropertyName& slot, const char* name)
{
    if (!RegistryExists())
    {
        if (g_PendingCount >= kMaxPendingNames)
        {
            // Past the table's end lies other static data; stop before writing there.
            std::fprintf(stderr, "ShaderPropertyName: more than %d names resolved before start-up (\"%s\")\n",
                         kMaxPendingNames, name);
            std::abort();
        }
        g_Pending[g_PendingCount++] = PendingName{&slot, name};
        return;
    }
    if (std::strcmp(name, "<noninit>") == 0)
    {
        slot.index = -1;
        return;
    }
    LockRead();
    NameMap::const_iterator it = g_Map->find(name);
    if (it != g_Map->end())
    {
        slot.index = it->second;
        UnlockRead();
        return;
    }
    UnlockRead();

    int index = 0;
    if (FindBuiltinVector(name, index))
        slot.index = int32_t(uint32_t(index) | 0x40000000u);
    else if (FindBuiltinMatrix(name, index))
        slot.index = int32_t(uint32_t(index) | 0x80000000u);
    else if (FindBuiltinTexture(name, index))
        slot.index = int32_t(uint32_t(index) | 0xC0000000u);

    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(BRUME_MALLOC_ALIGNED(kMemShader, length + 1, 16));
    std::memcpy(copy, name, length + 1);

    LockWrite();
    const bool builtin = IsBuiltin(slot.index);
    if (!builtin)
        slot.index = g_NextID++;
    std::pair<NameMap::iterator, bool> inserted = g_Map->insert(NameMap::value_type(copy, slot.index));
    if (!inserted.second)
    {
        if (!builtin)
            --g_NextID;
        slot.index = inserted.first->second;
        UnlockWrite();
        BRUME_FREE(kMemShader, copy);
        return;
    }
    if (!builtin)
        g_ByID->push_back(copy);
    UnlockWrite();
}

int32_t ShaderPropertyName::IdFromString(const char* name)
{
    if (!RegistryExists())
        InitializeRegistry();
    ShaderPropertyName slot;
    InitFromString(slot, name);
    return slot.index;
}

const char* ShaderPropertyName::GetName(int32_t id)
{
    if (id == -1)
        return "<noninit>";
    const uint32_t tag = uint32_t(id) & 0xC0000000u;
    const int index = int(uint32_t(id) & 0x3FFFFFFFu);
    if (tag == 0x80000000u)
        return GetBuiltinMatrixName(index);
    if (tag == 0xC0000000u)
        return GetBuiltinTextureName(index);
    if (tag == 0x40000000u)
        return GetBuiltinVectorName(index);
    if (!RegistryExists())
        return "<noninit>";
    LockRead();
    const char* result = id >= 0 && size_t(id) < g_ByID->size() ? (*g_ByID)[size_t(id)] : "<noninit>";
    UnlockRead();
    return result;
}

uint32_t ShaderPropertyName::ComputeNameHash(const char* name)
{
    return ComputeCRC32(name, std::strlen(name)) & 0x0FFFFFFFu;
}

void ShaderPropertyName::FindIdByNameHash(int32_t& outID, uint32_t hash)
{
    outID = -1;
    if (!RegistryExists())
        return;
    LockRead();
    for (const NameMap::value_type& entry : *g_Map)
        if (ComputeNameHash(entry.first) == hash)
            outID = entry.second;
    UnlockRead();
}

void ShaderPropertyName::InitializeRegistry()
{
    if (RegistryExists())
        return;
    BuiltinShaderNameTables::Build();
    g_ByID = BRUME_NEW(dynamic_array<const char*>, kMemShader)(kMemShader);
    __atomic_store_n(&g_Map, new NameMap, __ATOMIC_RELEASE);
    ShaderPropertyName empty;
    InitFromString(empty, "");
    for (int i = 0; i < g_PendingCount; ++i)
    {
        g_Pending[i].slot->index = -1;
        InitFromString(*g_Pending[i].slot, g_Pending[i].name);
    }
}

void ShaderPropertyName::CleanupRegistry()
{
    if (!RegistryExists())
        return;
    for (const NameMap::value_type& entry : *g_Map)
        BRUME_FREE(kMemShader, const_cast<char*>(entry.first));
    delete g_Map;
    __atomic_store_n(&g_Map, nullptr, __ATOMIC_RELEASE);
    BRUME_DELETE(g_ByID, kMemShader);
    g_ByID = nullptr;
    g_NextID = 0;
}

int ShaderPropertyName::GetPendingCount()
{
    return g_PendingCount;
}
