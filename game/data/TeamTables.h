#pragma once
// The tables that name the teams: NameTable holds one row per club (name
// texts and colours), NameRefTable one row per season team (a club in one
// season; id / 100 is the season group). The club table loads first: a season
// team links its club row while it loads.
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "Runtime/Containers/basic_string.h"
#include "game/core/generic/Singleton.h"
#include "game/data/MasterTableKinds.h"
#include "game/data/userdata/MultiTextTable.h"

namespace game
{
struct NameRow
{
    int32_t Id;
    int32_t ShortNameTextId;
    int32_t LongNameTextId;
    int32_t ColorIdA;
    int32_t ColorIdB;
    int32_t ColorIdC;
    int32_t Value6;
    void Read(const TableRow& row);
    int32_t GetKey() const { return Id; }
};

class NameTable : public MasterKeyedTable<NameRow>, public Singleton<NameTable>
{
public:
    NameTable();
    // Club rows and extra ids.
    core::string GetSummary() const override;
    void Clear() override;
    // A repeated id refuses the row.
    void AddRow(const TableRow& source, NameRow&& row);

    // Null for an id of 0 or below (silently); a missing positive id is
    // logged.
    static const NameRow* Get(int32_t id);
    static const Map& GetMap() { return get_Instance()->m_Rows; }
    // The rows in file order.
    static const std::vector<const NameRow*>& GetList() { return get_Instance()->m_List; }
    static const std::vector<int32_t>& GetExtraIds() { return get_Instance()->m_ExtraIds; }
    // A club id drawn uniformly; an empty table logs and gives 0.
    static int32_t GetRandomId();

protected:
    bool ReadRows(TableRows& rows) override;

private:
    std::vector<const NameRow*> m_List;
    std::vector<int32_t> m_ExtraIds;
};

struct NameRefRow
{
    NameRefRow();
    void SetText1(const core::string& text) { Texts[1] = text; }
    void SetText0(const core::string& text) { Texts[0] = text; }
    void Read(const TableRow& row);

    int32_t Id = 0;
    int32_t ClubId = 0;
    int32_t Value2 = 0;
    int32_t Value3 = 0;
    core::string Texts[2];
    int32_t InfoId = 0;
    int32_t Value7 = 0;
    int32_t Value8 = 0;
    int32_t Value9 = 0;
    // Looked up while loading; valid until the club table is cleared.
    const NameRow* Club = nullptr;
    sys::Ref<MultiTextRow> TextRow;
};

// A team's match settings, keyed by the season team's reference id: the two
// ratings a match setup falls back on when it gives none.
struct TeamSettingsRow
{
    int32_t Id = 0;
    int32_t Rating1 = 0;
    int32_t Rating2 = 0;
    void Read(const TableRow& row);
    int32_t GetKey() const { return Id; }
};

BRUME_KEYED_TABLE(TeamSettingsTable, TeamSettingsRow)

class NameRefTable : public MasterTable, public Singleton<NameRefTable>
{
public:
    using Map = std::unordered_map<int32_t, const NameRefRow*>;

    NameRefTable();
    // Season teams and clubs.
    core::string GetSummary() const override;
    int32_t Size() const override { return static_cast<int32_t>(m_ById.size()); }
    void Clear() override;
    // A repeated id refuses the row; a club keeps its highest season-team
    // id.
    void AddRow(const TableRow& source, NameRefRow&& row);

    static int32_t Count() { return get_Instance()->Size(); }
    // Misses (0 included) are logged and give null.
    static const NameRefRow* Get(int32_t id);
    // The club's latest season team.
    static const NameRefRow* GetBySecondKey(int32_t clubId);
    // The id of that team; 0 when missing (a reference of 0 or below
    // silently).
    static int32_t GetSecondRefValue(int32_t clubId);
    // The first row in file order of the club in the season group.
    static const NameRefRow* FindByClubAndGroup(int32_t clubId, int32_t group);
    static const Map& GetMap(bool byClub) { return byClub ? get_Instance()->m_ByClub : get_Instance()->m_ById; }
    // Every row of the season group, in file order.
    static std::vector<const NameRefRow*> GetRowsOfGroup(int32_t group);

protected:
    bool ReadRows(TableRows& rows) override;

private:
    // File order; the maps point into it.
    std::deque<NameRefRow> m_Rows;
    Map m_ById;
    Map m_ByClub;
};
} // namespace game
