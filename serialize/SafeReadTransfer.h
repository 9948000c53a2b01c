#pragma once
// The reader of stored layouts: fields are looked up by name among the
// stored children of the enclosing field, positioned from the stored byte
// sizes and alignment flags, read directly when the stored type name equals
// the running one, converted when a converter is registered, and left alone
// when absent. Big-endian data is byte-swapped (TransferOptions::SwapEndianness).
// Each lookup is made once per (stored node, running type) and kept in a
// plan (serialize/SafeReadPlan.h): later fields of that pair, array elements
// and later objects of the stored type replay it. Arrays of fixed-size
// elements whose stored layout is the running one are read as streamed.
//
// Positions are absolute stream positions; everything is checked against
// the object's byte range [start, start + size).
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/File/BlockStreamReader.h"
#include "serialize/CommonStrings.h"
#include "serialize/MemoryCacheReader.h"
#include "serialize/SafeReadConverter.h"
#include "serialize/SafeReadPlan.h"
#include "serialize/SerializeTraits.h"
#include "serialize/StreamReadTransfer.h"
#include "serialize/TransferBase.h"
#include "serialize/TypeTree.h"
#include "serialize/TypeTreeTransfer.h"

class SerializedFieldRenames;
struct StreamingInfo;

struct SafeReadFrame
{
    TypeTreeIterator node;   // the stored node
    const char* typeName;    // the running type name
    int64_t start;           // where the field's data starts
    int32_t version;         // expected version, 1 unless set
    int64_t childCursor;     // data position of nextChild
    TypeTreeIterator nextChild; // where the next child search resumes
    bool isArray;            // the stored node's kIsArray
    int32_t plan;            // kPlanUnresolved, kPlanOff or an index
    int32_t lastStep;        // the step last replayed or made; -1 none yet
    // A child read as streamed from knownStart, whose data ends at knownEnd:
    // skipping it needs no walk (0xffffffff: none).
    uint32_t knownChild;
    int64_t knownStart;
    int64_t knownEnd;
};

struct SafeReadArrayFrame
{
    int32_t elementIndex;   // elements entered so far
    int64_t cachedPosition; // position of element cachedIndex
    int32_t cachedIndex;    // 0x7fffffff: none cached
};

class SafeReadTransfer : public TransferBase
{
public:
    enum : int
    {
        kFieldAbsent = 0,
        kFieldMatches = 1,   // read child by child
        kFieldFastPath = 2,  // fixed size, no alignment: one piece at the frame start
        kFieldConverted = -1 // stored under another type: use the converter, if any
    };
    enum : uint32_t
    {
        // BeginField flag: accept the field whatever its stored type name.
        kIgnoreTypeName = 0x1,
    };

    SafeReadTransfer();

    // Starts an object: its stored tree (borrowed), its byte range and the
    // label for what the object allocates. The caller binds the returned
    // reader to [start, start + size) (BlockStreamReader::InitRead).
    BlockStreamReader& Begin(const TypeTree& storedTree, int64_t start, int64_t size, uint32_t options, MemLabelId label);
    // Renames consulted before the global ones (borrowed; may be null).
    void SetLocalRenames(const SerializedFieldRenames* renames);
    // Plans kept by the caller for every object of the stored tree (borrowed;
    // null: the transfer's own, for this object only). Set after Begin.
    void SetPlans(SafeReadPlans* plans);

    static constexpr bool IsReading() { return true; }

    // --- the field protocol ------------------------------------------------
    int BeginField(const char* name, const char* typeName, SafeReadConverter* converter, uint32_t flags);
    void EndField()
    {
        // The frame goes: a run in it needs no settling, but it moved the reader.
        if (m_RunNext != kNoRun)
        {
            m_RunNext = kNoRun;
            m_ReaderPosition = -1;
        }
        if (m_FrameCount != 0)
            --m_FrameCount;
        if (m_FrameCount < m_ScriptClassDepth)
            m_ScriptClassName = nullptr;
        m_FieldWasRead = true;
    }
    // False when absent. Otherwise `size` holds the stored count (a count that
    // cannot fit in what remains of the object is refused as 0) and an array
    // frame is open until EndArray.
    bool BeginArray(const char* name, const char* typeName, int32_t& size);
    void EndArray();

    void SetVersion(int version) { CurrentFrame().version = version; }
    bool IsCurrentVersion() const { return CurrentFrame().node.GetNode().version == CurrentFrame().version; }
    bool IsStoredVersion(int version) const { return CurrentFrame().node.GetNode().version == version; }
    bool IsStoredVersionAtMost(int version) const { return CurrentFrame().node.GetNode().version <= version; }
    // Renames registered for this type name apply to the current field's children.
    // The frame then leaves its plan, which was made for the former name.
    void SetCurrentTypeName(const char* typeName)
    {
        if (m_RunNext != kNoRun)
            EndStreamRun();
        CurrentFrame().typeName = typeName;
        CurrentFrame().plan = kPlanOff;
    }
    bool DidReadLastField() const { return m_FieldWasRead; }
    // The script class whose fields the current field holds, for messages
    // about them; it applies to the current field and those inside it.
    void SetCurrentScriptClassName(const char* className)
    {
        m_ScriptClassName = className;
        m_ScriptClassDepth = m_FrameCount;
    }
    // Null outside a field a script class name was recorded on.
    const char* GetCurrentScriptClassName() const
    {
        return m_ScriptClassName;
    }

    // In the "data" field of an array begun with kFieldFastPath: the field
    // becomes element i (element 0 at `first`, elements `elementSize` apart),
    // whose children are then looked up as any field's.
    void EnterFixedSizeElement(int64_t first, int64_t elementSize, int32_t i)
    {
        SafeReadFrame& element = CurrentFrame();
        element.start = element.childCursor = first + i * elementSize;
        element.nextChild = element.node.FirstChild();
        element.lastStep = -1;
        CurrentArrayFrame().elementIndex = i + 1;
    }

    // Runs read(i) for elements [0, count) of the "data" field begun with
    // kFieldFastPath, each entered as above, their bytes taken from memory a
    // chunk at a time.
    template<class ReadElement>
    void ReadFixedSizeElements(int32_t count, ReadElement read)
    {
        const int64_t first = CurrentFrame().start;
        const int64_t elementSize = CurrentFrame().node.GetNode().byteSize;
        const int32_t chunk =
            elementSize > 0 && elementSize < kWindowBytes ? static_cast<int32_t>(kWindowBytes / elementSize) : 1;
        for (int32_t begin = 0; begin < count; begin += chunk)
        {
            const int32_t end = count - begin > chunk ? begin + chunk : count;
            const bool opened = OpenWindow(first + begin * elementSize, (end - begin) * elementSize);
            for (int32_t i = begin; i < end; ++i)
            {
                EnterFixedSizeElement(first, elementSize, i);
                read(i);
            }
            if (opened)
                CloseWindow();
        }
    }

    SafeReadFrame& CurrentFrame() { return m_Frames[m_FrameCount - 1]; }
    const SafeReadFrame& CurrentFrame() const { return m_Frames[m_FrameCount - 1]; }
    SafeReadArrayFrame& CurrentArrayFrame() { return m_ArrayFrames.back(); }
    // Whoever takes the reader may move it.
    BlockStreamReader& GetReader()
    {
        if (m_RunNext != kNoRun)
            EndStreamRun();
        m_ReaderPosition = -1;
        return Reader();
    }
    MemLabelId GetMemoryLabel() const { return m_Label; }
    int64_t GetObjectStart() const { return m_Start; }
    int64_t GetObjectEnd() const { return m_Start + m_Size; }

    // `width` bytes at the current field's start, byte-swapped for big-endian data.
    void ReadBasicValue(void* destination, size_t width)
    {
        // Inside the elements of a fixed-size array, from their bytes read
        // in one piece.
        const int64_t at = CurrentFrame().start - m_WindowStart;
        if (at >= 0 && at + static_cast<int64_t>(width) <= m_WindowSize && !HasOption(TransferOptions::SwapEndianness))
        {
            std::memcpy(destination, m_Window.data() + at, width);
            return;
        }
        ReadBasicValueAt(destination, width);
    }

    void TransferTypelessDataHeader(const char* name, uint32_t& length, uint32_t metaFlags = 0);
    void TransferTypelessDataContent(uint32_t length, void* destination);
    void TransferStreamingInfo(const char* name, StreamingInfo& info);

    // --- what class code calls ---------------------------------------------
    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(), metaFlags);
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, uint32_t /*metaFlags*/ = 0)
    {
        if (m_RunNext >= 0 && ReadInRun(data, name, typeName))
            return;
        SafeReadConverter converter;
        int match = BeginField(name, typeName, &converter, 0);
        if (match == kFieldAbsent)
            return;
        if (match > 0)
        {
            if constexpr (!SerializeTraits<T>::IsBasicType())
            {
                if (FieldReadAsStreamed<T>(name, typeName))
                {
                    ReadElementsStreamed(&data, 1, CurrentFrame().start);
                    NoteStreamedEnd();
                    EndField();
                    StartRunAfterField();
                    return;
                }
                StartRunAtFrameStart();
                SerializeTraits<T>::Transfer(data, *this);
            }
            else
            {
                SerializeTraits<T>::Transfer(data, *this);
                if (match == kFieldFastPath && NoteBasicField(sizeof(T)))
                {
                    EndField();
                    StartRunAfterField();
                    return;
                }
            }
        }
        else if (converter != nullptr)
            converter(&data, *this);
        EndField();
    }
    template<class T>
    void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            // Any stored byte other than 0 is true; copying it into a bool is undefined.
            uint8_t byte = 0;
            ReadBasicValue(&byte, 1);
            data = byte != 0;
        }
        else
            ReadBasicValue(&data, sizeof(T));
    }
    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags);
    // Opens the stored root around the object's fields.
    template<class T>
    void TransferRoot(T& object, const char* className)
    {
        if (m_FrameCount == 0)
            BeginRoot(COMMON_STRING(Base), className);
        else
            BeginField(COMMON_STRING(Base), className, nullptr, kIgnoreTypeName);
        StartRunAtFrameStart();
        object.Transfer(*this);
        EndField();
    }
    // Positions come from the stored tree.
    void Align() {}

private:
    static constexpr int64_t kWindowBytes = 16384;
    static constexpr int32_t kPlanUnresolved = -2;
    static constexpr int32_t kPlanOff = -1;

    SafeReadPlans& Plans();
    // BeginField of the stored root, the object's first field.
    void BeginRoot(const char* name, const char* typeName);
    // Advances p over the data of a stored node.
    int64_t SkipField(TypeTreeIterator node, int64_t p);
    // The generic lookup of BeginField; `step` is filled for the plan.
    int LookUpField(SafeReadFrame& frame, const char* name, const char* typeName, SafeReadConverter* converter,
                    uint32_t flags, SafeReadPlanStep& step);
    int ReplayStep(SafeReadFrame& frame, const SafeReadPlanStep& step, SafeReadConverter* converter);
    // The step the frame answers next, or -1 to make one.
    int32_t NextStep(SafeReadFrame& frame);
    void RecordStep(SafeReadFrame& frame, TypeTreeIterator anchor, const SafeReadPlanStep& step);
    // Whether the elements of the current array field ("data") can be read
    // as streamed: same fixed-size layout, same byte order.
    template<class Element>
    bool ElementsReadAsStreamed();
    bool StreamedState(int8_t& known);
    // Whether the field just begun is stored as the running type lays it out
    // (learnt once per plan step), so that it can be read as streamed.
    template<class T>
    bool FieldReadAsStreamed(const char* name, const char* typeName);
    int8_t* FieldStreamedState();
    int8_t StreamedShape(const TypeTree& running) const;
    bool StreamedCountIsPlausible();
    // Where the field just read as streamed ends, for the enclosing frame.
    void NoteStreamedEnd();
    void SetStreamed(bool streamed);
    template<class Element>
    void ReadElementsStreamed(Element* elements, int32_t count, int64_t start);
    // The running layout of an element, described as the file's was.
    template<class Element>
    void DescribeElement(TypeTree& running);
    // Whether the elements after the first of the current fixed-size array
    // can be translated into the running layout (see BuildTranslation).
    template<class Element>
    bool ElementsTranslated(int64_t elementSize);
    // -2 cannot (another byte order, no plan), else the plan's state.
    int32_t TranslationState();
    void BuildTranslation(const TypeTree& running, int64_t elementSize);
    // The running bytes of `count` elements from `start`; false when a
    // converter failed (nothing is then read from them).
    bool TranslateElements(int32_t count, int64_t start, int64_t elementSize, dynamic_array<uint8_t>& out);
    // Reads elements [begin, count) translated, a chunk at a time; the index
    // of the first element left to read field by field.
    template<class Element>
    int32_t ReadElementsTranslated(Element* elements, int32_t begin, int32_t count, int64_t first, int64_t elementSize);
    void ReadAt(void* destination, size_t width, int64_t position);
    void ReadBasicValueAt(void* destination, size_t width);
    // [start, start + size) of the object's bytes served from memory by
    // ReadBasicValue until CloseWindow; false when one is open already.
    bool OpenWindow(int64_t start, int64_t size);
    void CloseWindow() { m_WindowSize = 0; }
    int32_t ReadInt32At(int64_t position);
    // Position of the current array's next element (p: element 0), counted.
    int64_t NextElementPosition(TypeTreeIterator element, int64_t p);
    // Data position of element k of the current array, p being element 0.
    int64_t PositionOfElement(TypeTreeIterator element, int64_t p, int32_t k);
    BlockStreamReader& Reader() { return m_RunStream.GetReader(); }
    const BlockStreamReader& Reader() const { return m_RunStream.GetReader(); }
    bool IsCountPlausible(int32_t count, TypeTreeIterator arrayNode, int64_t elementsStart) const;
    SafeReadFrame& PushFrame(TypeTreeIterator node, const char* typeName, int64_t start);
    void GrowFrames();
    void ReadElementsInOnePiece(void* destination, int32_t count, size_t width, int64_t start);

    // Runs: once the plan knows that the fields after the one just read (or
    // from the start of the current field) are stored as they run, one after
    // another, they are read by one streamed reader without frames or
    // lookups until a field is asked otherwise or the run ends.
    template<class T>
    bool ReadInRun(T& data, const char* name, const char* typeName)
    {
        const SafeReadPlanStep& step = m_Plans->Steps()[m_RunNext];
        if (step.name != name || step.typeName != typeName || !BeginRunField(step))
        {
            EndStreamRun();
            return false;
        }
        SerializeTraits<T>::Transfer(data, m_RunStream);
        EndRunField();
        return true;
    }
    bool RunsAllowed(const SafeReadFrame& frame) const;
    // The step after `last` (-1: the first of the frame) when it can join a run, else -1.
    int32_t RunStepAfter(const SafeReadFrame& frame, int32_t last);
    void StartRun(int32_t next, int32_t last);
    void StartRunAfterField();
    void StartRunAtFrameStart();
    // Whether the basic field just read through the fast path can join runs;
    // its step learns it once.
    bool NoteBasicField(size_t width);
    // False when the field must be read the ordinary way (the run then ends).
    bool BeginRunField(const SafeReadPlanStep& step)
    {
        // Bytes in the reader's block lie inside the object (the block ends
        // at the object's end at the latest): what the field needs at least
        // is there, and a count that fits is plausible. Anything else is
        // checked against the object's range.
        BlockStreamReader& reader = Reader();
        const int64_t raw = static_cast<int64_t>(reader.GetPosition());
        const uint64_t pad = m_RunAlign ? static_cast<uint64_t>(-raw & 3) : 0;
        if (step.streamed == 1)
        {
            if (!reader.FitsInBlock(pad + static_cast<uint64_t>(step.storedSize)))
                return BeginRunFieldInRange(step);
        }
        else
        {
            int32_t count = 0;
            if (!reader.Peek(pad, &count, sizeof(count)) || count < 0 ||
                !reader.FitsInBlock(pad + 4 + static_cast<uint64_t>(count) * static_cast<uint64_t>(step.countMinimum)))
                return BeginRunFieldInRange(step);
        }
        reader.Skip(pad);
        m_RunFieldStart = raw + static_cast<int64_t>(pad);
        return true;
    }
    bool BeginRunFieldInRange(const SafeReadPlanStep& step);
    void EndRunField()
    {
        m_RunLast = m_RunNext;
        m_RunLastStart = m_RunFieldStart;
        m_RunRead = true;
        m_FieldWasRead = true;
        // Looked up again: the field's own read may have added steps.
        const SafeReadPlanStep& last = m_Plans->Steps()[m_RunLast];
        m_RunAlign = last.alignAfter;
        // Kept once known: the next step's state does not change under the same options.
        if (last.runNext >= 0 && last.runOptions == GetOptions() && !Reader().HasFailed())
            m_RunNext = last.runNext;
        else
            ContinueRun();
    }
    // The step after the one just read learnt, or the run ended (kRunEnded).
    void ContinueRun();
    // The frame and the reader as if the run's fields had been read one by one.
    void EndStreamRun();

    MemLabelId m_Label;
    int64_t m_Start;
    int64_t m_Size;
    TypeTreeIterator m_Root;
    // The open fields, innermost last: m_Frames[0, m_FrameCount) (the array
    // only grows, the frames need no construction).
    dynamic_array<SafeReadFrame> m_Frames;
    size_t m_FrameCount;
    dynamic_array<SafeReadArrayFrame> m_ArrayFrames;
    dynamic_array<uint8_t> m_Window;
    dynamic_array<uint8_t> m_Translated; // running bytes of translated elements
    int64_t m_WindowStart;
    int64_t m_WindowSize; // 0: none open
    SafeReadPlans m_OwnPlans;
    SafeReadPlans* m_Plans;
    // Where the reader stands after the last ReadAt; -1 unknown. Reads in
    // stored order then need no repositioning.
    int64_t m_ReaderPosition;
    bool m_FieldWasRead;
    const char* m_ScriptClassName = nullptr;
    size_t m_ScriptClassDepth = 0;
    const SerializedFieldRenames* m_LocalRenames;

    // The run (see ReadInRun): the step asked next; kNoRun when none is
    // open; kRunEnded when it ended but its frame does not show its fields
    // as read yet (EndStreamRun, when the frame is used again).
    static constexpr int32_t kNoRun = -1;
    static constexpr int32_t kRunEnded = -2;
    int32_t m_RunNext = kNoRun;
    int32_t m_RunLast = -1;        // the step last read, -1: none yet
    int64_t m_RunLastStart = 0;    // where its data starts
    int64_t m_RunFieldStart = 0;   // where the field being read starts
    bool m_RunAlign = false;       // the last field is aligned after
    bool m_RunRead = false;        // a field was read in this run
    // Its reader is the transfer's one reader (Reader()): a run reads on
    // from where the fields before it left it.
    StreamReadTransfer m_RunStream;
};

template<class Element>
void SafeReadTransfer::DescribeElement(TypeTree& running)
{
    Element probe{};
    TypeTreeTransfer describe(running, GetOptions() | TransferOptions::TypeTreeForComparison, nullptr, 0);
    describe.Transfer(probe, COMMON_STRING(data));
}

template<class Element>
bool SafeReadTransfer::ElementsTranslated(int64_t elementSize)
{
    const int32_t state = TranslationState();
    if (state == -1)
    {
        TypeTree running(kMemTempAlloc);
        DescribeElement<Element>(running);
        BuildTranslation(running, elementSize);
        return TranslationState() == 1;
    }
    return state == 1;
}

template<class Element>
int32_t SafeReadTransfer::ReadElementsTranslated(Element* elements, int32_t begin, int32_t count, int64_t first,
                                                 int64_t elementSize)
{
    const int32_t chunk = elementSize < kWindowBytes ? static_cast<int32_t>(kWindowBytes / elementSize) : 1;
    for (; begin < count; begin += chunk)
    {
        const int32_t end = count - begin > chunk ? begin + chunk : count;
        const int64_t start = first + begin * elementSize;
        const bool opened = OpenWindow(start, (end - begin) * elementSize);
        const bool translated = TranslateElements(end - begin, start, elementSize, m_Translated);
        if (opened)
            CloseWindow();
        if (!translated)
            return begin;
        MemoryCacheReader cache(m_Translated);
        StreamReadTransfer stream(GetOptions(), m_Label);
        stream.GetReader().InitRead(cache, 0, m_Translated.size());
        for (int32_t i = begin; i < end; ++i)
            SerializeTraits<Element>::Transfer(elements[i], stream);
        stream.GetReader().EndRead();
    }
    return count;
}

template<class Element>
bool SafeReadTransfer::ElementsReadAsStreamed()
{
    int8_t known = -1;
    if (!StreamedState(known))
        return false;
    if (known >= 0)
        return known == 1;
    // Once per plan: the running element's layout, described as the file's
    // layout was, against the stored element.
    TypeTree running(kMemTempAlloc);
    DescribeElement<Element>(running);
    const bool same = TypeTree::IsEqual(running.Root(), CurrentFrame().node);
    SetStreamed(same);
    return same;
}

template<class T>
bool SafeReadTransfer::FieldReadAsStreamed(const char* name, const char* typeName)
{
    int8_t* state = FieldStreamedState();
    if (state == nullptr)
        return false;
    if (*state < 0)
    {
        TypeTree running(kMemTempAlloc);
        T probe{};
        TypeTreeTransfer describe(running, GetOptions() | TransferOptions::TypeTreeForComparison, nullptr, 0);
        describe.TransferWithTypeString(probe, name, typeName);
        const int8_t shape = StreamedShape(running);
        state = FieldStreamedState(); // the plan's steps may have moved meanwhile
        *state = shape;
    }
    return *state == 1 || (*state == 2 && StreamedCountIsPlausible());
}

template<class Element>
void SafeReadTransfer::ReadElementsStreamed(Element* elements, int32_t count, int64_t start)
{
    // The run's streamed reader, between runs (same options and label).
    Reader().SetPosition(static_cast<uint64_t>(start));
    for (int32_t i = 0; i < count; ++i)
        SerializeTraits<Element>::Transfer(elements[i], m_RunStream);
    m_ReaderPosition = -1;
}

template<class Container>
void SafeReadTransfer::TransferSTLStyleArray(Container& data, uint32_t /*metaFlags*/)
{
    using Element = typename Container::value_type;
    using Traits = SerializeTraits<Element>;
    int32_t count = static_cast<int32_t>(data.size());
    if (!BeginArray(COMMON_STRING(Array), COMMON_STRING(Array), count))
        return;
    data.resize(static_cast<size_t>(count));

    SafeReadConverter converter;
    int match = count > 0 ? BeginField(COMMON_STRING(data), Traits::GetTypeString(), &converter, 0) : kFieldAbsent;
    if (match == kFieldFastPath)
    {
        // Fixed-size elements: each one's position by multiplication.
        SafeReadFrame& frame = CurrentFrame();
        const int64_t elementSize = frame.node.GetNode().byteSize;
        const int64_t first = frame.start;
        if constexpr (Traits::IsBasicType())
        {
            // Bools go one by one: each stored byte is checked.
            if (elementSize == static_cast<int64_t>(sizeof(Element)) && !std::is_same_v<Element, bool>)
            {
                ReadElementsInOnePiece(data.data(), count, sizeof(Element), first);
                EndField();
                EndArray();
                return;
            }
        }
        else
        {
            if (ElementsReadAsStreamed<Element>())
            {
                ReadElementsStreamed(data.data(), count, first);
                EndField();
                EndArray();
                return;
            }
        }
        // A chunk of elements at a time, their bytes read in one piece. The
        // first element's fields make the plan; when it allows, the others
        // are translated into the running layout and read as streamed.
        const int32_t chunk = elementSize > 0 && elementSize < kWindowBytes ? static_cast<int32_t>(kWindowBytes / elementSize) : 1;
        bool tried = false, translate = false;
        for (int32_t begin = 0; begin < count; begin += chunk)
        {
            const int32_t end = count - begin > chunk ? begin + chunk : count;
            const bool opened = OpenWindow(first + begin * elementSize, (end - begin) * elementSize);
            for (int32_t i = begin; i < end; ++i)
            {
                EnterFixedSizeElement(first, elementSize, i);
                Traits::Transfer(data[i], *this);
                if constexpr (!Traits::IsBasicType())
                {
                    if (i == 0 && count > 1 && elementSize > 0 && !tried)
                    {
                        tried = true;
                        translate = ElementsTranslated<Element>(elementSize);
                        if (translate)
                            break;
                    }
                }
            }
            if (opened)
                CloseWindow();
            if (translate)
            {
                translate = false;
                // From the first element a converter refused on, field by field.
                const int32_t left = ReadElementsTranslated(data.data(), 1, count, first, elementSize);
                if (left == count)
                    break;
                begin = left - chunk;
            }
        }
        EndField();
    }
    else if (match != kFieldAbsent)
    {
        EndField();
        CurrentArrayFrame().elementIndex = 0;
        for (int32_t i = 0; i < count; ++i)
            TransferWithTypeString(data[i], COMMON_STRING(data), Traits::GetTypeString());
    }
    EndArray();
}
