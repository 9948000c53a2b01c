#pragma once

// GL needs no declaration object of its own: the declaration keeps a copy of
// the channel layout that every draw's vertex set-up reads.

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

class VertexDeclarationGLES : public VertexDeclaration
{
public:
    explicit VertexDeclarationGLES(const ChannelInfoArray& channels)
        : VertexDeclaration(channels), m_Channels(channels)
    {
    }
    const ChannelInfoArray& Channels() const { return m_Channels; }

private:
    ChannelInfoArray m_Channels;
};

class VertexDeclarationCacheGLES : public VertexDeclarationCache
{
public:
    explicit VertexDeclarationCacheGLES(bool useDoubleCache)
        : VertexDeclarationCache(useDoubleCache), m_Made(kMemGfxDevice)
    {
    }
    ~VertexDeclarationCacheGLES() override { DestroyAll(); }
    VertexDeclaration* CreateDeclaration(const ChannelInfoArray& channels) override;
    void DestroyDeclaration(VertexDeclaration* declaration) override;
    // Empties the cache and destroys every declaration it made.
    void DestroyAll();

private:
    dynamic_array<VertexDeclaration*> m_Made;
};
