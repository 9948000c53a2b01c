#pragma once
// The application core's entry to the master data: registers every table
// (MasterTableSetup's groups) with the registry and loads them once, clears
// them on shutdown, and keeps the extra text table, loaded on its own before
// the others, as the second source of the localised texts.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "game/core/generic/Singleton.h"
#include "game/data/TextTable.h"

namespace game
{
// The registration groups, in the order the load runs them; each registers
// its tables' managers in a fixed order.
struct MasterTableSetup
{
    static void RegisterGroupA();
    static void RegisterGroupB();
    static void RegisterGroupC();
    static void RegisterGroupD();
    static void RegisterGroupE();
    static void RegisterGroupF();
    static void RegisterGroupG();
    static void RegisterGroupH();
    static void RegisterGroupI();
    static void RegisterGroupJ();
    static void RegisterGroupK();
    static void RegisterGroupL();
};

class MasterData : public Singleton<MasterData>
{
public:
    static constexpr const char* kExtraTextFile = "text_extra";

    MasterData() : m_ExtraTexts("ExtraTexts", false) {}

    bool HasTables() const;
    // False, doing nothing, when tables are registered already; otherwise
    // the groups A-L, then the registry's LoadAll (one log line per table).
    bool LoadTables();
    // Every table cleared and the registry emptied: the next LoadTables
    // registers and loads again.
    void UnloadTables();

    // Clears the extra table and reads it again; false with an error when
    // it cannot be read.
    bool LoadExtraTexts();
    void ClearExtraTexts() { m_ExtraTexts.Clear(); }
    // The text of an id in a language column: the main texts, else the
    // extra table, else the fallback table (the empty text when none has it).
    core::string LookupText(int32_t textId, int32_t column) const;
    // The second language's texts.
    core::string LookupSecondaryText(int32_t textId, int32_t column) const;
    TextTable& get_ExtraTexts() { return m_ExtraTexts; }

private:
    TextTable m_ExtraTexts;
};
} // namespace game
