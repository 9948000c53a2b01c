#include "platform/crunch/Crunch.h"

namespace
{
void* RefuseBegin(const void*, uint32_t)
{
    return nullptr;
}
bool RefuseInfo(void*, CrunchTextureInfo&)
{
    return false;
}
bool RefuseLevel(void*, void**, uint32_t, uint32_t, uint32_t, uint32_t)
{
    return false;
}
bool RefuseEnd(void*)
{
    return false;
}

const CrunchDecoder kBuiltIn = {RefuseBegin, RefuseInfo, RefuseLevel, RefuseEnd};
const CrunchDecoder* g_Decoder = &kBuiltIn;
} // namespace

void SetCrunchDecoder(const CrunchDecoder* decoder)
{
    g_Decoder = decoder != nullptr ? decoder : &kBuiltIn;
}

const CrunchDecoder& GetCrunchDecoder()
{
    return *g_Decoder;
}
