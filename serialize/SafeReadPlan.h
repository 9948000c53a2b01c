#pragma once
// What the reader of stored layouts learns about one stored tree, kept so
// that every later object of the same stored type reads without name lookups:
// for each (stored node, running type) pair, the fields the running type
// asked for in order and where each was found among the stored children
// (or that it is absent, converted, renamed), with the bytes in between.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "serialize/SafeReadConverter.h"
#include "serialize/TypeTree.h"

class SerializedFieldRenames;

// What skipping a stored node needs without walking it again (see
// SafeReadTransfer::SkipField).
struct SafeReadSkipEntry
{
    uint32_t nextSibling; // kNoNode at the last child
    // The first node, from this one on through its following siblings, whose
    // skip reads the data (an array not of fixed size, or holding one);
    // kNoNode when none does.
    uint32_t runEnd;
    // Bytes the siblings before runEnd take, by the start position modulo 4
    // (alignment is all they depend on).
    int64_t runBytes[4];

    static constexpr uint32_t kNoNode = 0xffffffffu;
};

// Fixed bytes by start position modulo 4, then a node whose skip reads data.
struct SafeReadPlanSegment
{
    int64_t bytes[4];
    uint32_t dataNode;
};

// One field the running type asked for, as it was answered the first time.
struct SafeReadPlanStep
{
    const char* name;     // compared by address: the same call site
    const char* typeName; // likewise
    uint32_t flags;
    int32_t result;       // SafeReadTransfer::kField...
    uint32_t child;       // the stored node found
    bool fromStart;       // found by scanning from the first child
    uint32_t segmentBegin, segmentEnd;
    int64_t bytes[4];     // after the segments, by position modulo 4
    SafeReadConverter converter;
    int32_t next;         // the step after this one; -1: not met yet
    // Whether the stored field is the running one, read as streamed: -1 not
    // known, 0 no, 1 yes (fixed size), 2 yes once its count is checked (an
    // array of fixed-size values). Known for the options below.
    int8_t streamed;
    uint32_t streamedOptions;
    // For runs (SafeReadTransfer::ReadInRun): whether the stored child
    // starts where the previous step's ends (or the frame starts, for the
    // first step): -1 not known, 0 no, 1 yes; the stored child's byte size
    // and whether it is aligned after; for an array-like child, the fewest
    // bytes a stored element takes.
    int8_t follows;
    bool alignAfter;
    // The step after this one in a run, once known for runOptions (-1: none).
    int32_t runNext;
    uint32_t runOptions;
    int32_t storedSize;
    int32_t countMinimum;
};

struct SafeReadPlan
{
    uint32_t node;
    const char* typeName;
    int32_t firstStep;    // -1: not met yet
    int32_t nextOfNode;   // the next plan of the same node, other running type
    // Arrays of this element type: -1 not known, 0 read field by field,
    // 1 the stored element is the running layout, read as streamed.
    int8_t streamed;
    uint32_t streamedOptions;
    // Arrays of this element type after their first element: -1 not known,
    // 0 field by field, 1 translated into the running layout by the
    // operations [translateBegin, translateEnd) and read as streamed.
    int8_t translated;
    uint32_t translatedOptions;
    uint32_t translateBegin, translateEnd;
    int32_t runningSize;
    // The first step of a run from the start of the field, once known for
    // runFirstOptions (-1: none).
    int32_t runFirst = -1;
    uint32_t runFirstOptions = 0;
};

// One running field of a translated element: its stored bytes copied, or
// converted, to its place in the running layout.
struct SafeReadTranslateOp
{
    int64_t storedOffset[4]; // by the element's start modulo 4
    int32_t runningOffset;
    int32_t width;           // running bytes
    uint32_t storedNode;
    const char* typeName;
    SafeReadConverter converter; // null: copied
};

class SafeReadPlans
{
public:
    explicit SafeReadPlans(MemLabelId label);

    // Plans are for one stored tree and one set of local renames; another
    // tree or other renames start them over.
    void Bind(const TypeTree& tree, const SerializedFieldRenames* localRenames)
    {
        if (m_Tree != &tree || m_Renames != localRenames || m_FirstPlanOfNode.size() != tree.NodeCount())
            Rebind(tree, localRenames);
    }
    // The next Bind starts over whatever it binds to.
    void Forget() { m_Tree = nullptr; }
    // The plan of (node, running type name), made when new.
    int32_t Find(uint32_t node, const char* typeName)
    {
        const Recent& recent = m_Recent[node & 15];
        if (recent.node == node && recent.typeName == typeName)
            return recent.plan;
        return FindOrMake(node, typeName);
    }
    // The name the stored root was found under, once compared as text:
    // later objects of the tree compare it by address.
    bool KnowsRootName(const char* name) const { return m_RootName == name; }
    void NoteRootName(const char* name) { m_RootName = name; }
    // Built on first use: by node index of the bound tree.
    const dynamic_array<SafeReadSkipEntry>& SkipEntries();
    bool HasSkipEntries() const { return !m_SkipEntries.empty(); }

    dynamic_array<SafeReadPlan>& Plans() { return m_Plans; }
    dynamic_array<SafeReadPlanStep>& Steps() { return m_Steps; }
    dynamic_array<SafeReadPlanSegment>& Segments() { return m_Segments; }
    dynamic_array<SafeReadTranslateOp>& TranslateOps() { return m_TranslateOps; }

private:
    int32_t FindOrMake(uint32_t node, const char* typeName);
    void Rebind(const TypeTree& tree, const SerializedFieldRenames* localRenames);
    void Clear();
    void BuildSkipEntries();

    const TypeTree* m_Tree;
    const SerializedFieldRenames* m_Renames;
    dynamic_array<int32_t> m_FirstPlanOfNode;
    dynamic_array<SafeReadPlan> m_Plans;
    dynamic_array<SafeReadPlanStep> m_Steps;
    dynamic_array<SafeReadPlanSegment> m_Segments;
    dynamic_array<SafeReadTranslateOp> m_TranslateOps;
    dynamic_array<SafeReadSkipEntry> m_SkipEntries;
    const char* m_RootName = nullptr;
    // The last plans found, by node index: arrays alternate between a few.
    struct Recent
    {
        uint32_t node;
        const char* typeName;
        int32_t plan;
    };
    Recent m_Recent[16];
};
