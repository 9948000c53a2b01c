#pragma once
// The small tables of the stage-based play mode: values, rewards and rows
// read by its screens and handlers. Keyed tables key by their exact parts.
#include <array>
#include <cstdint>
#include <vector>

#include "game/core/generic/List.h"
#include "game/core/generic/Singleton.h"
#include "game/data/ItemStack.h"
#include "game/data/MasterTableKinds.h"

namespace game
{
// Two process-wide values from the first row; Clear keeps them.
class PairValueTable : public MasterTable, public Singleton<PairValueTable>
{
public:
    PairValueTable();
    static int32_t GetFirst() { return s_First; }
    static int32_t GetSecond() { return s_Second; }
    int32_t Size() const override { return 2; }
    void Clear() override {}

protected:
    bool ReadRows(TableRows& rows) override;

private:
    static inline int32_t s_First = 0;
    static inline int32_t s_Second = 0;
};

// Exactly three values (1: the allowance bonus of the mode).
class TripleValueTable : public ValueListTable<int32_t>, public Singleton<TripleValueTable>
{
public:
    TripleValueTable();
    static int32_t Get(int32_t index) { return get_Instance()->ValueListTable::Get(index); }
};

// 21 values from the first row; Clear zeroes them.
class ValueRowTable : public FixedArrayTable<int32_t, 21>, public Singleton<ValueRowTable>
{
public:
    ValueRowTable();
    static int32_t Get(int32_t index) { return get_Instance()->FixedArrayTable::Get(index); }
};

struct QuadRow
{
    std::array<int32_t, 4> values;
    void Read(const TableRow& row);
};

// Sorted by column 0, then column 1, after the load.
class SortedQuadTable : public RuleListTable<QuadRow>, public Singleton<SortedQuadTable>
{
public:
    SortedQuadTable();
    static const std::vector<QuadRow>& GetRows() { return get_Instance()->m_Rows; }

protected:
    bool ReadRows(TableRows& rows) override;
};

struct PairKeyRewardRow
{
    int32_t first;
    int32_t second;
    std::array<ItemStack, 3> rewards; // columns 2-3, 4-5, 6-7
    void Read(const TableRow& row);
    PairKey GetKey() const { return {first, second}; }
};

class PairKeyRewardTable : public MasterKeyedTable<PairKeyRewardRow, PairKey>, public Singleton<PairKeyRewardTable>
{
public:
    PairKeyRewardTable();
    static const PairKeyRewardRow* Get(int32_t first, int32_t second) { return get_Instance()->MasterKeyedTable::Get({first, second}); }
};

// A reward by two or three key parts; `reward` from the two columns after
// the key.
struct KeyItemRow
{
    PairKey key;
    ItemStack reward;
};

struct TripleKeyItemRow
{
    TripleKey key; // first, kind, third
    ItemStack reward;
    void Read(const TableRow& row);
    const TripleKey& GetKey() const { return key; }
};

// Column 0 the first part, column 1 the second.
struct PairKeyItemRow : KeyItemRow
{
    void Read(const TableRow& row);
    const PairKey& GetKey() const { return key; }
};

// Column 0 the second part, column 1 the first.
struct PairKeyItemRowB : KeyItemRow
{
    void Read(const TableRow& row);
    const PairKey& GetKey() const { return key; }
};

constexpr const char* kKeyItemMissFormat = "{0}: no reward for ({1}, {2}).";

class PairKeyItemTable : public MasterKeyedTable<PairKeyItemRow, PairKey>, public Singleton<PairKeyItemTable>
{
public:
    PairKeyItemTable();
    static const PairKeyItemRow* Get(int32_t first, int32_t second) { return get_Instance()->MasterKeyedTable::Get({first, second}); }
};

class PairKeyItemTableB : public MasterKeyedTable<PairKeyItemRowB, PairKey>, public Singleton<PairKeyItemTableB>
{
public:
    PairKeyItemTableB();
    // `first` is column 1, `second` column 0.
    static const PairKeyItemRowB* Get(int32_t first, int32_t second) { return get_Instance()->MasterKeyedTable::Get({first, second}); }
};

class TripleKeyItemTable : public MasterKeyedTable<TripleKeyItemRow, TripleKey>, public Singleton<TripleKeyItemTable>
{
public:
    TripleKeyItemTable();
    static const TripleKeyItemRow* Get(int32_t first, int32_t kind, int32_t third)
    {
        return get_Instance()->MasterKeyedTable::Get({first, kind, third});
    }
};

struct DualRowA
{
    int32_t group;                   // column 1 (column 0 is not read)
    std::array<int32_t, 9> values;   // columns 2-10
    core::string text;               // column 11
    void Read(const TableRow& row);
};

struct DualRowB
{
    int32_t group;
    std::array<int32_t, 3> values;   // columns 1-3
    void Read(const TableRow& row);
};

// Two lists from two files; Load reads both and is true only when both
// loaded.
class DualListTable : public MasterTable, public Singleton<DualListTable>
{
public:
    DualListTable();
    bool Load() override;
    core::string GetSummary() const override;
    int32_t Size() const override { return m_A.Size() + m_B.Size(); }
    void Clear() override;
    // A new list of the group's rows in file order; none: logged, null.
    static sys::Ref<List<const DualRowA*>> GetA(int32_t group);
    static sys::Ref<List<const DualRowB*>> GetB(int32_t group);

protected:
    bool ReadRows(TableRows&) override { return true; }

private:
    template <class Row>
    struct Part : RuleListTable<Row>
    {
        Part(const char* file, const char* describeFormat) : RuleListTable<Row>(file, describeFormat) {}
        using RuleListTable<Row>::m_Rows;
    };
    template <class Row>
    sys::Ref<List<const Row*>> Group(const Part<Row>& part, int32_t group) const;

    Part<DualRowA> m_A;
    Part<DualRowB> m_B;
};
} // namespace game
