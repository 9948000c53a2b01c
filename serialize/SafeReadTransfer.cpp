#include "serialize/SafeReadTransfer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "serialize/ConversionRegistry.h"
#include "serialize/SerializedFieldRenames.h"
#include "serialize/StreamingInfo.h"
#include "serialize/SwapEndianBytes.h"

namespace
{
constexpr int32_t kNoCachedElement = 0x7fffffff;
constexpr uint32_t kAlignFlags = TransferMetaFlags::AlignAfter | TransferMetaFlags::ChildAligned;

int64_t AlignTo4(int64_t p)
{
    return (p + 3) & ~int64_t(3);
}

// A stored node whose data has one fixed size that needs no padding.
bool HasPlainFixedSize(const TypeTreeNode& node)
{
    return node.byteSize >= 0 && (node.metaFlags & kAlignFlags) == 0;
}

bool NameIn(const SerializedFieldRenames::NameSet* names, const char* name)
{
    return names != nullptr && names->count(name) != 0;
}

// One field of an element translated from bytes in memory: copied, or
// converted by a converter's value step.
struct MemoryTranslateStep
{
    int64_t storedOffset[4]; // by the element start's offset modulo 4
    int32_t runningOffset;
    int32_t width;
    void (*convert)(const void* stored, void* destination);
    decltype(StoredValueConversion::convertEach) convertEach;
};

// Apart from the element loop: with few values live across the converters'
// calls, the loop keeps them in registers.
__attribute__((noinline)) void TranslateFromMemory(const MemoryTranslateStep* step, const MemoryTranslateStep* end,
                                                   const uint8_t* stored, int64_t alignment, uint8_t* element)
{
    for (; step != end; ++step)
    {
        const uint8_t* from = stored + step->storedOffset[alignment];
        uint8_t* to = element + step->runningOffset;
        if (step->convert != nullptr)
            step->convert(from, to);
        else if (step->width == 4)
            std::memcpy(to, from, 4);
        else
            std::memcpy(to, from, static_cast<size_t>(step->width));
    }
}

// The elements [0, count) of a run that lie in memory one after another,
// `storedSize` and `runningSize` bytes apart, translated step by step: each
// step over all of them (the steps write apart from each other).
void TranslateColumns(const MemoryTranslateStep* step, const MemoryTranslateStep* end, const uint8_t* stored,
                      int64_t alignment, size_t storedSize, uint8_t* element, size_t runningSize, int32_t count)
{
    for (; step != end; ++step)
    {
        const uint8_t* from = stored + step->storedOffset[alignment];
        uint8_t* to = element + step->runningOffset;
        if (step->convertEach != nullptr)
            step->convertEach(from, storedSize, to, runningSize, count);
        else if (step->width == 4)
            for (int32_t i = 0; i < count; ++i)
                std::memcpy(to + size_t(i) * runningSize, from + size_t(i) * storedSize, 4);
        else
            for (int32_t i = 0; i < count; ++i)
                std::memcpy(to + size_t(i) * runningSize, from + size_t(i) * storedSize, static_cast<size_t>(step->width));
    }
}
} // namespace

SafeReadTransfer::SafeReadTransfer()
    : TransferBase(0)
    , m_Label(kMemSerialization)
    , m_Start(0)
    , m_Size(0)
    // One transfer per object read: its frames come from the thread's stack
    // allocator rather than the heap.
    , m_Frames(kMemTempAlloc)
    , m_FrameCount(0)
    , m_ArrayFrames(kMemTempAlloc)
    , m_Window(kMemTempAlloc)
    , m_WindowStart(0)
    , m_WindowSize(0)
    , m_OwnPlans(kMemTempAlloc)
    , m_Plans(nullptr)
    , m_ReaderPosition(-1)
    , m_FieldWasRead(false)
    , m_LocalRenames(nullptr)
{
    m_Frames.resize_uninitialized(64);
    m_ArrayFrames.reserve(64);
}

BlockStreamReader& SafeReadTransfer::Begin(const TypeTree& storedTree, int64_t start, int64_t size, uint32_t options,
                                           MemLabelId label)
{
    m_Root = storedTree.Root();
    m_Start = start;
    m_Size = size;
    m_Options = options;
    m_Label = label;
    m_LocalRenames = nullptr;
    m_FrameCount = 0;
    m_ScriptClassName = nullptr;
    m_ScriptClassDepth = 0;
    m_ArrayFrames.clear();
    // The transfer's own plans unless SetPlans says otherwise; a tree made
    // where the last one was is another tree.
    m_Plans = nullptr;
    m_OwnPlans.Forget();
    m_WindowSize = 0;
    m_ReaderPosition = -1;
    m_RunNext = kNoRun;
    if (m_RunStream.GetOptions() != options || !(m_RunStream.GetMemoryLabel() == label))
        m_RunStream = StreamReadTransfer(options, label);
    return Reader();
}

SafeReadPlans& SafeReadTransfer::Plans()
{
    if (m_Plans == nullptr)
    {
        m_Plans = &m_OwnPlans;
        m_Plans->Bind(*m_Root.GetTree(), m_LocalRenames);
    }
    return *m_Plans;
}

void SafeReadTransfer::SetLocalRenames(const SerializedFieldRenames* renames)
{
    m_LocalRenames = renames;
    if (m_Plans != nullptr)
        m_Plans->Bind(*m_Root.GetTree(), m_LocalRenames);
}

void SafeReadTransfer::SetPlans(SafeReadPlans* plans)
{
    m_Plans = plans;
    if (m_Plans != nullptr && !m_Root.IsNull())
        m_Plans->Bind(*m_Root.GetTree(), m_LocalRenames);
}

// ---------------------------------------------------------------- positions

void SafeReadTransfer::ReadAt(void* destination, size_t width, int64_t position)
{
    if (position != m_ReaderPosition)
        Reader().SetPosition(static_cast<uint64_t>(position));
    Reader().Read(destination, width);
    m_ReaderPosition = position + static_cast<int64_t>(width);
}

int32_t SafeReadTransfer::ReadInt32At(int64_t position)
{
    int32_t value = 0;
    ReadAt(&value, sizeof(value), position);
    if (HasOption(TransferOptions::SwapEndianness))
        SwapEndianBytes(&value, sizeof(value));
    return value;
}

bool SafeReadTransfer::OpenWindow(int64_t start, int64_t size)
{
    if (m_WindowSize != 0 || size <= 0 || start < m_Start || size > GetObjectEnd() - start)
        return false;
    m_Window.resize_uninitialized(static_cast<size_t>(size));
    ReadAt(m_Window.data(), static_cast<size_t>(size), start);
    if (Reader().HasFailed())
        return false;
    m_WindowStart = start;
    m_WindowSize = size;
    return true;
}

void SafeReadTransfer::ReadBasicValueAt(void* destination, size_t width)
{
    ReadAt(destination, width, CurrentFrame().start);
    if (width > 1 && HasOption(TransferOptions::SwapEndianness))
        SwapEndianBytes(destination, width);
}

void SafeReadTransfer::ReadElementsInOnePiece(void* destination, int32_t count, size_t width, int64_t start)
{
    ReadAt(destination, static_cast<size_t>(count) * width, start);
    if (width > 1 && HasOption(TransferOptions::SwapEndianness))
    {
        uint8_t* bytes = static_cast<uint8_t*>(destination);
        for (int32_t i = 0; i < count; ++i)
            SwapEndianBytes(bytes + static_cast<size_t>(i) * width, width);
    }
}

int64_t SafeReadTransfer::SkipField(TypeTreeIterator node, int64_t p)
{
    const TypeTreeNode& n = node.GetNode();
    const int64_t end = GetObjectEnd();
    if (n.byteSize >= 0 && (n.metaFlags & TransferMetaFlags::ChildAligned) == 0)
        p += n.byteSize;
    else if (n.IsArray())
    {
        const int32_t count = ReadInt32At(p);
        p += 4;
        TypeTreeIterator size = node.FirstChild();
        TypeTreeIterator element = size.IsNull() ? size : size.Next();
        if (count < 0)
            p = end; // a negative count leaves nothing behind it to trust
        else if (!element.IsNull() && count > 0)
        {
            const TypeTreeNode& e = element.GetNode();
            if (HasPlainFixedSize(e))
                p += static_cast<int64_t>(count) * e.byteSize;
            else
            {
                // Elements one by one: without the entries every element
                // would walk all of its stored fields, those that take no
                // bytes included.
                if (count > 1 && !Plans().HasSkipEntries())
                    Plans().SkipEntries();
                for (int32_t i = 0; i < count && p < end; ++i)
                {
                    int64_t next = SkipField(element, p);
                    if (next <= p)
                        break; // elements that take no room: skipping more changes nothing
                    p = next;
                }
            }
        }
    }
    else if (!Plans().HasSkipEntries())
    {
        for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.Next())
            p = SkipField(child, p);
    }
    else
    {
        // The same walk, with each run of children that read no data taken
        // in one step. Every skip is monotonic and ends at the object's end
        // at the latest, so clamping once after the run gives what clamping
        // after each child would.
        const TypeTree* tree = node.GetTree();
        const dynamic_array<SafeReadSkipEntry>& entries = Plans().SkipEntries();
        uint32_t child = node.FirstChild().IsNull() ? SafeReadSkipEntry::kNoNode : node.GetIndex() + 1;
        while (child != SafeReadSkipEntry::kNoNode)
        {
            const SafeReadSkipEntry& entry = entries[child];
            if (entry.runEnd == child)
            {
                p = SkipField(TypeTreeIterator(tree, child), p);
                child = entry.nextSibling;
            }
            else
            {
                p += entry.runBytes[p & 3];
                p = p < end ? p : end;
                child = entry.runEnd;
            }
        }
    }
    if (n.metaFlags & TransferMetaFlags::AlignAfter)
        p = AlignTo4(p);
    // Whatever the stored sizes say, a field never ends past the object.
    return p < end ? p : end;
}

int64_t SafeReadTransfer::NextElementPosition(TypeTreeIterator element, int64_t p)
{
    const int32_t k = m_ArrayFrames.empty() ? 0 : CurrentArrayFrame().elementIndex;
    p = PositionOfElement(element, p, k);
    if (!m_ArrayFrames.empty())
        CurrentArrayFrame().elementIndex = k + 1;
    return p;
}

int64_t SafeReadTransfer::PositionOfElement(TypeTreeIterator element, int64_t p, int32_t k)
{
    const TypeTreeNode& e = element.GetNode();
    if (HasPlainFixedSize(e))
    {
        int64_t at = p + static_cast<int64_t>(k) * e.byteSize;
        return at < GetObjectEnd() ? at : GetObjectEnd();
    }
    // Variable-size elements: continue from the cached element, so reading in
    // order never rescans from the first one.
    SafeReadArrayFrame* array = m_ArrayFrames.empty() ? nullptr : &CurrentArrayFrame();
    int32_t i = 0;
    int64_t q = p;
    if (array != nullptr && array->cachedIndex <= k)
    {
        i = array->cachedIndex;
        q = array->cachedPosition;
    }
    for (; i < k; ++i)
    {
        int64_t next = SkipField(element, q);
        if (next <= q)
            break; // the object's end, or elements that take no room
        q = next;
    }
    if (array != nullptr)
    {
        array->cachedIndex = k;
        array->cachedPosition = q;
    }
    return q;
}

bool SafeReadTransfer::IsCountPlausible(int32_t count, TypeTreeIterator arrayNode, int64_t elementsStart) const
{
    if (count < 0)
        return false;
    // Every stored element takes at least one byte, and one that holds an
    // array at least that array's 4-byte count.
    int64_t minimum = 1;
    TypeTreeIterator size = arrayNode.FirstChild();
    TypeTreeIterator element = size.IsNull() ? size : size.Next();
    if (!element.IsNull())
    {
        int32_t byteSize = element.GetNode().byteSize;
        minimum = byteSize < 0 ? 4 : (byteSize > 1 ? byteSize : 1);
    }
    int64_t remaining = GetObjectEnd() - elementsStart;
    return static_cast<int64_t>(count) * minimum <= remaining;
}

// Out of line: the frames' path of every field keeps a small stack frame.
[[gnu::noinline]] void SafeReadTransfer::GrowFrames()
{
    m_Frames.resize_uninitialized(2 * m_FrameCount);
}

[[gnu::always_inline]] inline SafeReadFrame& SafeReadTransfer::PushFrame(TypeTreeIterator node, const char* typeName,
                                                                            int64_t start)
{
    // Filled in place: a frame built aside and copied in stalls on the copy.
    if (m_FrameCount == m_Frames.size())
        GrowFrames();
    SafeReadFrame& frame = m_Frames[m_FrameCount++];
    frame.node = node;
    frame.isArray = node.GetNode().IsArray();
    frame.typeName = typeName;
    frame.start = start;
    frame.version = 1;
    frame.childCursor = start;
    frame.nextChild = node.FirstChild();
    frame.plan = kPlanUnresolved;
    frame.lastStep = -1;
    frame.knownChild = SafeReadSkipEntry::kNoNode;
    return frame;
}

// ---------------------------------------------------------------- plans

SafeReadPlans::SafeReadPlans(MemLabelId label)
    : m_Tree(nullptr)
    , m_Renames(nullptr)
    , m_FirstPlanOfNode(label)
    , m_Plans(label)
    , m_Steps(label)
    , m_Segments(label)
    , m_TranslateOps(label)
    , m_SkipEntries(label)
{
    Clear();
}

void SafeReadPlans::Clear()
{
    m_FirstPlanOfNode.clear();
    m_Plans.clear();
    m_Steps.clear();
    m_Segments.clear();
    m_TranslateOps.clear();
    m_SkipEntries.clear();
    m_RootName = nullptr;
    for (Recent& recent : m_Recent)
        recent = Recent{0xffffffffu, nullptr, -1};
}

void SafeReadPlans::Rebind(const TypeTree& tree, const SerializedFieldRenames* localRenames)
{
    Clear();
    m_Tree = &tree;
    m_Renames = localRenames;
    m_FirstPlanOfNode.resize_initialized(tree.NodeCount(), -1);
}

int32_t SafeReadPlans::FindOrMake(uint32_t node, const char* typeName)
{
    Recent& recent = m_Recent[node & 15];
    int32_t at = m_FirstPlanOfNode[node];
    int32_t last = -1;
    while (at >= 0 && m_Plans[at].typeName != typeName)
    {
        last = at;
        at = m_Plans[at].nextOfNode;
    }
    if (at < 0)
    {
        at = static_cast<int32_t>(m_Plans.size());
        m_Plans.push_back(SafeReadPlan{node, typeName, -1, -1, -1, 0, -1, 0, 0, 0, 0});
        if (last < 0)
            m_FirstPlanOfNode[node] = at;
        else
            m_Plans[last].nextOfNode = at;
    }
    recent = Recent{node, typeName, at};
    return at;
}

const dynamic_array<SafeReadSkipEntry>& SafeReadPlans::SkipEntries()
{
    if (m_SkipEntries.empty())
        BuildSkipEntries();
    return m_SkipEntries;
}

void SafeReadPlans::BuildSkipEntries()
{
    constexpr uint32_t kNoNode = SafeReadSkipEntry::kNoNode;
    const TypeTree& tree = *m_Tree;
    const uint32_t count = tree.NodeCount();
    m_SkipEntries.resize_uninitialized(count);

    // Next siblings, as TypeTreeIterator::Next finds them: the open nodes,
    // one per level, are closed by the next node at their level or above.
    dynamic_array<uint32_t> open(kMemTempAlloc);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t level = tree.GetNode(i).level;
        m_SkipEntries[i].nextSibling = kNoNode;
        while (!open.empty() && tree.GetNode(open.back()).level > level)
            open.pop_back();
        if (!open.empty() && tree.GetNode(open.back()).level == level)
        {
            m_SkipEntries[open.back()].nextSibling = i;
            open.pop_back();
        }
        open.push_back(i);
    }

    // Runs, from the last node back: children and following siblings are done first.
    for (uint32_t i = count; i-- > 0;)
    {
        const TypeTreeNode& n = tree.GetNode(i);
        SafeReadSkipEntry& entry = m_SkipEntries[i];
        const bool fixed = n.byteSize >= 0 && (n.metaFlags & TransferMetaFlags::ChildAligned) == 0;
        const uint32_t child = i + 1 < count && tree.GetNode(i + 1).level == n.level + 1 ? i + 1 : kNoNode;
        if (!fixed && (n.IsArray() || (child != kNoNode && m_SkipEntries[child].runEnd != kNoNode)))
        {
            entry.runEnd = i;
            for (int64_t& bytes : entry.runBytes)
                bytes = 0;
            continue;
        }
        const uint32_t next = entry.nextSibling;
        entry.runEnd = next != kNoNode ? m_SkipEntries[next].runEnd : kNoNode;
        for (int64_t r = 0; r < 4; ++r)
        {
            int64_t size = fixed ? n.byteSize : (child != kNoNode ? m_SkipEntries[child].runBytes[r] : 0);
            if (n.metaFlags & TransferMetaFlags::AlignAfter)
                size = AlignTo4(r + size) - r;
            entry.runBytes[r] = size + (next != kNoNode ? m_SkipEntries[next].runBytes[(r + size) & 3] : 0);
        }
    }
}

// Both on the path of every field asked: kept inline in BeginField.
[[gnu::always_inline]] inline int32_t SafeReadTransfer::NextStep(SafeReadFrame& frame)
{
    if (frame.lastStep >= 0 && frame.plan >= 0)
        return m_Plans->Steps()[frame.lastStep].next;
    if (frame.plan == kPlanUnresolved)
        frame.plan = Plans().Find(frame.node.GetIndex(), frame.typeName);
    if (frame.plan == kPlanOff)
        return kPlanOff;
    return frame.lastStep < 0 ? m_Plans->Plans()[frame.plan].firstStep : m_Plans->Steps()[frame.lastStep].next;
}

void SafeReadTransfer::RecordStep(SafeReadFrame& frame, TypeTreeIterator anchor, const SafeReadPlanStep& found)
{
    // The bytes from the anchor (the first child, or the child the search
    // resumed at) to the match: runs of nodes whose size is fixed but for
    // alignment, each by position modulo 4, between nodes whose skip reads data.
    const dynamic_array<SafeReadSkipEntry>& entries = Plans().SkipEntries();
    dynamic_array<SafeReadPlanSegment>& segments = Plans().Segments();
    const TypeTree& tree = *m_Root.GetTree();
    SafeReadPlanStep step = found;
    step.segmentBegin = static_cast<uint32_t>(segments.size());
    for (int64_t& b : step.bytes)
        b = 0;
    if (step.result != kFieldAbsent)
    {
        const uint32_t from = step.fromStart ? frame.node.GetIndex() + 1 : anchor.GetIndex();
        for (uint32_t c = from; c != step.child; c = entries[c].nextSibling)
        {
            const SafeReadSkipEntry& entry = entries[c];
            if (entry.runEnd == c)
            {
                SafeReadPlanSegment& segment = segments.emplace_back();
                for (int r = 0; r < 4; ++r)
                    segment.bytes[r] = step.bytes[r];
                segment.dataNode = c;
                for (int64_t& b : step.bytes)
                    b = 0;
                continue;
            }
            const TypeTreeNode& n = tree.GetNode(c);
            const bool fixed = n.byteSize >= 0 && (n.metaFlags & TransferMetaFlags::ChildAligned) == 0;
            const uint32_t child =
                c + 1 < tree.NodeCount() && tree.GetNode(c + 1).level == n.level + 1 ? c + 1 : SafeReadSkipEntry::kNoNode;
            for (int64_t r = 0; r < 4; ++r)
            {
                const int64_t at = (r + step.bytes[r]) & 3;
                int64_t size = fixed ? n.byteSize : (child != SafeReadSkipEntry::kNoNode ? entries[child].runBytes[at] : 0);
                if (n.metaFlags & TransferMetaFlags::AlignAfter)
                    size = AlignTo4(at + size) - at;
                step.bytes[r] += size;
            }
        }
    }
    step.segmentEnd = static_cast<uint32_t>(segments.size());
    step.next = -1;
    step.streamed = -1;
    step.streamedOptions = 0;
    step.follows = -1;
    step.runNext = -1;
    step.runOptions = 0;
    step.alignAfter = false;
    step.storedSize = -1;
    step.countMinimum = 1;
    if (step.result != kFieldAbsent)
    {
        const TypeTreeIterator child(&tree, step.child);
        step.alignAfter = (child.GetNode().metaFlags & TransferMetaFlags::AlignAfter) != 0;
        step.storedSize = child.GetNode().byteSize;
        const TypeTreeIterator array = child.FirstChild();
        const TypeTreeIterator size = array.IsNull() ? array : array.FirstChild();
        const TypeTreeIterator element = size.IsNull() ? size : size.Next();
        if (!element.IsNull())
        {
            // As IsCountPlausible has it.
            const int32_t byteSize = element.GetNode().byteSize;
            step.countMinimum = byteSize < 0 ? 4 : (byteSize > 1 ? byteSize : 1);
        }
    }

    dynamic_array<SafeReadPlanStep>& steps = Plans().Steps();
    const int32_t index = static_cast<int32_t>(steps.size());
    steps.push_back(step);
    if (frame.lastStep < 0)
        Plans().Plans()[frame.plan].firstStep = index;
    else
        steps[frame.lastStep].next = index;
    frame.lastStep = index;
}

[[gnu::always_inline]] inline int SafeReadTransfer::ReplayStep(SafeReadFrame& frame, const SafeReadPlanStep& step,
                                                                  SafeReadConverter* converter)
{
    if (step.result == kFieldAbsent)
        return kFieldAbsent;
    const int64_t end = GetObjectEnd();
    const TypeTree* tree = m_Root.GetTree();
    const TypeTreeIterator match(tree, step.child);
    int64_t p = step.fromStart ? frame.start : frame.childCursor;
    // Array elements are asked again and again: after the first the search
    // resumes at the element itself.
    if (step.fromStart || frame.nextChild != match)
    {
        const SafeReadPlanSegment* segments = m_Plans->Segments().data();
        for (uint32_t i = step.segmentBegin; i < step.segmentEnd; ++i)
        {
            p += segments[i].bytes[p & 3];
            p = p < end ? p : end;
            if (segments[i].dataNode == frame.knownChild && p == frame.knownStart)
                p = frame.knownEnd;
            else
                p = SkipField(TypeTreeIterator(tree, segments[i].dataNode), p);
        }
        p += step.bytes[p & 3];
        p = p < end ? p : end;
    }
    frame.nextChild = match;
    frame.childCursor = p;
    if (frame.isArray && step.child != frame.node.GetIndex() + 1)
        p = NextElementPosition(match, p);
    PushFrame(match, step.typeName, p);
    if (converter != nullptr)
        *converter = step.converter;
    return step.result;
}

// ---------------------------------------------------------------- fields

void SafeReadTransfer::BeginRoot(const char* name, const char* typeName)
{
    m_FieldWasRead = false;
    if (m_Plans == nullptr || !m_Plans->KnowsRootName(name))
    {
        if (!CommonStrings::Equals(m_Root.Name(), name))
            LOG_ERROR("name != m_OldBaseType.Name()");
        else if (m_Plans != nullptr)
            m_Plans->NoteRootName(name);
    }
    PushFrame(m_Root, typeName, m_Start);
}

int SafeReadTransfer::BeginField(const char* name, const char* typeName, SafeReadConverter* converter, uint32_t flags)
{
    if (m_RunNext != kNoRun)
        EndStreamRun();
    if (converter != nullptr)
        *converter = nullptr;
    m_FieldWasRead = false;

    if (m_FrameCount == 0)
    {
        BeginRoot(name, typeName);
        return kFieldMatches;
    }

    SafeReadFrame& frame = CurrentFrame();
    const int32_t next = NextStep(frame);
    if (next >= 0)
    {
        const SafeReadPlanStep& step = m_Plans->Steps()[next];
        if (step.name == name && step.typeName == typeName && step.flags == flags)
        {
            // An array's element step stays next: the next element asks again.
            if (!frame.isArray || step.child == frame.node.GetIndex() + 1)
                frame.lastStep = next;
            return ReplayStep(frame, step, converter);
        }
        // Asked otherwise than the first time: looked up from here on.
        frame.plan = kPlanOff;
    }

    // The lookup pushes a frame, which may move the frames: keep an index.
    const size_t at = m_FrameCount - 1;
    SafeReadPlanStep step;
    const TypeTreeIterator anchor = frame.nextChild;
    const int result = LookUpField(frame, name, typeName, converter, flags, step);
    SafeReadFrame& asked = m_Frames[at];
    if (next == -1 && asked.plan >= 0)
    {
        if (anchor.IsNull() && result != kFieldAbsent)
            asked.plan = kPlanOff; // cannot happen: a match is a child
        else
        {
            const int32_t before = asked.lastStep;
            RecordStep(asked, anchor, step);
            if (asked.node.GetNode().IsArray() && step.result != kFieldAbsent && step.child != asked.node.GetIndex() + 1)
                asked.lastStep = before;
        }
    }
    return result;
}

int SafeReadTransfer::LookUpField(SafeReadFrame& frame, const char* name, const char* typeName, SafeReadConverter* converter,
                                  uint32_t flags, SafeReadPlanStep& step)
{
    step.name = name;
    step.typeName = typeName;
    step.flags = flags;
    step.result = kFieldAbsent;
    step.child = 0;
    step.fromStart = false;
    step.converter = nullptr;

    TypeTreeIterator match;
    int64_t p = frame.childCursor;
    // Fields read in stored order are found here at once.
    for (TypeTreeIterator child = frame.nextChild; !child.IsNull(); child = child.Next())
    {
        if (CommonStrings::Equals(child.Name(), name))
        {
            match = child;
            break;
        }
        p = SkipField(child, p);
    }
    if (match.IsNull())
    {
        // Out of order, under a former name, or absent: scan from the first child.
        const SerializedFieldRenames::NameSet* local = SerializedFieldRenames::Find(m_LocalRenames, frame.typeName, name);
        const SerializedFieldRenames::NameSet* global = SerializedFieldRenames::Find(&GetSerializedFieldRenames(), frame.typeName, name);
        p = frame.start;
        step.fromStart = true;
        for (TypeTreeIterator child = frame.node.FirstChild(); !child.IsNull(); child = child.Next())
        {
            const char* stored = child.Name();
            if (CommonStrings::Equals(stored, name) || NameIn(local, stored) || NameIn(global, stored))
            {
                match = child;
                break;
            }
            p = SkipField(child, p);
        }
        if (match.IsNull())
            return kFieldAbsent;
    }
    frame.nextChild = match;
    frame.childCursor = p;
    step.child = match.GetIndex();

    if (frame.node.GetNode().IsArray() && match != frame.node.FirstChild())
        p = NextElementPosition(match, p);
    PushFrame(match, typeName, p);

    const TypeTreeNode& stored = match.GetNode();
    if ((flags & kIgnoreTypeName) || CommonStrings::Equals(match.Type(), typeName))
    {
        if (stored.byteSize == -1)
            step.result = kFieldMatches;
        else
            step.result = (stored.metaFlags & kAlignFlags) == 0 ? kFieldFastPath : kFieldMatches;
        return step.result;
    }
    // Kept for the plan whether or not this caller takes a converter.
    step.converter = ConversionRegistry::Get().Find(match.Type(), typeName);
    if (converter != nullptr)
        *converter = step.converter;
    step.result = kFieldConverted;
    return kFieldConverted;
}

int8_t* SafeReadTransfer::FieldStreamedState()
{
    // The step just taken by the enclosing frame, unless that is an array
    // (whose element steps are taken again and again).
    if (m_FrameCount < 2 || HasOption(TransferOptions::SwapEndianness))
        return nullptr;
    const SafeReadFrame& parent = m_Frames[m_FrameCount - 2];
    if (parent.plan < 0 || parent.lastStep < 0 || parent.node.GetNode().IsArray())
        return nullptr;
    SafeReadPlanStep& step = Plans().Steps()[parent.lastStep];
    if (step.streamedOptions != GetOptions())
    {
        step.streamed = -1;
        step.streamedOptions = GetOptions();
    }
    return &step.streamed;
}

int8_t SafeReadTransfer::StreamedShape(const TypeTree& running) const
{
    const TypeTreeIterator stored = CurrentFrame().node;
    if (!TypeTree::IsEqual(running.Root(), stored))
        return 0;
    const TypeTreeNode& n = stored.GetNode();
    if (n.byteSize >= 0 && (n.metaFlags & TransferMetaFlags::ChildAligned) == 0)
        return 1;
    // A string or a vector of values: one array of fixed-size leaves.
    const TypeTreeIterator array = stored.FirstChild();
    if (array.IsNull() || !array.GetNode().IsArray() || !array.Next().IsNull())
        return 0;
    const TypeTreeIterator size = array.FirstChild();
    const TypeTreeIterator element = size.IsNull() ? size : size.Next();
    if (element.IsNull() || !element.Next().IsNull() || !element.FirstChild().IsNull() || element.GetNode().byteSize < 0 ||
        size.GetNode().byteSize != 4)
        return 0;
    return 2;
}

bool SafeReadTransfer::StreamedCountIsPlausible()
{
    // What BeginArray would check before reading the values; an implausible
    // count is left to it (it reports the array and reads it as empty).
    const TypeTreeIterator array = CurrentFrame().node.FirstChild();
    const int64_t countAt = CurrentFrame().start;
    return IsCountPlausible(ReadInt32At(countAt), array, countAt + 4);
}

void SafeReadTransfer::NoteStreamedEnd()
{
    // The streamed reader stands after the data and its alignment, which is
    // where skipping the stored node ends (within the object).
    const SafeReadFrame& field = CurrentFrame();
    SafeReadFrame& parent = m_Frames[m_FrameCount - 2];
    int64_t at = static_cast<int64_t>(Reader().GetPosition());
    if (field.node.GetNode().metaFlags & TransferMetaFlags::AlignAfter)
        at = AlignTo4(at);
    const int64_t end = GetObjectEnd();
    if (Reader().HasFailed() || at < field.start)
        return;
    parent.knownChild = field.node.GetIndex();
    parent.knownStart = field.start;
    parent.knownEnd = at < end ? at : end;
}

// ---------------------------------------------------------------- runs

bool SafeReadTransfer::RunsAllowed(const SafeReadFrame& frame) const
{
    // Not inside array elements (entered without frames of their own) nor
    // over a window of their bytes, nor for the other byte order.
    return frame.plan >= 0 && !frame.isArray && m_WindowSize == 0 && !HasOption(TransferOptions::SwapEndianness) &&
           (m_FrameCount < 2 || !m_Frames[m_FrameCount - 2].isArray) && !Reader().HasFailed();
}

int32_t SafeReadTransfer::RunStepAfter(const SafeReadFrame& frame, int32_t last)
{
    dynamic_array<SafeReadPlanStep>& steps = m_Plans->Steps();
    const int32_t next = last < 0 ? m_Plans->Plans()[frame.plan].firstStep : steps[last].next;
    if (next < 0)
        return -1;
    SafeReadPlanStep& step = steps[next];
    if (step.result <= 0 || step.flags != 0 || step.streamedOptions != GetOptions() || (step.streamed != 1 && step.streamed != 2))
        return -1;
    if (step.follows < 0)
    {
        // A step has one predecessor in its plan (or none, the first).
        bool follows;
        if (last < 0)
        {
            // The frame's first stored child, nothing before it.
            follows = step.child == frame.node.GetIndex() + 1 && step.segmentBegin == step.segmentEnd;
            for (int64_t b : step.bytes)
                follows = follows && b == 0;
        }
        else // right after the stored child of `last`
            follows = !step.fromStart && step.child == Plans().SkipEntries()[steps[last].child].nextSibling;
        step.follows = follows ? 1 : 0;
    }
    return step.follows == 1 ? next : -1;
}

void SafeReadTransfer::StartRun(int32_t next, int32_t last)
{
    m_RunNext = next;
    m_RunLast = last;
    m_RunRead = false;
    m_RunAlign = last >= 0 && m_Plans->Steps()[last].alignAfter;
}

void SafeReadTransfer::StartRunAfterField()
{
    // The field just read ended where the reader stands (alignment aside).
    const SafeReadFrame& frame = CurrentFrame();
    if (!RunsAllowed(frame) || frame.lastStep < 0)
        return;
    const int32_t next = RunStepAfter(frame, frame.lastStep);
    if (next >= 0)
        StartRun(next, frame.lastStep);
}

void SafeReadTransfer::StartRunAtFrameStart()
{
    SafeReadFrame& frame = CurrentFrame();
    if (frame.plan == kPlanUnresolved && !frame.isArray)
        NextStep(frame);
    if (!RunsAllowed(frame) || frame.lastStep >= 0)
        return;
    // Kept once known, as runNext is.
    SafeReadPlan& plan = m_Plans->Plans()[frame.plan];
    int32_t next = plan.runFirstOptions == GetOptions() ? plan.runFirst : -1;
    if (next < 0)
    {
        next = RunStepAfter(frame, -1);
        if (next < 0)
            return;
        plan.runFirst = next;
        plan.runFirstOptions = GetOptions();
    }
    StartRun(next, -1);
    BlockStreamReader& reader = Reader();
    if (static_cast<int64_t>(reader.GetPosition()) != frame.start)
        reader.SetPosition(static_cast<uint64_t>(frame.start));
    if (reader.HasFailed())
        m_RunNext = kNoRun;
}

bool SafeReadTransfer::NoteBasicField(size_t width)
{
    if (m_WindowSize != 0)
        return false;
    int8_t* state = FieldStreamedState();
    if (state == nullptr)
        return false;
    const SafeReadFrame& field = CurrentFrame();
    if (*state < 0)
        *state = field.node.GetNode().byteSize == static_cast<int64_t>(width) ? 1 : 0;
    // Read through ReadAt, the reader stands at its end.
    return *state == 1 && m_ReaderPosition == field.start + static_cast<int64_t>(width);
}

bool SafeReadTransfer::BeginRunFieldInRange(const SafeReadPlanStep& step)
{
    BlockStreamReader& reader = Reader();
    const int64_t raw = static_cast<int64_t>(reader.GetPosition());
    const int64_t start = m_RunAlign ? AlignTo4(raw) : raw;
    // What the field needs at least is there, and a count is plausible:
    // otherwise the ordinary path reports it as it always did.
    const int64_t end = GetObjectEnd();
    if (step.streamed == 1)
    {
        if (start + step.storedSize > end)
            return false;
    }
    else
    {
        if (start + 4 > end)
            return false;
        // A count outside the current block is left to the ordinary path:
        // reading ahead there would move the reader to another block.
        int32_t count = 0;
        if (!reader.Peek(static_cast<uint64_t>(start - raw), &count, sizeof(count)) || count < 0 ||
            static_cast<int64_t>(count) * step.countMinimum > end - start - 4)
            return false;
    }
    if (start != raw)
    {
        // Relative to the block start, which is absolute where blocks are multiples of 4.
        reader.Align();
        if (static_cast<int64_t>(reader.GetPosition()) != start)
            reader.SetPosition(static_cast<uint64_t>(start));
    }
    m_RunFieldStart = start;
    return true;
}

void SafeReadTransfer::ContinueRun()
{
    int32_t next = -1;
    if (!Reader().HasFailed() && m_Plans->Steps()[m_RunLast].next >= 0) // the frame's last field so far ends the run
    {
        next = RunStepAfter(CurrentFrame(), m_RunLast);
        if (next >= 0)
        {
            SafeReadPlanStep& kept = m_Plans->Steps()[m_RunLast];
            kept.runNext = next;
            kept.runOptions = GetOptions();
        }
    }
    // Settled when the frame is used again, and not at all when it ends next.
    m_RunNext = next < 0 ? kRunEnded : next;
}

void SafeReadTransfer::EndStreamRun()
{
    m_RunNext = kNoRun;
    const BlockStreamReader& reader = Reader();
    m_ReaderPosition = -1;
    if (!m_RunRead)
        return;
    SafeReadFrame& frame = CurrentFrame();
    const SafeReadPlanStep& step = m_Plans->Steps()[m_RunLast];
    frame.lastStep = m_RunLast;
    frame.nextChild = TypeTreeIterator(m_Root.GetTree(), step.child);
    frame.childCursor = m_RunLastStart;
    frame.knownChild = SafeReadSkipEntry::kNoNode;
    if (reader.HasFailed())
        return;
    int64_t at = static_cast<int64_t>(reader.GetPosition());
    if (m_RunAlign)
        at = AlignTo4(at);
    if (at < m_RunLastStart)
        return;
    const int64_t end = GetObjectEnd();
    frame.knownChild = step.child;
    frame.knownStart = m_RunLastStart;
    frame.knownEnd = at < end ? at : end;
}

int32_t SafeReadTransfer::TranslationState()
{
    if (HasOption(TransferOptions::SwapEndianness))
        return -2;
    const SafeReadFrame& frame = CurrentFrame();
    if (frame.plan < 0)
        return -2;
    SafeReadPlan& plan = m_Plans->Plans()[frame.plan];
    if (plan.translatedOptions != GetOptions())
    {
        plan.translated = -1;
        plan.translatedOptions = GetOptions();
    }
    return plan.translated;
}

void SafeReadTransfer::BuildTranslation(const TypeTree& running, int64_t elementSize)
{
    // Only a flat element whose every running field was found once, in
    // order, as a stored value of fixed size at a fixed place (no padding,
    // no versions of its own): then copying or converting each value into
    // the running layout and reading that as streamed gives what reading
    // field by field gives.
    const SafeReadFrame& frame = CurrentFrame();
    const int32_t planIndex = frame.plan;
    const TypeTree& tree = *m_Root.GetTree();
    const TypeTreeIterator stored = frame.node;
    dynamic_array<SafeReadTranslateOp>& ops = m_Plans->TranslateOps();
    const uint32_t begin = static_cast<uint32_t>(ops.size());
    auto refuse = [&]() {
        ops.resize_uninitialized(begin);
        m_Plans->Plans()[planIndex].translated = 0;
    };
    const TypeTreeNode& root = running.GetNode(0);
    if (root.byteSize < 0 || root.version != stored.GetNode().version || (root.metaFlags & kAlignFlags) != 0)
        return refuse();
    int32_t step = m_Plans->Plans()[planIndex].firstStep;
    int32_t runningOffset = 0;
    for (TypeTreeIterator leaf = running.Root().FirstChild(); !leaf.IsNull(); leaf = leaf.Next())
    {
        const TypeTreeNode& l = leaf.GetNode();
        if (step < 0 || !leaf.FirstChild().IsNull() || l.byteSize <= 0 || (l.metaFlags & kAlignFlags) != 0)
            return refuse();
        const SafeReadPlanStep& s = m_Plans->Steps()[step];
        if (s.result == kFieldAbsent || s.segmentBegin != s.segmentEnd || std::strcmp(s.name, leaf.Name()) != 0)
            return refuse();
        const TypeTreeIterator storedField(&tree, s.child);
        const TypeTreeNode& f = storedField.GetNode();
        if (!storedField.FirstChild().IsNull() || f.byteSize <= 0 || f.version != l.version || (f.metaFlags & kAlignFlags) != 0)
            return refuse();
        if (s.result > 0 ? f.byteSize != l.byteSize : s.converter == nullptr)
            return refuse();
        SafeReadTranslateOp& op = ops.emplace_back();
        op.runningOffset = runningOffset;
        op.width = l.byteSize;
        op.storedNode = s.child;
        op.typeName = s.typeName;
        op.converter = s.result > 0 ? nullptr : s.converter;
        runningOffset += l.byteSize;
        step = s.next;
    }
    if (step >= 0 || runningOffset != root.byteSize || ops.size() == begin)
        return refuse();
    // Where each stored value lies, for each alignment of the element's
    // start, as the replay finds it.
    for (int64_t r = 0; r < 4; ++r)
    {
        int64_t cursor = r;
        int32_t at = m_Plans->Plans()[planIndex].firstStep;
        for (uint32_t i = begin; i < ops.size(); ++i, at = m_Plans->Steps()[at].next)
        {
            const SafeReadPlanStep& s = m_Plans->Steps()[at];
            int64_t p = s.fromStart ? r : cursor;
            p += s.bytes[p & 3];
            cursor = p;
            ops[i].storedOffset[r] = p - r;
            if (p - r + tree.GetNode(s.child).byteSize > elementSize)
                return refuse();
        }
    }
    SafeReadPlan& plan = m_Plans->Plans()[planIndex];
    plan.translated = 1;
    plan.translateBegin = begin;
    plan.translateEnd = static_cast<uint32_t>(ops.size());
    plan.runningSize = runningOffset;
}

bool SafeReadTransfer::TranslateElements(int32_t count, int64_t start, int64_t elementSize, dynamic_array<uint8_t>& out)
{
    const SafeReadPlan& plan = m_Plans->Plans()[CurrentFrame().plan];
    // A copy of the operations: converters run in between.
    const dynamic_array<SafeReadTranslateOp>& all = m_Plans->TranslateOps();
    dynamic_array<SafeReadTranslateOp> ops(kMemTempAlloc);
    ops.assign(all.begin() + plan.translateBegin, all.begin() + plan.translateEnd);
    const int32_t runningSize = plan.runningSize;
    const TypeTree* tree = m_Root.GetTree();
    // Converters that only convert the stored value take it from the
    // window directly (translation is never used on swapped bytes). Where every
    // operation does so or copies, an element lying in the window is
    // translated without the reader: each value lies inside its element
    // (the plan checked where the copied ones lie; a converted one must be
    // as wide as its stored field).
    dynamic_array<StoredValueConversion> values(kMemTempAlloc);
    values.resize_initialized(ops.size());
    dynamic_array<MemoryTranslateStep> steps(kMemTempAlloc);
    bool inMemory = true;
    // Elements a multiple of 4 apart share their alignment: a run of them
    // in the window is translated a column at a time.
    bool columns = elementSize > 0 && elementSize % 4 == 0;
    for (size_t i = 0; i < ops.size(); ++i)
    {
        const SafeReadTranslateOp& op = ops[i];
        if (op.converter != nullptr)
        {
            values[i] = ConversionRegistry::Get().FindValueConversion(op.converter);
            if (values[i].convert == nullptr || int64_t(values[i].storedWidth) != tree->GetNode(op.storedNode).byteSize)
                inMemory = false;
        }
        MemoryTranslateStep& step = steps.emplace_back();
        std::memcpy(step.storedOffset, op.storedOffset, sizeof(step.storedOffset));
        step.runningOffset = op.runningOffset;
        step.width = op.width;
        step.convert = values[i].convert;
        step.convertEach = values[i].convertEach;
        if (step.convert != nullptr && step.convertEach == nullptr)
            columns = false;
    }
    out.resize_uninitialized(static_cast<size_t>(count) * static_cast<size_t>(runningSize));
    // One frame for the converted values, moved from one to the next.
    PushFrame(m_Root, nullptr, start);
    const size_t frame = m_FrameCount - 1;
    bool converted = true;
    for (int32_t e = 0; e < count && converted; ++e)
    {
        const int64_t at = start + e * elementSize;
        uint8_t* element = out.data() + static_cast<size_t>(e) * static_cast<size_t>(runningSize);
        const int64_t inWindow = at - m_WindowStart;
        if (inMemory && inWindow >= 0 && inWindow + elementSize <= m_WindowSize)
        {
            if (columns)
            {
                const int64_t alsoInWindow = (m_WindowSize - inWindow - elementSize) / elementSize;
                const int32_t run = static_cast<int32_t>(std::min<int64_t>(count - e, 1 + alsoInWindow));
                TranslateColumns(steps.begin(), steps.end(), m_Window.data() + inWindow, at & 3,
                                 static_cast<size_t>(elementSize), element, static_cast<size_t>(runningSize), run);
                e += run - 1;
                continue;
            }
            TranslateFromMemory(steps.begin(), steps.end(), m_Window.data() + inWindow, at & 3, element);
            continue;
        }
        for (size_t i = 0; i < ops.size(); ++i)
        {
            const SafeReadTranslateOp& op = ops[i];
            const int64_t position = at + op.storedOffset[at & 3];
            uint8_t* destination = element + op.runningOffset;
            const int64_t w = position - m_WindowStart;
            if (op.converter == nullptr)
            {
                if (w >= 0 && w + op.width <= m_WindowSize)
                    std::memcpy(destination, m_Window.data() + w, static_cast<size_t>(op.width));
                else
                    ReadAt(destination, static_cast<size_t>(op.width), position);
                continue;
            }
            const StoredValueConversion& conversion = values[i];
            if (conversion.convert != nullptr && w >= 0 && w + conversion.storedWidth <= m_WindowSize)
            {
                conversion.convert(m_Window.data() + w, destination);
                continue;
            }
            SafeReadFrame& value = m_Frames[frame];
            value.node = TypeTreeIterator(tree, op.storedNode);
            value.typeName = op.typeName;
            value.start = value.childCursor = position;
            // What it left is not known when it fails: read by fields.
            if (!op.converter(destination, *this))
            {
                converted = false;
                break;
            }
        }
    }
    m_FrameCount = frame;
    return converted;
}

bool SafeReadTransfer::StreamedState(int8_t& known)
{
    if (HasOption(TransferOptions::SwapEndianness))
        return false;
    SafeReadFrame& frame = CurrentFrame();
    if (frame.plan == kPlanUnresolved)
        NextStep(frame);
    if (frame.plan < 0)
        return false;
    const SafeReadPlan& plan = Plans().Plans()[frame.plan];
    known = plan.streamedOptions == GetOptions() ? plan.streamed : -1;
    return true;
}

void SafeReadTransfer::SetStreamed(bool streamed)
{
    SafeReadPlan& plan = Plans().Plans()[CurrentFrame().plan];
    plan.streamed = streamed ? 1 : 0;
    plan.streamedOptions = GetOptions();
}

bool SafeReadTransfer::BeginArray(const char* name, const char* typeName, int32_t& size)
{
    if (BeginField(name, typeName, nullptr, 0) == kFieldAbsent)
        return false;

    const TypeTreeIterator arrayNode = CurrentFrame().node;
    SafeReadConverter converter;
    int match = BeginField(COMMON_STRING(size), COMMON_STRING(int), &converter, 0);
    if (match != kFieldAbsent)
    {
        const int64_t countAt = CurrentFrame().start;
        if (match > 0)
            size = ReadInt32At(countAt);
        else if (converter != nullptr)
            converter(&size, *this);
        EndField();
        if (!IsCountPlausible(size, arrayNode, countAt + 4))
        {
            LOG_ERROR("Array '%s' stores %d elements where %lld bytes remain; read as empty.", name, size,
                      static_cast<long long>(GetObjectEnd() - countAt - 4));
            size = 0;
        }
    }
    m_ArrayFrames.push_back(SafeReadArrayFrame{0, -1, kNoCachedElement});
    return true;
}

void SafeReadTransfer::EndArray()
{
    BRUME_ASSERT(!m_ArrayFrames.empty());
    m_ArrayFrames.pop_back();
    EndField();
}

// ---------------------------------------------------------------- raw data

void SafeReadTransfer::TransferTypelessDataHeader(const char* name, uint32_t& length, uint32_t /*metaFlags*/)
{
    int32_t count = 0;
    length = 0;
    if (!BeginArray(name, COMMON_STRING(TypelessData), count))
        return;
    length = static_cast<uint32_t>(count);
    EndArray();
}

void SafeReadTransfer::TransferTypelessDataContent(uint32_t length, void* destination)
{
    // The reader stands right after the stored count.
    if (m_RunNext != kNoRun)
        EndStreamRun();
    if (length != 0 && destination != nullptr)
    {
        Reader().Read(destination, length);
        m_ReaderPosition = -1;
    }
}

void SafeReadTransfer::TransferStreamingInfo(const char* name, StreamingInfo& info)
{
    SafeReadConverter converter;
    int match = BeginField(name, "StreamingInfo", &converter, kIgnoreTypeName);
    if (match == kFieldAbsent)
        return;
    if (match == kFieldConverted)
    {
        if (converter != nullptr)
            converter(&info, *this);
    }
    else
    {
        Transfer(info.offset, "offset");
        Transfer(info.size, COMMON_STRING(size));
        Transfer(info.path, "path");
    }
    EndField();
}
