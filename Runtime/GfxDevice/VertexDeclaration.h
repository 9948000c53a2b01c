#pragma once
// Vertex channel layouts and the device objects that describe them.
#include <cstdint>
#include <cstring>

constexpr int kShaderChannelCount = 14;

// One channel: stream, byte offset in the stream's vertex, format code, and
// the component count in the low 3 bits of dimension (0 = absent).
struct ChannelInfo
{
    uint8_t stream;
    uint8_t offset;
    uint8_t format;
    uint8_t dimension;

    bool IsValid() const { return (dimension & 7) != 0; }
};

// The key of vertex declarations: 56 bytes of plain data, compared as seven
// 64-bit words (ordering from the last word down).
struct ChannelInfoArray
{
    ChannelInfo channels[kShaderChannelCount];

    bool operator==(const ChannelInfoArray& o) const { return std::memcmp(this, &o, sizeof(*this)) == 0; }
    bool operator!=(const ChannelInfoArray& o) const { return !(*this == o); }
    bool operator<(const ChannelInfoArray& o) const;
};
static_assert(sizeof(ChannelInfoArray) == 56, "vertex channel key is 56 bytes");

// Vertex format codes and the byte size of one component.
enum VertexFormat : uint8_t
{
    kVertexFormatFloat = 0,
    kVertexFormatFloat16 = 1,
    kVertexFormatColor = 2,
    kVertexFormatUNorm8 = 3,
    kVertexFormatSNorm8 = 4,
    kVertexFormatUNorm16 = 5,
    kVertexFormatSNorm16 = 6,
    kVertexFormatUInt8 = 7,
    kVertexFormatSInt8 = 8,
    kVertexFormatUInt16 = 9,
    kVertexFormatSInt16 = 10,
    kVertexFormatUInt32 = 11,
    kVertexFormatSInt32 = 12,
    kVertexFormatCount = 13,
};
// Byte size of one component of a vertex format code (0-12); 0 for others.
int GetVertexFormatSize(int format);

// Base of the backends' declarations.
class VertexDeclaration
{
public:
    explicit VertexDeclaration(const ChannelInfoArray& channels);
    virtual ~VertexDeclaration() = default;

    bool m_StreamUsed[4];
};

// The four tiny most-recently-used caches of a device.
struct RecentVertexDeclCache
{
    ChannelInfoArray keys[4];
    VertexDeclaration* declarations[4];
    uint8_t order[4]; // slot numbers, most recent first; 0xFF = free

    void Init()
    {
        std::memset(this, 0, sizeof(*this));
        std::memset(order, 0xFF, sizeof(order));
    }
};

struct VertexDeclarationDoubleCache;

// Per-device cache of declarations keyed by the full channel description;
// never evicts. Backends supply creation and destruction.
class VertexDeclarationCache
{
public:
    // useDoubleCache when other threads (render thread, graphics jobs) ask too.
    explicit VertexDeclarationCache(bool useDoubleCache);
    virtual ~VertexDeclarationCache();

    VertexDeclaration* FindOrCreateDeclaration(const ChannelInfoArray& channels);
    void Clear();
    bool UsesDoubleCache() const { return m_UseDoubleCache; }

    virtual VertexDeclaration* CreateDeclaration(const ChannelInfoArray& channels) = 0;
    virtual void DestroyDeclaration(VertexDeclaration* declaration) = 0;

private:
    struct Map;
    Map* m_Map;
    bool m_UseDoubleCache;
    VertexDeclarationDoubleCache* m_DoubleCache;
};

// Whether a device created in the given threading mode needs the thread-safe cache.
bool VertexDeclarationCacheNeedsDoubleCache(int threadingMode);
