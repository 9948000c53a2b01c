#include "platform/tlsf/Tlsf.h"

#include <cstdint>
#include <cstring>

// Free blocks are kept in lists indexed by (first level = log2 of the size,
// second level = the next kSlLog2 bits); two bitmaps find the smallest
// non-empty list at or above a request in constant time.
//
// Block layout: the header's `prevPhys` word overlaps the last word of the
// previous physical block and is only valid while that block is free. The
// size word carries two flags in its low bits. A block's payload starts right
// after its size word; free blocks keep their list links in the payload.

namespace tlsf
{
namespace
{
constexpr size_t kAlign = 8;
constexpr int kSlLog2 = 5;
constexpr int kSlCount = 1 << kSlLog2;
constexpr int kFlShift = kSlLog2 + 3; // 3 = log2(kAlign)
constexpr int kFlMax = 32;            // pools below 4 GiB
constexpr int kFlCount = kFlMax - kFlShift + 1;
constexpr size_t kSmallBlock = size_t(1) << kFlShift;

constexpr size_t kFreeBit = 1;
constexpr size_t kPrevFreeBit = 2;

struct Block
{
    Block* prevPhys;
    size_t size; // payload bytes | flags
    Block* nextFree;
    Block* prevFree;
};

constexpr size_t kHeaderOverhead = sizeof(size_t);
constexpr size_t kPayloadOffset = offsetof(Block, size) + sizeof(size_t);
constexpr size_t kMinBlock = sizeof(Block) - sizeof(Block*);
constexpr size_t kMaxBlock = size_t(1) << kFlMax;

int Fls(size_t x) // index of the highest set bit; -1 for 0
{
    return x == 0 ? -1 : 63 - __builtin_clzll(x);
}
int Ffs(uint32_t x) // index of the lowest set bit; -1 for 0
{
    return x == 0 ? -1 : __builtin_ctz(x);
}

size_t Size(const Block* b)
{
    return b->size & ~(kFreeBit | kPrevFreeBit);
}
void SetSize(Block* b, size_t size)
{
    b->size = size | (b->size & (kFreeBit | kPrevFreeBit));
}
bool IsLast(const Block* b)
{
    return Size(b) == 0;
}
bool IsFree(const Block* b)
{
    return (b->size & kFreeBit) != 0;
}
bool IsPrevFree(const Block* b)
{
    return (b->size & kPrevFreeBit) != 0;
}
void SetFreeFlag(Block* b, bool on)
{
    b->size = on ? (b->size | kFreeBit) : (b->size & ~kFreeBit);
}
void SetPrevFreeFlag(Block* b, bool on)
{
    b->size = on ? (b->size | kPrevFreeBit) : (b->size & ~kPrevFreeBit);
}

Block* FromPtr(const void* ptr)
{
    return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(ptr)) - kPayloadOffset);
}
void* ToPtr(const Block* b)
{
    return const_cast<char*>(reinterpret_cast<const char*>(b)) + kPayloadOffset;
}
Block* OffsetToBlock(const void* ptr, ptrdiff_t offset)
{
    return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(ptr)) + offset);
}
Block* Next(const Block* b)
{
    return OffsetToBlock(ToPtr(b), static_cast<ptrdiff_t>(Size(b) - kHeaderOverhead));
}
Block* LinkNext(Block* b)
{
    Block* next = Next(b);
    next->prevPhys = b;
    return next;
}
void MarkFree(Block* b)
{
    Block* next = LinkNext(b);
    SetPrevFreeFlag(next, true);
    SetFreeFlag(b, true);
}
void MarkUsed(Block* b)
{
    SetPrevFreeFlag(Next(b), false);
    SetFreeFlag(b, false);
}

size_t AlignUp(size_t x, size_t align)
{
    return (x + (align - 1)) & ~(align - 1);
}
size_t AlignDown(size_t x, size_t align)
{
    return x - (x & (align - 1));
}
char* AlignPtr(char* p, size_t align)
{
    return reinterpret_cast<char*>(AlignUp(reinterpret_cast<uintptr_t>(p), align));
}

// 0 for a request that cannot be served.
size_t AdjustRequest(size_t size, size_t align)
{
    if (size == 0 || size >= kMaxBlock)
        return 0;
    size_t adjusted = AlignUp(size, align);
    if (adjusted >= kMaxBlock)
        return 0;
    return adjusted < kMinBlock ? kMinBlock : adjusted;
}

void MappingInsert(size_t size, int& fl, int& sl)
{
    if (size < kSmallBlock)
    {
        fl = 0;
        sl = static_cast<int>(size / (kSmallBlock / kSlCount));
    }
    else
    {
        int top = Fls(size);
        sl = static_cast<int>(size >> (top - kSlLog2)) ^ (1 << kSlLog2);
        fl = top - (kFlShift - 1);
    }
}
// Rounds up so that any block of the found list fits the request.
void MappingSearch(size_t size, int& fl, int& sl)
{
    if (size >= kSmallBlock)
        size += (size_t(1) << (Fls(size) - kSlLog2)) - 1;
    MappingInsert(size, fl, sl);
}
}

struct Control
{
    Block null; // list terminator: every empty list points here
    uint32_t flBitmap;
    uint32_t slBitmap[kFlCount];
    Block* blocks[kFlCount][kSlCount];
    char* poolStart;
};

namespace
{
Block* SearchSuitable(Control* c, int& fl, int& sl)
{
    uint32_t slMap = c->slBitmap[fl] & (~0u << sl);
    if (slMap == 0)
    {
        uint32_t flMap = fl + 1 < 32 ? c->flBitmap & (~0u << (fl + 1)) : 0;
        if (flMap == 0)
            return nullptr;
        fl = Ffs(flMap);
        slMap = c->slBitmap[fl];
    }
    sl = Ffs(slMap);
    return c->blocks[fl][sl];
}

void RemoveFree(Control* c, Block* b, int fl, int sl)
{
    Block* prev = b->prevFree;
    Block* next = b->nextFree;
    next->prevFree = prev;
    prev->nextFree = next;
    if (c->blocks[fl][sl] == b)
    {
        c->blocks[fl][sl] = next;
        if (next == &c->null)
        {
            c->slBitmap[fl] &= ~(1u << sl);
            if (c->slBitmap[fl] == 0)
                c->flBitmap &= ~(1u << fl);
        }
    }
}
void InsertFree(Control* c, Block* b, int fl, int sl)
{
    Block* current = c->blocks[fl][sl];
    b->nextFree = current;
    b->prevFree = &c->null;
    current->prevFree = b;
    c->blocks[fl][sl] = b;
    c->flBitmap |= 1u << fl;
    c->slBitmap[fl] |= 1u << sl;
}
void Remove(Control* c, Block* b)
{
    int fl, sl;
    MappingInsert(Size(b), fl, sl);
    RemoveFree(c, b, fl, sl);
}
void Insert(Control* c, Block* b)
{
    int fl, sl;
    MappingInsert(Size(b), fl, sl);
    InsertFree(c, b, fl, sl);
}

bool CanSplit(const Block* b, size_t size)
{
    return Size(b) >= sizeof(Block) + size;
}
// Cuts `size` payload bytes off the front of b; returns the remainder (free).
Block* Split(Block* b, size_t size)
{
    Block* rest = OffsetToBlock(ToPtr(b), static_cast<ptrdiff_t>(size - kHeaderOverhead));
    size_t restSize = Size(b) - (size + kHeaderOverhead);
    rest->size = 0;
    SetSize(rest, restSize);
    SetSize(b, size);
    MarkFree(rest);
    return rest;
}
// b absorbs its next physical neighbour.
Block* Absorb(Block* prev, Block* b)
{
    SetSize(prev, Size(prev) + Size(b) + kHeaderOverhead);
    LinkNext(prev);
    return prev;
}
Block* MergePrev(Control* c, Block* b)
{
    if (IsPrevFree(b))
    {
        Block* prev = b->prevPhys;
        Remove(c, prev);
        b = Absorb(prev, b);
    }
    return b;
}
Block* MergeNext(Control* c, Block* b)
{
    Block* next = Next(b);
    if (IsFree(next))
    {
        Remove(c, next);
        b = Absorb(b, next);
    }
    return b;
}
void TrimFree(Control* c, Block* b, size_t size)
{
    if (CanSplit(b, size))
    {
        Block* rest = Split(b, size);
        LinkNext(b);
        SetPrevFreeFlag(rest, true);
        Insert(c, rest);
    }
}
void TrimUsed(Control* c, Block* b, size_t size)
{
    if (CanSplit(b, size))
    {
        Block* rest = Split(b, size);
        SetPrevFreeFlag(rest, false);
        rest = MergeNext(c, rest);
        Insert(c, rest);
    }
}
// Gives the first `gap` bytes of a free block back as their own free block.
Block* TrimFreeLeading(Control* c, Block* b, size_t gap)
{
    Block* rest = b;
    if (CanSplit(b, gap))
    {
        rest = Split(b, gap - kHeaderOverhead);
        SetPrevFreeFlag(rest, true);
        LinkNext(b);
        Insert(c, b);
    }
    return rest;
}
Block* LocateFree(Control* c, size_t size)
{
    if (size == 0)
        return nullptr;
    int fl, sl;
    MappingSearch(size, fl, sl);
    if (fl >= kFlCount)
        return nullptr;
    Block* b = SearchSuitable(c, fl, sl);
    if (b != nullptr)
        RemoveFree(c, b, fl, sl);
    return b;
}
void* PrepareUsed(Control* c, Block* b, size_t size)
{
    if (b == nullptr)
        return nullptr;
    TrimFree(c, b, size);
    MarkUsed(b);
    return ToPtr(b);
}
}

size_t ControlSize()
{
    // One spare word: the first block's unused prevPhys slot lies before the pool.
    return AlignUp(sizeof(Control), kAlign) + sizeof(Block*);
}

Control* Create(void* memory, size_t bytes)
{
    char* start = AlignPtr(static_cast<char*>(memory), kAlign);
    size_t lost = static_cast<size_t>(start - static_cast<char*>(memory));
    if (bytes < lost + ControlSize() + 2 * kHeaderOverhead + kMinBlock)
        return nullptr;
    Control* c = reinterpret_cast<Control*>(start);
    c->null.nextFree = &c->null;
    c->null.prevFree = &c->null;
    c->flBitmap = 0;
    for (int i = 0; i < kFlCount; ++i)
    {
        c->slBitmap[i] = 0;
        for (int j = 0; j < kSlCount; ++j)
            c->blocks[i][j] = &c->null;
    }

    char* pool = start + ControlSize();
    size_t poolBytes = AlignDown(bytes - lost - ControlSize() - 2 * kHeaderOverhead, kAlign);
    if (poolBytes < kMinBlock || poolBytes >= kMaxBlock)
        return nullptr;
    c->poolStart = pool;
    // The first block's prevPhys word is the spare word before the pool; it is
    // never used because that block's prev-free flag stays clear.
    Block* b = OffsetToBlock(pool, -static_cast<ptrdiff_t>(kHeaderOverhead));
    b->size = 0;
    SetSize(b, poolBytes);
    SetFreeFlag(b, true);
    SetPrevFreeFlag(b, false);
    Insert(c, b);
    // Zero-size used sentinel ends the pool.
    Block* sentinel = LinkNext(b);
    sentinel->size = 0;
    SetFreeFlag(sentinel, false);
    SetPrevFreeFlag(sentinel, true);
    return c;
}

void Destroy(Control*)
{
}

void* AllocateAligned(Control* c, size_t alignment, size_t size)
{
    if (alignment < kAlign)
        alignment = kAlign;
    size_t adjusted = AdjustRequest(size, kAlign);
    if (adjusted == 0)
        return nullptr;
    // Room for a leading free block when the payload must move up to align.
    size_t gapMinimum = sizeof(Block);
    size_t withGap = AdjustRequest(adjusted + alignment + gapMinimum, alignment);
    size_t request = alignment > kAlign ? withGap : adjusted;
    if (request == 0)
        return nullptr;
    Block* b = LocateFree(c, request);
    if (b == nullptr)
        return nullptr;
    char* ptr = static_cast<char*>(ToPtr(b));
    char* aligned = AlignPtr(ptr, alignment);
    size_t gap = static_cast<size_t>(aligned - ptr);
    if (gap != 0 && gap < gapMinimum)
    {
        size_t remain = gapMinimum - gap;
        size_t offset = remain > alignment ? remain : alignment;
        aligned = AlignPtr(aligned + offset, alignment);
        gap = static_cast<size_t>(aligned - ptr);
    }
    if (gap != 0)
        b = TrimFreeLeading(c, b, gap);
    return PrepareUsed(c, b, adjusted);
}

void Free(Control* c, void* ptr)
{
    if (ptr == nullptr)
        return;
    Block* b = FromPtr(ptr);
    MarkFree(b);
    b = MergePrev(c, b);
    b = MergeNext(c, b);
    Insert(c, b);
}

void* ReallocateAligned(Control* c, void* ptr, size_t alignment, size_t size)
{
    if (ptr == nullptr)
        return AllocateAligned(c, alignment, size);
    if (size == 0)
    {
        Free(c, ptr);
        return nullptr;
    }
    Block* b = FromPtr(ptr);
    Block* next = Next(b);
    size_t current = Size(b);
    size_t combined = current + Size(next) + kHeaderOverhead;
    size_t adjusted = AdjustRequest(size, kAlign);
    if (adjusted == 0)
        return nullptr;
    bool aligned = (reinterpret_cast<uintptr_t>(ptr) & (alignment - 1)) == 0;
    if (aligned && (adjusted <= current || (IsFree(next) && adjusted <= combined)))
    {
        if (adjusted > current)
        {
            MergeNext(c, b);
            MarkUsed(b);
        }
        TrimUsed(c, b, adjusted);
        return ptr;
    }
    void* moved = AllocateAligned(c, alignment, size);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, ptr, current < size ? current : size);
    Free(c, ptr);
    return moved;
}

size_t BlockSize(const void* ptr)
{
    return ptr != nullptr ? Size(FromPtr(ptr)) : 0;
}

bool Check(Control* c)
{
    bool ok = true;
    for (int i = 0; i < kFlCount; ++i)
    {
        for (int j = 0; j < kSlCount; ++j)
        {
            bool flBit = (c->flBitmap & (1u << i)) != 0;
            bool slBit = (c->slBitmap[i] & (1u << j)) != 0;
            Block* b = c->blocks[i][j];
            if (!slBit && b != &c->null)
                ok = false;
            if (slBit && (!flBit || b == &c->null))
                ok = false;
            for (; b != &c->null; b = b->nextFree)
            {
                int fl, sl;
                MappingInsert(Size(b), fl, sl);
                if (!IsFree(b) || IsPrevFree(b) || IsFree(Next(b)) || !IsPrevFree(Next(b)) || Size(b) < kMinBlock ||
                    fl != i || sl != j)
                    ok = false;
            }
        }
        if (((c->flBitmap >> i) & 1u) != (c->slBitmap[i] != 0 ? 1u : 0u))
            ok = false;
    }
    return ok;
}

void WalkPool(Control* c, WalkCallback visit, void* user)
{
    Block* b = OffsetToBlock(c->poolStart, -static_cast<ptrdiff_t>(kHeaderOverhead));
    while (b != nullptr && !IsLast(b))
    {
        visit(ToPtr(b), Size(b), !IsFree(b), user);
        b = Next(b);
    }
}
}
