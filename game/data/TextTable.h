#pragma once
// The localised texts: tables mapping a text id to up to five texts (one per
// language slot), read from the master data. MainTextTable and AuxTextTable
// are the two registered managers; FallbackTextTable is the last source of
// the text lookup and holds nothing until a source for it exists.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/hash_map.h"
#include "game/core/generic/Singleton.h"
#include "game/data/MasterTableRegistry.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class TableReader;

class TextRow : public sys::Object
{
public:
    static constexpr int32_t kSlotCount = 5;

    // Empty for a slot outside 0-4.
    const core::string& GetText(int32_t slot) const;

    int32_t id = 0;
    core::string texts[kSlotCount];
};

class TextTable
{
public:
    using RowMap = core::hash_map<int32_t, sys::Ref<TextRow>>;

    // Texts in the table files spell a line break and the ", " that a field
    // cannot hold with these markers.
    static constexpr const char* kLineBreakMarker = "\\n";
    static constexpr const char* kCommaMarker = "\\c";

    TextTable(const char* name, bool logMissing);
    TextTable(const TextTable&) = delete;
    TextTable& operator=(const TextTable&) = delete;

    // False when the table cannot be opened (the reader logs it).
    bool Load(const char* folder, const char* file);
    // The same from a built-in resource path.
    bool LoadResource(const char* path);
    // Reads every row of an open reader, then closes it. A row without a
    // text field or with a bad id is logged and skipped; a repeated id is
    // logged and the earlier row kept.
    bool ReadRows(TableReader& reader);
    void Clear() { m_Rows.clear(); }

    // Null when absent.
    TextRow* TryGetRow(int32_t id) const;
    // The empty text for a missing id (logged when logMissing is set) or an
    // empty slot.
    core::string GetText(int32_t id, int32_t slot) const;
    core::string GetSummary() const;

    // An empty text leaves the slot empty; markers become a line break and
    // ", ".
    static void SetCell(TextRow& row, int32_t slot, const core::string& text);

    const core::string& get_Name() const { return m_Name; }
    void set_Name(const char* name) { m_Name = name != nullptr ? name : ""; }
    bool get_LogMissing() const { return m_LogMissing; }
    void set_LogMissing(bool logMissing) { m_LogMissing = logMissing; }
    const RowMap& get_Rows() const { return m_Rows; }
    RowMap& get_Rows() { return m_Rows; }

private:
    core::string m_Name;
    bool m_LogMissing = false;
    RowMap m_Rows;
};

// The main texts: two files read into one table, the second after the first.
class MainTextTable : public Singleton<MainTextTable>, public IMasterTable
{
public:
    static constexpr const char* kFirstFile = "text_main";
    static constexpr const char* kSecondFile = "text_main_extra";

    MainTextTable() : m_Table(kFirstFile, false) {}

    core::string GetSummary() const override { return m_Table.GetSummary(); }
    // The second file is read only when the first loaded.
    bool Load() override;
    void Clear() override { m_Table.Clear(); }

    static core::string GetText(int32_t id, int32_t slot) { return get_Instance()->m_Table.GetText(id, slot); }
    TextTable& get_Table() { return m_Table; }

private:
    TextTable m_Table;
};

// The second language's texts, one file.
class AuxTextTable : public Singleton<AuxTextTable>, public IMasterTable
{
public:
    static constexpr const char* kFile = "text_aux";

    AuxTextTable() : m_Table("AuxTexts", false) {}

    core::string GetSummary() const override { return m_Table.GetSummary(); }
    bool Load() override;
    void Clear() override { m_Table.Clear(); }

    static core::string GetText(int32_t id, int32_t slot) { return get_Instance()->m_Table.GetText(id, slot); }
    static TextRow* GetRow(int32_t id) { return get_Instance()->m_Table.TryGetRow(id); }
    TextTable& get_Table() { return m_Table; }

private:
    TextTable m_Table;
};

// The last source of the text lookup: nothing fills it yet, so every id
// gives the empty text.
class FallbackTextTable : public Singleton<FallbackTextTable>
{
public:
    FallbackTextTable() : m_Table("FallbackTexts", false) {}

    static core::string Get(int32_t id) { return get_Instance()->m_Table.GetText(id, 0); }
    TextTable& get_Table() { return m_Table; }

private:
    TextTable m_Table;
};
} // namespace game
