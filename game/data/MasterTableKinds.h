#pragma once
// The kinds of master-data table, once for every table class: a table
// derives from one kind (and from Singleton<itself>), names its file and its
// description format, and gives its row record a Read (and, for keyed
// tables, a GetKey). The kinds:
//   RuleListTable<Row>         every row a record, file order; a load appends
//   ValueListTable<T>          the first field of every row (optionally an
//                              exact count: another count empties, fails)
//   FixedArrayTable<T, N>      the first row only, field i to entry i
//   MasterKeyedTable<Row, Key>       a unique-key insert per row (a repeated key
//                              refuses the row)
// Composite keys are kept by their exact parts (PairKey, TripleKey): distinct
// parts never share a key. Index lookups treat negative indexes as misses.
//
// A field that does not convert, or a row too short for the columns read,
// raises the runtime's error out of Load with the table, row, column and
// field named; the rows before it stay. The registry logs it and goes on.
//
// Rows are plain records handed out as const pointers or a const list; they
// stay valid until the table's next Load or Clear.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/data/MasterTableRegistry.h"
#include "game/data/TableReader.h"

namespace sys
{
class Object;
}

namespace game
{
// One row of a table being read: conversions of its columns. A failure
// raises the conversion's error class with "<table>: row R, column C
// ("<field>"): <reason>" (rows count from 1, columns from 0).
class TableRow
{
public:
    TableRow(const char* table, int32_t number, const dynamic_array<core::string>& fields)
        : m_Table(table), m_Number(number), m_Fields(&fields)
    {
    }

    int32_t get_Number() const { return m_Number; }
    size_t Count() const { return m_Fields->size(); }
    bool Has(size_t column) const { return column < m_Fields->size(); }

    const core::string& Text(size_t column) const;
    int32_t Int(size_t column) const;
    int64_t Int64(size_t column) const;
    // 0-255.
    uint8_t Byte(size_t column) const;
    // An integer column; 1 is true.
    bool Flag(size_t column) const;
    float Float(size_t column) const;
    int32_t Enum(size_t column, const TableField::EnumName* names, size_t count) const;
    void Read(size_t column, int32_t& value) const { value = Int(column); }
    void Read(size_t column, int64_t& value) const { value = Int64(column); }
    void Read(size_t column, float& value) const { value = Float(column); }

    // Refuses the row: raises the runtime's `nameSpace`.`name` error with
    // the table and row named before `reason`.
    [[noreturn]] void Refuse(const char* nameSpace, const char* name, const char* reason) const;

private:
    // The conversion of one column; its error rethrown with the place.
    template <class Convert>
    auto Converted(size_t column, Convert convert) const;
    [[noreturn]] void Rethrow(size_t column) const;

    const char* m_Table;
    int32_t m_Number;
    const dynamic_array<core::string>* m_Fields;
};

// The rows of an open reader, numbered from 1.
class TableRows
{
public:
    TableRows(TableReader& reader, const char* table) : m_Reader(reader), m_Table(table) {}
    // False at the end of the table.
    bool Next();
    TableRow Row() const { return TableRow(m_Table, m_Number, m_Fields); }

private:
    TableReader& m_Reader;
    const char* m_Table;
    int32_t m_Number = 0;
    dynamic_array<core::string> m_Fields;
};

// Two or three key parts, compared exactly.
struct PairKey
{
    int32_t first;
    int32_t second;
    bool operator==(const PairKey& other) const { return first == other.first && second == other.second; }
};

struct TripleKey
{
    int32_t first;
    int32_t second;
    int32_t third;
    bool operator==(const TripleKey& other) const
    {
        return first == other.first && second == other.second && third == other.third;
    }
};

struct TableKeyHash
{
    size_t operator()(int32_t key) const { return static_cast<size_t>(static_cast<uint32_t>(key)); }
    size_t operator()(const PairKey& key) const
    {
        return static_cast<size_t>((uint64_t(uint32_t(key.first)) << 32 | uint32_t(key.second)) * 0x9E3779B97F4A7C15ull >> 16);
    }
    size_t operator()(const TripleKey& key) const
    {
        return (*this)(PairKey{key.first, key.second}) * 31u + static_cast<uint32_t>(key.third);
    }
};

// The common part of every table: its file, its description and the load
// through the table reader.
class MasterTable : public IMasterTable
{
public:
    // The folder every table names (tables are found by name).
    static constexpr const char* kFolder = TableReader::kMasterDataFolder;
    // The shared miss format of index and key lookups: {0} the description,
    // {1}... the key parts.
    static constexpr const char* kMissFormat = "{0}: no entry for {1}.";
    static constexpr const char* kPairMissFormat = "{0}: no entry for ({1}, {2}).";
    static constexpr const char* kTripleMissFormat = "{0}: no entry for ({1}, {2}, {3}).";

    // The description format filled with Size().
    core::string GetSummary() const override;
    bool Load() override { return LoadFrom(kFolder, m_File); }
    // Opens folder/name and reads its rows; false when it cannot be opened
    // or the kind refuses the rows (an exact count missed).
    bool LoadFrom(const char* folder, const char* name);
    const char* get_File() const { return m_File; }
    // The number of rows, values or entries (arrays: their length).
    virtual int32_t Size() const = 0;

protected:
    MasterTable(const char* file, const char* describeFormat) : m_File(file), m_DescribeFormat(describeFormat) {}
    // The rows of the open table.
    virtual bool ReadRows(TableRows& rows) = 0;

    // One error: `format` with the description and the arguments.
    void LogError(const char* format, std::initializer_list<sys::Object*> args) const;
    void LogMiss(const char* format, int32_t key) const;
    void LogMiss(const char* format, const PairKey& key) const;
    void LogMiss(const char* format, const TripleKey& key) const;
    static const char* DefaultMissFormat(int32_t*) { return kMissFormat; }
    static const char* DefaultMissFormat(PairKey*) { return kPairMissFormat; }
    static const char* DefaultMissFormat(TripleKey*) { return kTripleMissFormat; }

private:
    const char* m_File;
    const char* m_DescribeFormat;
};

template <class Row>
class RuleListTable : public MasterTable
{
public:
    // The live list, in file order.
    const std::vector<Row>& GetRows() const { return m_Rows; }
    int32_t Size() const override { return static_cast<int32_t>(m_Rows.size()); }
    void Clear() override { m_Rows.clear(); }
    // The first row (file order) for which `match` holds; null when none.
    template <class Match>
    const Row* FindFirst(Match match) const
    {
        for (const Row& row : m_Rows)
            if (match(row))
                return &row;
        return nullptr;
    }

protected:
    using MasterTable::MasterTable;
    bool ReadRows(TableRows& rows) override
    {
        while (rows.Next())
        {
            Row row{};
            row.Read(rows.Row());
            m_Rows.push_back(static_cast<Row&&>(row));
        }
        return true;
    }

    std::vector<Row> m_Rows;
};

template <class T>
class ValueListTable : public MasterTable
{
public:
    // Entry `index`; outside the list: one error (description, index), 0.
    T Get(int32_t index) const
    {
        if (index < 0 || index >= Size())
        {
            LogMiss(m_MissFormat, index);
            return T();
        }
        return m_Values[static_cast<size_t>(index)];
    }
    const std::vector<T>& GetValues() const { return m_Values; }
    int32_t Size() const override { return static_cast<int32_t>(m_Values.size()); }
    void Clear() override { m_Values.clear(); }

protected:
    // `exactCount` -1 takes any number of rows.
    ValueListTable(const char* file, const char* describeFormat, int32_t exactCount, const char* missFormat = kMissFormat)
        : MasterTable(file, describeFormat), m_ExactCount(exactCount), m_MissFormat(missFormat)
    {
    }
    bool ReadRows(TableRows& rows) override
    {
        while (rows.Next())
        {
            T value{};
            rows.Row().Read(0, value);
            m_Values.push_back(value);
        }
        if (m_ExactCount >= 0 && Size() != m_ExactCount)
        {
            m_Values.clear();
            return false;
        }
        return true;
    }

    std::vector<T> m_Values;

private:
    int32_t m_ExactCount;
    const char* m_MissFormat;
};

template <class T, int32_t N>
class FixedArrayTable : public MasterTable
{
public:
    // Entry `key`; outside 0..N-1: one error (description, key), 0.
    T Get(int32_t key) const
    {
        if (key < 0 || key >= N)
        {
            LogMiss(m_MissFormat, key);
            return T();
        }
        return m_Values[static_cast<size_t>(key)];
    }
    // False outside 0..N-1.
    bool Set(int32_t index, T value)
    {
        if (index < 0 || index >= N)
            return false;
        m_Values[static_cast<size_t>(index)] = value;
        return true;
    }
    int32_t Size() const override { return N; }
    // Arrays that keep their values keep them.
    void Clear() override
    {
        if (!m_KeepOnClear)
            m_Values.fill(T());
    }

protected:
    // `overflowFormat`: the error of a field beyond the last entry
    // (description, index).
    FixedArrayTable(const char* file, const char* describeFormat, bool keepOnClear, const char* overflowFormat = kMissFormat,
                    const char* missFormat = kMissFormat)
        : MasterTable(file, describeFormat), m_KeepOnClear(keepOnClear), m_OverflowFormat(overflowFormat), m_MissFormat(missFormat)
    {
    }
    // The first row only; a field beyond the array is logged and skipped.
    bool ReadRows(TableRows& rows) override
    {
        if (!rows.Next())
            return true;
        const TableRow row = rows.Row();
        for (size_t i = 0; i < row.Count(); ++i)
        {
            T value{};
            row.Read(i, value);
            if (!Set(static_cast<int32_t>(i), value))
                LogMiss(m_OverflowFormat, static_cast<int32_t>(i));
        }
        return true;
    }

    std::array<T, static_cast<size_t>(N)> m_Values{};

private:
    bool m_KeepOnClear;
    const char* m_OverflowFormat;
    const char* m_MissFormat;
};

template <class Row, class Key = int32_t>
class MasterKeyedTable : public MasterTable
{
public:
    using Map = std::unordered_map<Key, Row, TableKeyHash>;

    // The row of `key`; a miss logs (description, key parts) and gives null.
    const Row* Get(const Key& key) const
    {
        const Row* row = Find(key);
        if (row == nullptr)
            LogMiss(m_MissFormat, key);
        return row;
    }
    // The row of `key` or null, silently.
    const Row* Find(const Key& key) const
    {
        const auto found = m_Rows.find(key);
        return found != m_Rows.end() ? &found->second : nullptr;
    }
    const Map& GetAll() const { return m_Rows; }
    int32_t Size() const override { return static_cast<int32_t>(m_Rows.size()); }
    void Clear() override { m_Rows.clear(); }

protected:
    // `missFormat` null: the shared format for the key's number of parts.
    MasterKeyedTable(const char* file, const char* describeFormat, const char* missFormat = nullptr)
        : MasterTable(file, describeFormat), m_MissFormat(missFormat != nullptr ? missFormat : DefaultMissFormat(static_cast<Key*>(nullptr)))
    {
    }
    bool ReadRows(TableRows& rows) override
    {
        while (rows.Next())
        {
            const TableRow source = rows.Row();
            Row row{};
            row.Read(source);
            Insert(source, row.GetKey(), static_cast<Row&&>(row));
        }
        return true;
    }
    // A repeated key refuses the row (ArgumentException).
    void Insert(const TableRow& source, const Key& key, Row&& row)
    {
        if (!m_Rows.emplace(key, static_cast<Row&&>(row)).second)
            source.Refuse("System", "ArgumentException", "An item with the same key has already been added.");
    }

    Map m_Rows;

private:
    const char* m_MissFormat;
};
} // namespace game

// A keyed table singleton by an int32 key: Get (a miss logged, null), Count
// and the row map. Its constructor names the file and the description.
#define BRUME_KEYED_TABLE(Name, Row)                                                                                   \
    class Name : public ::game::MasterKeyedTable<Row>, public ::game::Singleton<Name>                                        \
    {                                                                                                                  \
    public:                                                                                                            \
        Name();                                                                                                        \
        static const Row* Get(int32_t key) { return get_Instance()->MasterKeyedTable::Get(key); }                            \
        static int32_t Count() { return get_Instance()->Size(); }                                                      \
        static const Map& GetRows() { return get_Instance()->m_Rows; }                                                 \
    };
