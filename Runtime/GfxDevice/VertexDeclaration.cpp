#include "Runtime/GfxDevice/VertexDeclaration.h"

#include <map>

#include "Runtime/GfxDevice/GfxDoubleCache.h"

bool ChannelInfoArray::operator<(const ChannelInfoArray& o) const
{
    uint64_t a[7], b[7];
    std::memcpy(a, this, sizeof(a));
    std::memcpy(b, &o, sizeof(b));
    for (int w = 6; w >= 0; --w)
        if (a[w] != b[w])
            return a[w] < b[w];
    return false;
}

int GetVertexFormatSize(int format)
{
    static const int kSizes[kVertexFormatCount] = {4, 2, 1, 1, 1, 2, 2, 1, 1, 2, 2, 4, 4};
    return format >= 0 && format < kVertexFormatCount ? kSizes[format] : 0;
}

VertexDeclaration::VertexDeclaration(const ChannelInfoArray& channels)
{
    for (bool& used : m_StreamUsed)
        used = false;
    for (const ChannelInfo& c : channels.channels)
        if (c.IsValid() && c.stream < 4)
            m_StreamUsed[c.stream] = true;
}

struct VertexDeclarationCache::Map
{
    std::map<ChannelInfoArray, VertexDeclaration*> entries;
};

struct VertexDeclarationDoubleCache
{
    GfxDoubleCache<ChannelInfoArray, VertexDeclaration*> cache;
};

VertexDeclarationCache::VertexDeclarationCache(bool useDoubleCache)
    : m_Map(new Map), m_UseDoubleCache(useDoubleCache), m_DoubleCache(nullptr)
{
    if (useDoubleCache)
        m_DoubleCache = new VertexDeclarationDoubleCache;
}

VertexDeclarationCache::~VertexDeclarationCache()
{
    delete m_DoubleCache;
    delete m_Map;
}

VertexDeclaration* VertexDeclarationCache::FindOrCreateDeclaration(const ChannelInfoArray& channels)
{
    if (m_UseDoubleCache)
        return m_DoubleCache->cache.FindOrCreate(
            channels, [this](const ChannelInfoArray& key) { return CreateDeclaration(key); });
    auto it = m_Map->entries.find(channels);
    if (it != m_Map->entries.end())
        return it->second;
    VertexDeclaration* declaration = CreateDeclaration(channels);
    m_Map->entries.emplace(channels, declaration);
    return declaration;
}

void VertexDeclarationCache::Clear()
{
    if (m_UseDoubleCache)
        m_DoubleCache->cache.Clear();
    m_Map->entries.clear();
}

bool VertexDeclarationCacheNeedsDoubleCache(int threadingMode)
{
    return threadingMode >= 2 && threadingMode <= 4;
}
